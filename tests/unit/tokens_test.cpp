/*
 * Checks how lines turn into tokens and back. split_tokens cuts a line at a separator from a start
 * offset, and tokens_to_line writes the tokens as a count followed by tab-separated fields.
 * line_to_text_line does both in one scan and is checked against the two-step result for many
 * lines and buffer sizes. reserved_word is checked here on the spellings that tokens carry.
 */
#include <gtest/gtest.h>

#include <string>

#include "defs/reserved.h"
#include "defs/tokens.h"

// Renders the count and each token in brackets, so empty tokens show as [] and a whole result
// compares as one string.
static std::string joined(const TokenList& t) {
    std::string s = std::to_string(t.count) + ":";
    for (int i = 0; i < t.count; i++) s += std::string("[") + t.token[i] + "]";
    return s;
}

TEST(SplitTokens, Cases) {
    struct Case {
        const char* line;
        char sep;
        // Offset where splitting begins; the tab-separated lines start at 3 to step over a count
        // field such as " 3\t".
        int start;
        const char* expect;
    } cases[] = {
        {"x = 1\n", ' ', 0, "3:[x][=][1]"},
        {"x = 1 \n", ' ', 0, "3:[x][=][1]"},  // a separator before the line feed starts nothing
        {"x  1\n", ' ', 0, "3:[x][][1]"},     // two separators make an empty token
        {" lead\n", ' ', 0, "2:[][lead]"},
        {"\n", ' ', 0, "0:"},
        {" 3\tx\t=\t1\n", '\t', 3, "3:[x][=][1]"},
        {" 0\n", '\t', 3, "0:"},
    };
    for (const Case& c : cases) {
        TokenList t;
        split_tokens(c.line, c.sep, c.start, t);
        EXPECT_EQ(joined(t), c.expect) << c.line;
    }
}

TEST(TokensToLine, WritesCountAndTabs) {
    TokenList t;
    char out[64];
    split_tokens("x = 1\n", ' ', 0, t);
    ASSERT_TRUE(tokens_to_line(t, out, sizeof out));
    // Three tokens give the count " 3" and a tab before each token; no tokens give just "0\n".
    EXPECT_STREQ(out, " 3\tx\t=\t1\n");
    split_tokens("\n", ' ', 0, t);
    ASSERT_TRUE(tokens_to_line(t, out, sizeof out));
    EXPECT_STREQ(out, "0\n");
    split_tokens("abcdefgh ijklmnop\n", ' ', 0, t);
    // The line needs " 2\tabcdefgh\tijklmnop\n", 21 bytes, far beyond 10, so it is refused.
    EXPECT_FALSE(tokens_to_line(t, out, 10));
}

TEST(ReservedWordCode, Cases) {
    struct Case {
        const char* word;
        ReservedKind kind;
    } cases[] = {
        {"movwf", kMnemonicWord}, {"Movwf", kMnemonicWord},  {"MOVWF", kMnemonicWord}, {"Low", kSelectorWord},
        {"HI", kSelectorWord},    {":", kNotReserved},       {"x:", kLabelWord},       {"CALL:", kLabelWord},
        {"RETLW", kMnemonicWord}, {"RETURN", kMnemonicWord}, {"CLR", kNotReserved},    {"MOVWF2", kNotReserved},
        {"xLOW", kNotReserved},   {"sleep", kMnemonicWord},  {"dorg", kDirectiveWord}, {"def", kDirectiveWord},
        {"", kNotReserved},
    };
    for (const Case& c : cases) EXPECT_EQ(reserved_word(c.word).kind, c.kind) << c.word;
}

// The one-scan TextLine gives what splitting and joining again gives: the
// same line, the same count and the same refusal, at every cap.
TEST(LineToTextLine, AsSplitAndJoined) {
    // Two 600-byte tokens, so the large caps in the list below also get tested.
    const std::string long_line = std::string(600, 'a') + " " + std::string(600, 'b') + "\n";
    const char* const lines[] = {
        "x = 1\n", "x = 1 \n", "x  1\n", " lead\n",         " \n", "  \n", "a  \n", "\n", "",
        "abc",     "a\tb c\n", "#x y\n", long_line.c_str(),
    };
    const size_t caps[] = {1, 2, 3, 4, 5, 7, 8, 9, 10, 64, 1024, 2048};  // the last: a cut line fits
    for (const char* line : lines) {
        TokenList t;
        split_tokens(line, ' ', 0, t);
        for (size_t cap : caps) {
            char want[2048], got[2048];
            bool want_fits = tokens_to_line(t, want, cap);
            // Starts at -1 so the check after the call shows the count is written at every cap,
            // even when the line is refused.
            int count = -1;
            bool fits = line_to_text_line(line, ' ', got, cap, count);
            EXPECT_EQ(count, t.count) << line;
            EXPECT_EQ(fits, want_fits) << line << " cap " << cap;
            // Text is compared only when both forms fit; a refused write leaves no output the test
            // relies on.
            if (fits && want_fits) {
                EXPECT_STREQ(got, want) << line << " cap " << cap;
            }
        }
    }
}

/*
 * Checks the text helpers. same_word compares two words with only ASCII letters folded.
 * utf8_to_cp932 converts UTF-8 into a bounded buffer and returns the bytes written. encode_text
 * and encoding_growth follow the encoding of the sink last passed to output_begin. choose_encoding
 * picks UTF-8 or CP932 from a forced name, whether output is a terminal, and the locale variables.
 */
#include <gtest/gtest.h>

#include "base/output.h"
#include "base/text.h"

TEST(SameWord, FoldsOnlyAsciiLetters) {
    EXPECT_TRUE(same_word("movwf", "MOVWF"));
    EXPECT_TRUE(same_word("Pass2_Out", "pass2_out"));
    EXPECT_FALSE(same_word("movwf", "movwf2"));
    EXPECT_FALSE(same_word("", "a"));
    // Two empty words are equal; an empty word and a non-empty one are not.
    EXPECT_TRUE(same_word("", ""));
    // Shift-JIS bytes are compared unchanged: 0x82 0x60 is not 0x82 0x80.
    EXPECT_FALSE(same_word("\x82\x60", "\x82\x80"));
    // The non-ASCII pair is compared raw, but the ASCII letter after it still folds.
    EXPECT_TRUE(same_word("\x82\xa0x", "\x82\xa0X"));
    // '@' and '[' lie next to the letters and must not be folded onto them.
    EXPECT_FALSE(same_word("@", "`"));
    EXPECT_FALSE(same_word("[", "{"));
}

TEST(Cp932, ConvertsMessageCharacters) {
    char out[64];
    // The return value counts output bytes, so one character gives 2.
    EXPECT_EQ(utf8_to_cp932("～", out, sizeof out), 2u);
    EXPECT_EQ(std::string(out), "\x81\x60");
    utf8_to_cp932(":不正な文字", out, sizeof out);
    EXPECT_EQ(std::string(out), ":\x95\x73\x90\xb3\x82\xc8\x95\xb6\x8e\x9a");
    // A character outside the table becomes '?', never garbage.
    utf8_to_cp932(
        "a\xF0\x9F\x98\x80"
        "b",
        out, sizeof out);
    EXPECT_EQ(std::string(out), "a?b");
}

TEST(Cp932, StopsAtCapacity) {
    char out[4];
    // A 4-byte buffer holds three characters plus the terminator, so "abc" is kept and 3 is
    // returned.
    EXPECT_EQ(utf8_to_cp932("abcdef", out, sizeof out), 3u);
    EXPECT_EQ(std::string(out), "abc");
    // A two-byte character that does not fit is left out whole.
    EXPECT_EQ(utf8_to_cp932("ab～", out, sizeof out), 2u);
}

TEST(Encoding, Utf8RunKeepsTheTextAndCutsWholeCharacters) {
    // Only the sink's encoding matters here; nothing is written through it.
    OutputSink utf8{nullptr, nullptr};
    utf8.encoding = Encoding::kUtf8;
    output_begin(utf8);
    char out[8];
    // One byte for ':' and three each for the two characters make 7, which fits in 8 with the
    // terminator.
    EXPECT_EQ(encode_text(":不正", out, sizeof out), 7u);
    EXPECT_EQ(std::string(out), ":不正");
    // "な" does not fit whole: it is left out, never cut in the middle.
    EXPECT_EQ(encode_text(":不正な", out, sizeof out), 7u);
    EXPECT_EQ(std::string(out), ":不正");
    // Growth is the extra bytes UTF-8 takes over the CP932 form: 7 against 5 gives 2.
    EXPECT_EQ(encoding_growth(":不正\n"), 2u);
    // With the encoding left unset, the same text comes out at its CP932 size of 5 bytes and grows
    // by nothing.
    output_begin(OutputSink{nullptr, nullptr});
    EXPECT_EQ(encode_text(":不正", out, sizeof out), 5u);
    EXPECT_EQ(encoding_growth(":不正\n"), 0u);
}

TEST(Encoding, ChosenByTarselEncodingThenTerminalAndLocale) {
    struct Row {
        const char *forced, *lc_all, *lc_ctype, *lang;
        bool terminal;
        Encoding expected;
        bool unknown;
    };
    const Encoding U = Encoding::kUtf8, C = Encoding::kCp932;
    // A non-empty forced name wins over terminal and locale. Otherwise UTF-8 needs a terminal and
    // a locale whose character set part after the dot is UTF-8 or utf8. LC_ALL is read before
    // LC_CTYPE and LANG, and an empty one is skipped. An unknown forced name sets the flag and
    // falls back to the terminal and locale rule.
    const Row rows[] = {
        {nullptr, nullptr, nullptr, "C.UTF-8", true, U, false},
        {nullptr, nullptr, nullptr, "C.UTF-8", false, C, false},
        {nullptr, nullptr, nullptr, "ja_JP.eucJP", true, C, false},
        {nullptr, nullptr, nullptr, "UTF-8", true, C, false},  // no character set part
        {nullptr, nullptr, nullptr, "de_DE.utf8@euro", true, U, false},
        {nullptr, nullptr, nullptr, "C.UTF-80", true, C, false},
        {nullptr, "C", "C.UTF-8", "C.UTF-8", true, C, false},
        {nullptr, "", "C.UTF-8", "C", true, U, false},
        {nullptr, nullptr, nullptr, nullptr, true, C, false},
        {"utf-8", nullptr, nullptr, nullptr, false, U, false},
        {"Utf8", nullptr, nullptr, "C", true, U, false},
        {"cp932", nullptr, nullptr, "C.UTF-8", true, C, false},
        {"", nullptr, nullptr, "C.UTF-8", true, U, false},
        {"sjis", nullptr, nullptr, "C.UTF-8", true, U, true},
        {"utf-16", nullptr, nullptr, nullptr, false, C, true},
    };
    for (const Row& r : rows) {
        // Starts as the opposite of the expected flag, so the check after the call shows that
        // choose_encoding writes the flag in every row.
        bool unknown = !r.unknown;
        EXPECT_EQ(choose_encoding(r.forced, r.terminal, r.lc_all, r.lc_ctype, r.lang, unknown), r.expected)
            << (r.forced ? r.forced : "-") << " " << (r.lang ? r.lang : "-");
        EXPECT_EQ(unknown, r.unknown);
    }
}

/*
 * Checks three things: the tokenizer, which turns one pass-3 token line into a kind line and a
 * class line of one letter per token; the map from kind letters to class letters; and pass 4,
 * which writes both lines into each record and reports text it cannot read. Before calling
 * tokenize_statement, the tests call pass4_prepare. They also clear the record diagnostics, so
 * each case sees only its own message.
 */
#include <gtest/gtest.h>

#include "forms/letters.h"
#include "front_harness.h"
#include "test_run.h"

using namespace front_test;

namespace {

// When message is set, the call must fail with that text, and kind and cls are not checked.
struct TokCase {
    const char* tokens;  // pass-3 tokens, blank-separated
    const char* kind;    // expected KindLine, or "" when a message is expected
    const char* cls;
    const char* message;  // expected message (UTF-8) or nullptr
};

}  // namespace

// Registers get digits in order of first use, and the numbering restarts after ")". Five registers
// with no ")" between them are an error, and its number differs between the short and long
// register forms.
TEST(TokenizeStatement, KindAndClassLines) {
    const TokCase cases[] = {
        {"if ( %0020 == #0005 ) {", "I(0eY){", "I(D?D){", nullptr},
        // the digits restart after ")"
        {"if ( %0020 == %0021 ) %0020 = %0021", "I(0e1)0=1", "I(D?D)D=D", nullptr},
        {"%0020 = %0020 + %0020", "0=0+0", "D=D$D", nullptr},
        {"%0020 = %0021 + #0001", "0=1+Y", "D=D$D", nullptr},
        {">= => <= =< != > < ==", "llggn><e", "????????", nullptr},
        {"+= -= ++ -- &= ^= |= -> =", "pmidaxob=", "=========", nullptr},
        {"& ^ | + - ~ >> <<", "&^|+-~Ss", "$$$$$$$$", nullptr},
        {"&& ||", "qQ", "&|", nullptr},
        {"IF ( W ) { } ElSe Do WHILE break continue", "I(w){}EVWKC", "I(D){}EVWKC", nullptr},
        {"#dat %0001 %0002", "T", "T", nullptr},
        {"#ORG %0010 %0011", "R", "R", nullptr},
        {"#cnf %0010", "N0", "ND", nullptr},
        {"#print hello", "Pf", "Pf", nullptr},
        {"#lbl loop", "@f", "@f", nullptr},
        {"movwf %0020", "O0", "OD", nullptr},
        {"swap %0020", "f0", "fD", nullptr},
        {"%00000020 = %00000022 + %00000020", "5=6+5", "D=D$D", nullptr},
        {"%0003.2 = #00001234", "B=X", "D=D", nullptr},
        {"# %", "", "", ":解析不能な文字列 [ % ] がありました\n"},
        {"[", "", "", ":解析不能な文字列 [ [ ] がありました\n"},
        {"$12", "", "", ":解析不能な文字列 [ $12 ] がありました\n"},
        {"!", "", "", ":解析不能な文字列 [ ! ] がありました\n"},
        {"movlw #0003.2", "", "", ":#bitdefで定義されたものは定数として使用できません\n"},
        {"%0020 %0021 %0022 %0023 %0024", "", "", ":式が不正です(2)\n"},
        {"%00000020 %00000021 %00000022 %00000023 %00000024", "", "", ":式が不正です(1)\n"},
        // a fifth register after ")" is numbered afresh
        {"( %0020 %0021 %0022 %0023 ) %0024", "(0123)0", "(DDDD)D", nullptr},
        {"if ( %0020 == #0005 {", "", "", ":( と ) の数が合いません\n"},
        {") %0020 (", ")0(", ")D(", nullptr},
    };
    pass4_prepare(test_run());
    for (const TokCase& c : cases) {
        // The second field of the first pass-3 record is the token text that is handed to the
        // tokenizer.
        RawRecords in = pass3_records({c.tokens});
        char kind[kLineBufferSize], cls[kLineBufferSize];
        clear_record_diagnostics();
        bool ok = tokenize_statement(in[0][1].c_str(), kind, cls);
        if (c.message) {
            EXPECT_FALSE(ok) << c.tokens;
            EXPECT_EQ(record_error(), cp932(c.message)) << c.tokens;
            continue;
        }
        EXPECT_TRUE(ok) << c.tokens;
        EXPECT_EQ(show_line(kind), c.kind) << c.tokens;
        EXPECT_EQ(show_line(cls), c.cls) << c.tokens;
    }
    clear_record_diagnostics();
}

TEST(TokenizeStatement, EmptyTokenListGivesEmptyLines) {
    pass4_prepare(test_run());
    char kind[kLineBufferSize], cls[kLineBufferSize];
    // " 0\n" holds a token count of zero and no tokens, so both lines come back as a bare line
    // feed.
    EXPECT_TRUE(tokenize_statement(" 0\n", kind, cls));
    EXPECT_STREQ(kind, "\n");
    EXPECT_STREQ(cls, "\n");
}

// Letters with no entry in the map, such as 'A' and the zero byte, give '_'.
TEST(ClassMap, UnlistedLettersMapToUnderscore) {
    EXPECT_EQ(class_letter('Z'), 'D');
    EXPECT_EQ(class_letter('4'), 'D');
    EXPECT_EQ(class_letter('q'), '&');
    EXPECT_EQ(class_letter('&'), '$');
    EXPECT_EQ(class_letter('@'), '@');
    EXPECT_EQ(class_letter('A'), '_');
    EXPECT_EQ(class_letter(0), '_');
}

TEST(Pass4, WritesHeaderLettersAndTextAndReportsErrors) {
    // Both lines still yield a record, and the error of the second carries the prefix "@2 ", the
    // line it came from.
    PassResult r = run_front_pass(4, pass3_records({"%0020 = #0001", "[ x"}));
    ASSERT_EQ(r.records.size(), 2u);
    EXPECT_EQ(r.records[0], "0 1 | 0=Y | D=D |  3 %0020 = #0001");
    EXPECT_EQ(r.messages, "@2 " + cp932(":解析不能な文字列 [ [ ] がありました\n"));
}

/*
 * Checks pass 5, which rewrites brace, else and while lines into one record per block line with
 * its KindLine and ClassLine. The chain cases turn lines of tokens into pass-3 records, run them
 * through passes 4 and 5 with the harness, and compare either the records or the messages of the
 * first pass that reports any. Other tests drive normalize_blocks directly on exhausted input from
 * each BlockState, give carry_out_block_action an action code it does not know, and check the
 * block skeletons that block_skeleton builds from ClassLines.
 */
#include <gtest/gtest.h>

#include "front_harness.h"
#include "test_run.h"

using namespace front_test;

namespace {

// The expected records are checked only when messages is empty, since a case that fails has no
// records to compare.
struct ChainCase {
    const char* name;
    std::vector<std::string> src;  // pass-3 token lines, line numbers from 1
    Records expect;                // records after the last pass
    std::string messages;          // "@line message" (UTF-8), concatenated
};

// run_through stops at the first pass with messages, so the messages seen are that pass's only.
void check_chain(const ChainCase& c, int last) {
    PassResult r = run_through(c.src, last);
    std::string expect_messages;
    // the messages of the case are given in UTF-8: convert them piecewise
    expect_messages = cp932(c.messages.c_str());
    EXPECT_EQ(r.messages, expect_messages) << c.name;
    if (c.messages.empty()) {
        EXPECT_EQ(r.records, c.expect) << c.name;
    }
}

}  // namespace

TEST(Pass5, CanonicalBlockLines) {
    const ChainCase cases[] = {
        {"if, then { on the next line",
         {"if ( %0020 == #0005 )", "{", "%0020 = #0001"},
         {"0 1 | I(0eY){ | I(D?D){ |  7 if ( %0020 == #0005 ) {", "0 3 | 0=Y | D=D |  3 %0020 = #0001"},
         ""},
        {"} / else / { on three lines", {"}", "else", "{"}, {"0 2 | }E{ | }E{ |  3 } else {"}, ""},
        {"} / else { keeps the header of the }", {"}", "else {"}, {"0 1 | }E{ | }E{ |  3 } else {"}, ""},
        {"} else / {", {"} else", "{"}, {"0 1 | }E{ | }E{ |  3 } else {"}, ""},
        {"} / while: a do-loop end, then the statement",
         {"}", "while ( %0020 != #0000 )", "%0020 = #0001"},
         {"0 2 | }W(0nY) | }W(D?D) |  7 } while ( %0020 != #0000 )", "0 3 | 0=Y | D=D |  3 %0020 = #0001"},
         ""},
        {"} / while / {: the } alone, then the while with {",
         {"}", "while ( %0020 != #0000 )", "{"},
         {"0 1 | } | } |  1 }", "0 2 | W(0nY){ | W(D?D){ |  7 while ( %0020 != #0000 ) {"},
         ""},
        {"} / while at the end: merged under the header of the }",
         {"}", "while ( %0020 )"},
         {"0 1 | }W(0) | }W(D) |  5 } while ( %0020 )"},
         ""},
        {"} at the end is written",
         {"%0020 = #0001", "}"},
         {"0 1 | 0=Y | D=D |  3 %0020 = #0001", "0 2 | } | } |  1 }"},
         ""},
        {"} followed by a statement",
         {"}", "%0020 = #0001"},
         {"0 1 | } | } |  1 }", "0 2 | 0=Y | D=D |  3 %0020 = #0001"},
         ""},
        {"one-line if: three records",
         {"if ( %0020 == %0021 ) %0020 = %0021"},
         {"0 1 | I(0e1){ | I(D?D){ |  7 if ( %0020 == %0021 ) {", "0 1 | 0=1 | D=D |  3 %0020 = %0021",
          "0 1 | } | } |  1 }"},
         ""},
        {"one-line canonical forms pass",
         {"do {", "} while ( %0020 )", "while ( %0020 ) {", "} else {", "#lbl x"},
         {"0 1 | V{ | V{ |  2 do {", "0 2 | }W(0) | }W(D) |  5 } while ( %0020 )",
          "0 3 | W(0){ | W(D){ |  5 while ( %0020 ) {", "0 4 | }E{ | }E{ |  3 } else {", "0 5 | @f | @f |  2 #lbl x"},
         ""},
        {"if with statement and braces on one line",
         {"if ( %0020 ) { %0020 = #0001 }"},
         {},
         "@1 :この行のコードは不正です\n"},
        {"code before }", {"%0020 = #0001 }"}, {}, "@1 :'}'の前にはコードは書けません\n"},
        {"code after }", {"} %0020 = #0001"}, {}, "@1 :'}'の前にはコードは書けません\n"},
        {"else without }", {"else {"}, {}, "@1 :この行のコードは不正です\n"},
        {"statement where { was expected",
         {"if ( %0020 )", "%0020 = #0001", "{"},
         {},
         "@2 :if等に対応する'{'がありません(2)\n@3 :この行のコードは不正です\n"},
        {"{ with more on its line", {"if ( %0020 )", "{ %0020 = #0001"}, {}, "@2 :'{'の後にはコードは書けません\n"},
        {"} else then a statement", {"}", "else", "%0020 = #0001"}, {}, "@3 :elseに対応する'{'がありません(2)\n"},
        {"} while then { with more on its line",
         {"}", "while ( %0020 )", "{ %0020 = #0001"},
         {},
         "@3 :'{'の後にはコードは書けません\n"},
        {"while at the end of the input",
         {"%0020 = #0001", "while ( %0020 )"},
         {},
         "@2 :if等に対応する'{'がありません(3)\n"},
        {"do at the end of the input", {"do"}, {}, "@1 :if等に対応する'{'がありません(3)\n"},
        {"} else at the end of the input", {"}", "else"}, {}, "@2 :elseに対応する'{'がありません(1)\n"},
        {"{ first", {"{"}, {}, "@1 :この行のコードは不正です\n"},
    };
    for (const ChainCase& c : cases) check_chain(c, 5);
}

// At the end of the input the step is called until it ends the pass; from
// every state it ends within a bounded number of calls.
TEST(Pass5, ExhaustedInputAlwaysEnds) {
    // Each pair is a KindLine and a ClassLine; only entries 1 and 2, "}" and "E", are loaded into
    // the two slots.
    const char* kinds[][2] = {{"I", "I"}, {"}", "}"}, {"E", "E"}, {"W(0)", "W(D)"}};
    char lines[4][kLineBufferSize];
    char* rec[4] = {lines[0], lines[1], lines[2], lines[3]};
    for (BlockState state : {kNormal, kAwaitOpenBrace, kAfterClose, kAfterCloseElse, kAfterCloseWhile}) {
        pass5_prepare(test_run());
        for (int i = 0; i < 2; i++) {
            put_record_header(lines[kHeader], SourcePos{0, i + 1});
            snprintf(lines[kKindLine], kLineBufferSize, "%s\n", kinds[i + 1][0]);
            snprintf(lines[kClassLine], kLineBufferSize, "%s\n", kinds[i + 1][1]);
            make_text_line(lines[kTextLine], 1, "x");
            slot_from_record(i, rec);
        }
        // The state is set directly, so that each state is tested on the same two records.
        g_block_state = state;
        clear_record_diagnostics();
        int calls = 0, code;
        // A nullptr record means exhausted input; the loop calls again on kActHold and on codes 11
        // to 13, and stops at 100 calls.
        do {
            code = normalize_blocks(nullptr);
        } while (++calls < 100 && (code == kActHold || (code > 10 && code < 14)));
        EXPECT_LT(calls, 3) << state;
        EXPECT_TRUE(code == kActEnd || code == kActFatal || code == kActSlot1End || code == kActEndAfter - 1)
            << state << " " << code;
        // Whatever state it began in, the pass leaves the block state at kNormal once it ends.
        EXPECT_EQ(g_block_state, kNormal);
        // once ended, the next call on exhausted input ends again at once
        EXPECT_TRUE(normalize_blocks(nullptr) == kActEnd);
    }
    clear_record_diagnostics();
}

TEST(Pass5, UndefinedActionCodeStopsWithTheBugMessage) {
    bool again, ended;
    clear_record_diagnostics();
    // 42 is not an action code, so the step stops with the fatal message instead of acting.
    carry_out_block_action(42, nullptr, again, ended);
    EXPECT_EQ(record_level(), kFatal);
    EXPECT_EQ(record_error(), cp932(":この近辺で、バグが発生、停止します\n"));
    clear_record_diagnostics();
}

// Conditions in parentheses are dropped, a statement after a condition becomes C, and braces, E
// and W are kept; "I(D)D=D}" gives "IC}", a lone statement gives nothing, and "(D)D" without a
// leading letter also gives nothing.
TEST(BlockSkeleton, Forms) {
    const char* cases[][2] = {
        {"I(D?D){\n", "I{"}, {"I(D?D)D=D\n", "IC"}, {"I(D)D=D}\n", "IC}"}, {"I(D){D=D}\n", "I{C}"},
        {"D=D\n", ""},       {"}E{\n", "}E{"},      {"}W(D?D)\n", "}W"},   {"\n", ""},
        {"D=D}\n", "}"},     {"(D)D\n", ""},
    };
    for (auto& c : cases) {
        char out[kLineBufferSize];
        block_skeleton(c[0], out);
        EXPECT_STREQ(out, c[1]) << c[0];
    }
}

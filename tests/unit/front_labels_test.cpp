/*
 * Checks passes 6 to 8 of the front end, which turn blocks into numbered labels and jumps, split
 * compound conditions and lift inner groups out of conditions. Each case runs its token lines
 * through run_through up to a given pass and compares the records, messages and warnings that come
 * out. All three passes share one case type, so a new case needs only its source lines and the
 * expected output.
 */
#include <gtest/gtest.h>

#include "front_harness.h"

using namespace front_test;

namespace {

// One case of a pass chain: the input lines, the records expected when all goes well, and the
// message and warning text expected, empty when there is none.
struct ChainCase {
    const char* name;
    std::vector<std::string> src;  // pass-3 token lines, line numbers from 1
    Records expect;                // records after the last pass
    const char* messages;          // "@line message" (UTF-8), concatenated
    const char* warnings;
};

// Runs the case up to pass last. The expected texts are written in UTF-8 and passed through cp932
// so they compare in the same form as the pass output.
void check_chain(const ChainCase& c, int last) {
    PassResult r = run_through(c.src, last);
    EXPECT_EQ(r.messages, cp932(c.messages)) << c.name;
    EXPECT_EQ(r.warnings, cp932(c.warnings)) << c.name;
    // Cases that expect a message list no records, so the records are compared only when the
    // message text is empty.
    if (!*c.messages) {
        EXPECT_EQ(r.records, c.expect) << c.name;
    }
}

}  // namespace

// Each if, while or do gets a three-digit block number in the order the blocks open, from 000. An
// if is followed by #lbl _NNN_iF. An else emits a goto to _NNN_bR and then #lbl _NNN_eL, and a
// closing } emits #lbl _NNN_bR. A while is preceded by #lbl _NNN_cO and followed by #lbl _NNN_wI,
// and its } first emits a goto to _NNN_cO. A break jumps to the innermost loop's _bR and a
// continue to its _cO, so inside the if numbered 001 they still name loop 000.
TEST(Pass6, BlockNumbersLabelsAndJumps) {
    const ChainCase cases[] = {
        {"if / else",
         {"if ( %0020 ) {", "%0020 = #0001", "} else {", "%0021 = #0001", "}"},
         {"0 1 |   0 I(0){ | I(D){ |  5 if ( %0020 ) {", "0 1 | @ | @ |  2 #lbl _000_iF",
          "0 2 | 0=Y | D=D |  3 %0020 = #0001", "0 3 | Of | Of |  2 goto _000_bR", "0 3 | }E{ | }E{ |  3 } else {",
          "0 3 | @ | @ |  2 #lbl _000_eL", "0 4 | 0=Y | D=D |  3 %0021 = #0001", "0 5 | } | } |  1 }",
          "0 5 | @ | @ |  2 #lbl _000_bR"},
         "",
         ""},
        {"while with break inside an if, then continue",
         {"while ( %0020 ) {", "if ( %0021 ) {", "break", "}", "continue", "}"},
         {"0 1 | @ | @ |  2 #lbl _000_cO", "0 1 |   0 W(0){ | W(D){ |  5 while ( %0020 ) {",
          "0 1 | @ | @ |  2 #lbl _000_wI", "0 2 |   1 I(0){ | I(D){ |  5 if ( %0021 ) {",
          "0 2 | @ | @ |  2 #lbl _001_iF", "0 3 | Of | Of |  2 goto _000_bR", "0 4 | } | } |  1 }",
          "0 4 | @ | @ |  2 #lbl _001_bR", "0 5 | Of | Of |  2 goto _000_cO", "0 6 | Of | Of |  2 goto _000_cO",
          "0 6 | } | } |  1 }", "0 6 | @ | @ |  2 #lbl _000_bR"},
         "",
         ""},
        {"do loop with continue",
         {"do {", "continue", "} while ( %0020 )"},
         {"0 1 | @ | @ |  2 #lbl _000_cO", "0 1 |   0 V{ | V{ |  2 do {", "0 2 | Of | Of |  2 goto _000_cO",
          "0 3 |   0 }W(0) | }W(D) |  5 } while ( %0020 )", "0 3 | @ | @ |  2 #lbl _000_bR"},
         "",
         ""},
        {"} first", {"}"}, {}, "@1 :対応する '{' がありません(3)\n", ""},
        {"} with no open block", {"if ( %0020 ) {", "}", "}"}, {}, "@3 :対応する '{' がありません(2)\n", ""},
        {"else without if", {"} else {"}, {}, "@1 :} else { に対応する '{' がありません(2)\n", ""},
        {"break outside loops",
         {"if ( %0020 ) {", "break", "}"},
         {},
         "@2 :break に対応する do, while がありません\n",
         ""},
        {"continue after the loop closed",
         {"do {", "} while ( %0020 )", "continue"},
         {},
         "@3 :contine に対応する do, while がありません\n",
         ""},
        {"{ at the end of the input", {"if ( %0020 ) {"}, {}, "@1 '{'と'}'の数が合いません\n", ""},
    };
    for (const ChainCase& c : cases) check_chain(c, 6);
}

TEST(Pass6, AtMost255Blocks) {
    std::vector<std::string> src;
    for (int i = 0; i < 255; i++) {
        src.push_back("if ( %0020 ) {");
        src.push_back("}");
    }
    PassResult r = run_through(src, 6);
    EXPECT_EQ(r.messages, "");
    ASSERT_EQ(r.records.size(), 255u * 4);
    EXPECT_EQ(r.records.back(), "0 510 | @ | @ |  2 #lbl _254_bR");
    src.push_back("while ( %0020 ) {");
    src.push_back("}");
    r = run_through(src, 6);
    EXPECT_EQ(r.messages, cp932("@511 :if,while の数が 255 を超えました\n@512 :対応する '{' がありません(2)\n"));
}

// Two parenthesized sides joined by one top-level || or && become two conditions. For an if with
// ||, a goto to _iF and #lbl _iN sit between them, and a while with || uses _wI and _wN instead. A
// do-loop end with && puts a goto to _bR and #lbl _dN between its parts. An if with && and a
// do-loop end with || emit the two parts back to back. Two top-level operators, a mix of && and
// ||, or a bare side is an error. A right side with an operation or a read of w only draws a
// warning.
TEST(Pass7, CompoundConditions) {
    const ChainCase cases[] = {
        {"if with ||",
         {"if ( ( %0020 == %0021 ) || ( %0022 == %0023 ) ) {", "}"},
         {"0 1 |   0 I(0e1){ | I(D?D){ |  7 if ( %0020 == %0021 ) {", "0 1 | Of | Of |  2 goto _000_iF",
          "0 1 | @f | @f |  2 #lbl _000_iN", "0 1 |   0 I(0e1){ | I(D?D){ |  7 if ( %0022 == %0023 ) {",
          "0 1 | @ | @ |  2 #lbl _000_iF", "0 2 | } | } |  1 }", "0 2 | @ | @ |  2 #lbl _000_bR"},
         "",
         ""},
        {"if with &&",
         {"if ( ( %0020 == %0021 ) && ( %0022 ) ) {", "}"},
         {"0 1 |   0 I(0e1){ | I(D?D){ |  7 if ( %0020 == %0021 ) {", "0 1 |   0 I(0){ | I(D){ |  5 if ( %0022 ) {",
          "0 1 | @ | @ |  2 #lbl _000_iF", "0 2 | } | } |  1 }", "0 2 | @ | @ |  2 #lbl _000_bR"},
         "",
         ""},
        {"while with ||",
         {"while ( ( %0020 ) || ( %0021 ) ) {", "}"},
         {"0 1 | @ | @ |  2 #lbl _000_cO", "0 1 |   0 W(0){ | W(D){ |  5 while ( %0020 ) {",
          "0 1 | Of | Of |  2 goto _000_wI", "0 1 | @f | @f |  2 #lbl _000_wN",
          "0 1 |   0 W(0){ | W(D){ |  5 while ( %0021 ) {", "0 1 | @ | @ |  2 #lbl _000_wI",
          "0 2 | Of | Of |  2 goto _000_cO", "0 2 | } | } |  1 }", "0 2 | @ | @ |  2 #lbl _000_bR"},
         "",
         ""},
        {"do-loop end with &&",
         {"do {", "} while ( ( %0020 ) && ( %0021 ) )"},
         {"0 1 | @ | @ |  2 #lbl _000_cO", "0 1 |   0 V{ | V{ |  2 do {",
          "0 2 |   0 }W(0) | }W(D) |  5 } while ( %0020 )", "0 2 | Of | Of |  2 goto _000_bR",
          "0 2 | @f | @f |  2 #lbl _000_dN", "0 2 |   0 }W(0) | }W(D) |  5 } while ( %0021 )",
          "0 2 | @ | @ |  2 #lbl _000_bR"},
         "",
         ""},
        {"do-loop end with ||",
         {"do {", "} while ( ( %0020 ) || ( %0021 ) )"},
         {"0 1 | @ | @ |  2 #lbl _000_cO", "0 1 |   0 V{ | V{ |  2 do {",
          "0 2 |   0 }W(0) | }W(D) |  5 } while ( %0020 )", "0 2 |   0 }W(0) | }W(D) |  5 } while ( %0021 )",
          "0 2 | @ | @ |  2 #lbl _000_bR"},
         "",
         ""},
        {"an && inside one side is not counted",
         {"if ( ( ( %0020 ) && ( %0021 ) ) || ( %0022 ) ) {", "}"},
         {"0 1 |   0 I((0)q(0)){ | I((D)&(D)){ | 11 if ( ( %0020 ) && ( %0021 ) ) {", "0 1 | Of | Of |  2 goto _000_iF",
          "0 1 | @f | @f |  2 #lbl _000_iN", "0 1 |   0 I(0){ | I(D){ |  5 if ( %0022 ) {",
          "0 1 | @ | @ |  2 #lbl _000_iF", "0 2 | } | } |  1 }", "0 2 | @ | @ |  2 #lbl _000_bR"},
         "",
         ""},
        {"two || at the top", {"if ( ( %0020 ) || ( %0021 ) || ( %0022 ) ) {", "}"}, {}, "@1 :条件式が不正です\n", ""},
        {"&& and ||", {"while ( ( %0020 ) && ( %0021 ) || ( %0022 ) ) {", "}"}, {}, "@1 :条件式が不正です\n", ""},
        {"sides without parentheses of their own",
         {"if ( %0020 == %0021 || %0022 == %0023 ) {", "}"},
         {},
         "@1 :条件式が不正です\n",
         ""},
        {"one side bare", {"if ( ( %0020 ) || %0021 ) {", "}"}, {}, "@1 :条件式が不正です\n", ""},
        {"right side with an operation",
         {"if ( ( %0020 ) && ( %0021 ++ ) ) {", "}"},
         {"0 1 |   0 I(0){ | I(D){ |  5 if ( %0020 ) {", "0 1 |   0 I(0i){ | I(D=){ |  6 if ( %0021 ++ ) {",
          "0 1 | @ | @ |  2 #lbl _000_iF", "0 2 | } | } |  1 }", "0 2 | @ | @ |  2 #lbl _000_bR"},
         "",
         "@1 :(警告)右側の条件式は実行されない可能性あり\n"},
        {"right side reading w, do-loop and-split checked too",
         {"do {", "} while ( ( %0020 ) && ( w == #0001 ) )"},
         {"0 1 | @ | @ |  2 #lbl _000_cO", "0 1 |   0 V{ | V{ |  2 do {",
          "0 2 |   0 }W(0) | }W(D) |  5 } while ( %0020 )", "0 2 | Of | Of |  2 goto _000_bR",
          "0 2 | @f | @f |  2 #lbl _000_dN", "0 2 |   0 }W(weY) | }W(D?D) |  7 } while ( w == #0001 )",
          "0 2 | @ | @ |  2 #lbl _000_bR"},
         "",
         "@2 :(警告)Wレジスタの値に注意が必要\n"},
    };
    for (const ChainCase& c : cases) check_chain(c, 7);
}

// A parenthesized group on the left of a condition is lifted out as a record of its own, such as
// "%0020 + %0021". The condition then keeps only its operator and right operand, as in "if ( ==
// #0000 ) {", and a do-loop end keeps its "} while" prefix. An assignment with one ( and a
// condition with only its own pair pass unchanged. Two ( in an assignment, two groups, or a group
// inside a group is an error.
TEST(Pass8, InnerGroups) {
    const ChainCase cases[] = {
        {"if comparing a group with a literal",
         {"if ( ( %0020 + %0021 ) == #0000 ) {", "}"},
         {"0 1 | 0+1 | D$D |  3 %0020 + %0021", "0 1 |   0 I(eY){ | I(?D){ |  6 if ( == #0000 ) {",
          "0 1 | @ | @ |  2 #lbl _000_iF", "0 2 | } | } |  1 }", "0 2 | @ | @ |  2 #lbl _000_bR"},
         "",
         ""},
        {"do-loop end with a group keeps its prefix",
         {"do {", "} while ( ( %0020 - #0001 ) != #0000 )"},
         {"0 1 | @ | @ |  2 #lbl _000_cO", "0 1 |   0 V{ | V{ |  2 do {", "0 2 | 0-Y | D$D |  3 %0020 - #0001",
          "0 2 |   0 }W(nY) | }W(?D) |  6 } while ( != #0000 )", "0 2 | @ | @ |  2 #lbl _000_bR"},
         "",
         ""},
        {"an assignment with one ( passes",
         {"%0020 = ( %0021 + %0022 )"},
         {"0 1 | 0=(1+2) | D=(D$D) |  7 %0020 = ( %0021 + %0022 )"},
         "",
         ""},
        {"a condition with only its own pair passes",
         {"while ( %0020 ) {", "}"},
         {"0 1 | @ | @ |  2 #lbl _000_cO", "0 1 |   0 W(0){ | W(D){ |  5 while ( %0020 ) {",
          "0 1 | @ | @ |  2 #lbl _000_wI", "0 2 | Of | Of |  2 goto _000_cO", "0 2 | } | } |  1 }",
          "0 2 | @ | @ |  2 #lbl _000_bR"},
         "",
         ""},
        {"two ( in an assignment", {"%0020 = ( ( %0021 ) + %0022 )"}, {}, "@1 :()の使用が不適切\n", ""},
        {"two groups in a condition",
         {"if ( ( %0020 + %0021 ) == ( %0022 + %0021 ) ) {", "}"},
         {},
         "@1 :()の使用が不適切\n",
         ""},
        {"a group in a group", {"if ( ( ( %0020 + %0021 ) ) == #0000 ) {", "}"}, {}, "@1 :()の使用が不適切\n", ""},
    };
    for (const ChainCase& c : cases) check_chain(c, 8);
}

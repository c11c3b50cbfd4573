// The intermediate forms: each writer's output read back by its reader, and
// the readers on the other forms they meet.
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/arena.h"
#include "forms/directive.h"
#include "forms/header.h"
#include "forms/instruction.h"
#include "forms/label.h"
#include "forms/letters.h"
#include "forms/operand.h"
#include "forms/record.h"

namespace {

// put_operand writes into buf and returns the number of bytes it wrote, so the string is exactly
// that span and needs no terminating zero; the defaults give the plain four-digit form with no
// bit.
std::string operand(char prefix, uint32_t value, int digits = kOperandDigits, int bit = kNoBit) {
    char buf[32];
    return std::string(buf, put_operand(buf, prefix, value, digits, bit));
}

}  // namespace

// A record header is "file line", a group header puts the count in front, and a counted header
// joins a count to an already written header with a tab; read_group_header accepts both the blank
// and the tab form.
TEST(Headers, WrittenAndReadBack) {
    char buf[kLineBufferSize];
    put_record_header(buf, SourcePos{2, 417});
    EXPECT_STREQ(buf, "2 417\n");
    SourcePos pos{};
    EXPECT_TRUE(read_record_header(buf, pos));
    EXPECT_EQ(pos.file, 2);
    EXPECT_EQ(pos.line, 417);

    put_group_header(buf, 5, SourcePos{0, 9});
    EXPECT_STREQ(buf, "5 0 9\n");
    int count = -1;
    EXPECT_TRUE(read_group_header(buf, count, pos));
    EXPECT_EQ(count, 5);
    EXPECT_EQ(pos.line, 9);

    put_counted_header(buf, 0, "1 12\n");
    EXPECT_STREQ(buf, "0\t1 12\n");
    EXPECT_TRUE(read_group_header(buf, count, pos));
    EXPECT_EQ(count, 0);
    EXPECT_EQ(pos.file, 1);
    EXPECT_EQ(pos.line, 12);
    // A group with a count of 0 still keeps one body line, while a count of 3 keeps three.
    EXPECT_EQ(group_body_lines(0), 1);
    EXPECT_EQ(group_body_lines(3), 3);
}

// Leading blanks and signs are read and trailing text is ignored; a line number too large for int
// is clamped, so 99999999999 gives 0x7FFFFFFF.
TEST(Headers, ReadAsScanfReadsThem) {
    SourcePos pos{};
    int count = 0;
    EXPECT_TRUE(read_group_header("  3  -1 +7 x\n", count, pos));
    EXPECT_EQ(count, 3);
    EXPECT_EQ(pos.file, -1);
    EXPECT_EQ(pos.line, 7);
    EXPECT_TRUE(read_record_header("1 99999999999\n", pos));
    EXPECT_EQ(pos.line, 0x7FFFFFFF);
    // Missing numbers are 0.
    EXPECT_FALSE(read_group_header("4 2\n", count, pos));
    // The read reports failure yet keeps the numbers it did find (count 4, file 2) and sets the
    // missing line to 0.
    EXPECT_EQ(count, 4);
    EXPECT_EQ(pos.file, 2);
    EXPECT_EQ(pos.line, 0);
    // With no number at all, the file is also set to 0 rather than keeping the 2 from the read
    // before.
    EXPECT_FALSE(read_record_header("x\n", pos));
    EXPECT_EQ(pos.file, 0);
}

// Values are written as upper-case hexadecimal, zero-padded to kOperandDigits (four here) or to
// kWideDigits (eight); a bit index follows a point, and a prefix of 0 writes no prefix.
TEST(Operands, WrittenInTheirForms) {
    EXPECT_EQ(operand('%', 0x20), "%0020");
    EXPECT_EQ(operand('%', 0x0E, kWideDigits), "%0000000E");
    EXPECT_EQ(operand('%', 3, kOperandDigits, 2), "%0003.2");
    EXPECT_EQ(operand('#', 0xFF), "#00FF");
    EXPECT_EQ(operand(0, 0x1234), "1234");
}

// The shape follows from the prefix and the digit count: with "%", four digits make a register,
// eight a wide one, and a point or an x after four digits a bit; with "#", the x form is refused,
// and three digits are not an operand at all.
TEST(Operands, ShapesByPrefixAndLength) {
    struct Case {
        const char* text;
        OperandShape shape;
    } cases[] = {
        {"%0020", kRegisterShape},     {"%0000000E", kWideShape}, {"%0003.2", kBitShape},
        {"%0003x2", kBitShape},        {"#00FF", kLiteralShape},  {"#12345678", kWideLiteralShape},
        {"#0003.1", kLiteralBitShape}, {"#0003x1", kNotOperand},  {"%002", kNotOperand},
        {"name1", kNotOperand},        {"", kNotOperand},
    };
    for (const Case& c : cases) EXPECT_EQ(operand_shape(c.text, strlen(c.text)), c.shape) << c.text;
}

// The text after the prefix is read as hexadecimal; "#0x12" still gives 0x12, and empty text gives
// 0. wide_low_register takes the low byte of a wide operand (0x1A0 gives 0xA0) and gives 0 for a
// four-digit register.
TEST(Operands, ValuesForTheCodeGenerator) {
    EXPECT_EQ(operand_number("#00FF"), 0xFFu);
    EXPECT_EQ(operand_number("#0x12"), 0x12u);  // as strtoul reads it
    EXPECT_EQ(operand_number(""), 0u);
    EXPECT_EQ(wide_low_register("%000001A0"), 0xA0u);
    EXPECT_EQ(wide_low_register("%0020"), 0u);
}

// read_operand needs a prefix and at least one digit, and any non-hex byte such as the G fails it;
// ten F digits read back as 0xFFFFFFF. leading_value gives 0 for the bad and the empty text alike.
TEST(Operands, InstructionOperandsReadStrictly) {
    OperandValue v;
    ASSERT_TRUE(read_operand("%0003.2", v));
    EXPECT_EQ(v.value, 3);
    EXPECT_EQ(v.bit, 2);
    ASSERT_TRUE(read_operand("#1", v));
    EXPECT_EQ(v.value, 1);
    EXPECT_EQ(v.bit, kNoBit);
    ASSERT_TRUE(read_operand("%FFFFFFFFFF", v));
    EXPECT_EQ(v.value, 0xFFFFFFF);
    EXPECT_FALSE(read_operand("%00G0", v));
    EXPECT_FALSE(read_operand("0020", v));
    EXPECT_FALSE(read_operand("%", v));
    EXPECT_EQ(leading_value("%0100 "), 0x100);
    EXPECT_EQ(leading_value("%00G0"), 0);
    EXPECT_EQ(leading_value(""), 0);
    EXPECT_TRUE(has_point("%0003.2"));
    EXPECT_FALSE(has_point("%0003."));
}

// A point counts before the operand's last byte only, in both forms of the
// look-up; the sized one reads n bytes and no further.
TEST(Operands, PointBeforeTheLastByte) {
    struct Case {
        const char* text;
        bool point;
    };
    const Case kCases[] = {
        {"%0003.2", true}, {"%0003.", false}, {".", false},   {"", false},      {"..", true},
        {".5", true},      {"%0020", false},  {"a.b.", true}, {"%00.2.", true},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(has_point(c.text), c.point) << c.text;
        EXPECT_EQ(has_point(c.text, strlen(c.text)), c.point) << c.text;
    }
    // The sized form with n = 6 sees "%0003." with the point as its last byte; with n = 7 the '2'
    // follows the point.
    EXPECT_FALSE(has_point("%0003.2", 6));
    EXPECT_TRUE(has_point("%0003.2", 7));
}

// The count of a TextLine and the number of a block label are right-aligned
// as "%2d" and "%3d" write them, at every number of digits and sign.
TEST(Records, AlignedNumbersAsPrintf) {
    // The values cross each width at which the two- and three-column fields stop padding, and
    // include negatives wider than the field and INT_MIN, whose magnitude does not fit in int.
    const int kValues[] = {0,    1,     9,      10,      42, 99, 100, 101,  999,
                           1000, 65535, 123456, INT_MAX, -1, -9, -10, -123, INT_MIN};
    for (int v : kValues) {
        char got[32], want[32];
        *put_token_count(got, v) = 0;
        // put_block_number writes a tab after the number, hence the tab in the expected text.
        snprintf(want, sizeof want, "%2d", v);
        EXPECT_STREQ(got, want) << v;
        *put_block_number(got, v) = 0;
        snprintf(want, sizeof want, "%3d\t", v);
        EXPECT_STREQ(got, want) << v;
    }
}

// A TextLine is the token count right-aligned in two columns, a tab, the tokens and a line feed;
// text_count reads the number up to the tab, line feed or end. make_text_line refuses a count of
// 100.
TEST(Records, TextLineCountAndBlockNumber) {
    char buf[kLineBufferSize];
    *put_token_count(buf, 3) = 0;
    EXPECT_STREQ(buf, " 3");
    *put_token_count(buf, 42) = 0;
    EXPECT_STREQ(buf, "42");
    EXPECT_EQ(text_count(" 3\tx\t=\t#0001\n"), 3);
    EXPECT_EQ(text_count("0\n"), 0);
    EXPECT_EQ(text_count("123456"), 123456);
    ASSERT_TRUE(make_text_line(buf, 2, "goto\t_001_bR"));
    EXPECT_STREQ(buf, " 2\tgoto\t_001_bR\n");
    EXPECT_FALSE(make_text_line(buf, 100, "x"));

    // put_block_number returns the byte after its tab, so the rest of the line is written there.
    char* p = put_block_number(buf, 7);
    strcpy(p, "I(0eY){\n");
    EXPECT_STREQ(buf, "  7\tI(0eY){\n");
    int block = -1;
    // read_block_number skips leading blanks, the number and one blank or tab after it, and
    // returns nullptr when the line starts with no number.
    EXPECT_STREQ(read_block_number(buf, block), "I(0eY){\n");
    EXPECT_EQ(block, 7);
    EXPECT_STREQ(read_block_number(" 12 W(0)", block), "W(0)");
    EXPECT_EQ(block, 12);
    EXPECT_EQ(read_block_number("I(0eY){", block), nullptr);
}

// The tokens of a TextLine joined by "|", as the walk gives them.
std::string walked(const char* text) {
    std::string out;
    TextTokens walk = text_tokens(text);
    TextToken token;
    // The bar goes before every token but the first, so an empty token shows as nothing between
    // two bars.
    for (int i = 0; next_text_token(walk, token); i++) out += (i ? "|" : "") + std::string(token.p, token.n);
    return out;
}

TEST(Records, TextLineTokensWalkedOneAtATime) {
    struct Case {
        const char* text;
        const char* tokens;
    } cases[] = {
        {" 3\tx\t=\t#0001\n", "x|=|#0001"},
        {" 2\ta\t\tb\n", "a||b"},  // two tabs: an empty token between
        {" 1\tgoto\t\n", "goto"},  // a tab before the line feed begins none
        {" 1\tnop", "nop"},        // the line's end without line feed
        {kNoTokens, ""},
        {kConsumedDirective, ""},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(walked(c.text), c.tokens) << c.text;
    // all_text_tokens gives the whole span after the count and its tab, up to but not including
    // the line feed.
    TextToken all = all_text_tokens(" 2\tgoto\t_001_bR\n");
    EXPECT_EQ(std::string(all.p, all.n), "goto\t_001_bR");
    EXPECT_EQ(all_text_tokens(kConsumedDirective).n, 0u);
}

TEST(Records, TextLineWrittenTokenByToken) {
    // " 2", the tab, "movf", a tab, "%000C" and the line feed take 14 bytes, so with the zero this
    // line fits.
    char buf[16];
    TextLineWriter w = start_text_line(buf, sizeof buf, 2);
    put_text_token(w, "movf", 4);
    put_text_token(w, "%000C", 5);
    ASSERT_TRUE(end_text_line(w));
    EXPECT_STREQ(buf, " 2\tmovf\t%000C\n");
    EXPECT_EQ(walked(buf), "movf|%000C");
    // Fifteen bytes and the zero fill the buffer; one more is refused, and
    // nothing is written behind the piece that did not fit.
    w = start_text_line(buf, sizeof buf, 1);
    // " 1", the tab, eleven letters and the line feed take 15 bytes, and the zero fills byte 16.
    put_text_token(w, "abcdefghijk", 11);
    EXPECT_TRUE(end_text_line(w));
    EXPECT_EQ(strlen(buf), 15u);
    w = start_text_line(buf, sizeof buf, 1);
    // Twelve letters need 17 bytes with the zero, one too many; the empty token after the failed
    // one does not make end_text_line succeed.
    put_text_token(w, "abcdefghijkl", 12);
    put_text_token(w, "", 0);
    EXPECT_FALSE(end_text_line(w));
    EXPECT_EQ(w.n, 2u);
}

// The word is matched in any case, with its length, against whole directive names, so "#lb" and
// "#lbls" are unknown, and a word without "#" is never a directive. is_directive_line needs the
// "#" as the line's first byte.
TEST(StreamDirectives, ReadInAnyCase) {
    struct Case {
        const char* word;
        StreamDirective directive;
    } cases[] = {
        {"#lbl", StreamDirective::kLabel},  {"#LBL", StreamDirective::kLabel},    {"#Dat", StreamDirective::kData},
        {"#cnf", StreamDirective::kConfig}, {"#print", StreamDirective::kPrint},  {"#ORG", StreamDirective::kOrigin},
        {"#lb", StreamDirective::kUnknown}, {"#lbls", StreamDirective::kUnknown}, {"#", StreamDirective::kUnknown},
        {"lbl", StreamDirective::kUnknown},
    };
    for (const Case& c : cases) EXPECT_EQ(stream_directive(c.word, strlen(c.word)), c.directive) << c.word;
    EXPECT_TRUE(is_directive_line("#org 0"));
    EXPECT_FALSE(is_directive_line(" #org 0"));
}

// Operand, assignment, comparison, arithmetic, and and or kinds map to their class letters;
// kKindIf and kKindName map to themselves, and an unknown letter such as 'A' gives kClassOther.
TEST(Letters, EveryKindHasItsClass) {
    EXPECT_EQ(class_letter(kKindRegister + 3), kClassOperand);
    EXPECT_EQ(class_letter(kKindWide), kClassOperand);
    EXPECT_EQ(class_letter(kKindAddAssign), kClassAssign);
    EXPECT_EQ(class_letter(kKindAtMost), kClassCompare);
    EXPECT_EQ(class_letter(kKindShiftLeft), kClassArith);
    EXPECT_EQ(class_letter(kKindAnd), kClassAnd);
    EXPECT_EQ(class_letter(kKindOr), kClassOr);
    EXPECT_EQ(class_letter(kKindIf), kKindIf);
    EXPECT_EQ(class_letter(kKindName), kKindName);
    EXPECT_EQ(class_letter('A'), kClassOther);
}

// next_line_word moves p past each word; at the end of the line it returns an empty word that
// points at the line feed. is_marker accepts trailing blanks after the dashes.
TEST(InstructionLines, WordsSplitAtBlanksAndTabs) {
    const char* p = "  bcf\t%0003.0   \n";
    LineWord w = next_line_word(p);
    EXPECT_EQ(std::string(w.p, w.n), "bcf");
    w = next_line_word(p);
    EXPECT_EQ(std::string(w.p, w.n), "%0003.0");
    w = next_line_word(p);
    EXPECT_EQ(w.n, 0u);
    EXPECT_EQ(*w.p, '\n');
    EXPECT_TRUE(is_marker("-----------   \n"));
    EXPECT_TRUE(is_message_line(":x\n"));
}

// A block label is "_", the number zero-padded to three digits (1234 keeps its four), "_" and the
// suffix; is_block_label checks both the number and the underscore after it.
TEST(BlockLabels, FormAndFallbacks) {
    char buf[16];
    *put_block_label(buf, 7, kSuffixIfFalse) = 0;
    EXPECT_STREQ(buf, "_007_iN");
    *put_block_label(buf, 1234, kSuffixEnd) = 0;
    EXPECT_STREQ(buf, "_1234_bR");
    EXPECT_TRUE(is_block_label("_007_iN", 7));
    EXPECT_FALSE(is_block_label("_0071iN", 7));
    EXPECT_FALSE(is_block_label("_1234_bR", 8));
    // The fallback list ends with nullptr: the if-false suffix falls back to the else one and then
    // the end one, while kSuffixIfBody has no fallback.
    const char* const* f = fallback_suffixes(kSuffixIfFalse);
    ASSERT_TRUE(f[0] && f[1]);
    EXPECT_STREQ(f[0], kSuffixElse);
    EXPECT_STREQ(f[1], kSuffixEnd);
    EXPECT_EQ(f[2], nullptr);
    EXPECT_STREQ(fallback_suffixes(kSuffixDoAgain)[0], kSuffixLoop);
    EXPECT_EQ(fallback_suffixes(kSuffixIfBody)[0], nullptr);
}

// The intermediate forms: each writer's output read back by its reader, and
// the readers on the other forms they meet.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "base/arena.h"
#include "forms/header.h"
#include "forms/instruction.h"
#include "forms/label.h"
#include "forms/letters.h"
#include "forms/operand.h"
#include "forms/record.h"

namespace {

std::string operand(char prefix, uint32_t value, int digits = kOperandDigits, int bit = kNoBit) {
    char buf[32];
    return std::string(buf, put_operand(buf, prefix, value, digits, bit));
}

}  // namespace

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
    EXPECT_EQ(group_body_lines(0), 1);
    EXPECT_EQ(group_body_lines(3), 3);
}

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
    EXPECT_EQ(count, 4);
    EXPECT_EQ(pos.file, 2);
    EXPECT_EQ(pos.line, 0);
    EXPECT_FALSE(read_record_header("x\n", pos));
    EXPECT_EQ(pos.file, 0);
}

TEST(Operands, WrittenInTheirForms) {
    EXPECT_EQ(operand('%', 0x20), "%0020");
    EXPECT_EQ(operand('%', 0x0E, kWideDigits), "%0000000E");
    EXPECT_EQ(operand('%', 3, kOperandDigits, 2), "%0003.2");
    EXPECT_EQ(operand('#', 0xFF), "#00FF");
    EXPECT_EQ(operand(0, 0x1234), "1234");
}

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

TEST(Operands, ValuesForTheCodeGenerator) {
    EXPECT_EQ(operand_number("#00FF"), 0xFFu);
    EXPECT_EQ(operand_number("#0x12"), 0x12u);  // as strtoul reads it
    EXPECT_EQ(operand_number(""), 0u);
    EXPECT_EQ(wide_low_register("%000001A0"), 0xA0u);
    EXPECT_EQ(wide_low_register("%0020"), 0u);
}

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

    char* p = put_block_number(buf, 7);
    strcpy(p, "I(0eY){\n");
    EXPECT_STREQ(buf, "  7\tI(0eY){\n");
    int block = -1;
    EXPECT_STREQ(read_block_number(buf, block), "I(0eY){\n");
    EXPECT_EQ(block, 7);
    EXPECT_STREQ(read_block_number(" 12 W(0)", block), "W(0)");
    EXPECT_EQ(block, 12);
    EXPECT_EQ(read_block_number("I(0eY){", block), nullptr);
}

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

TEST(BlockLabels, FormAndFallbacks) {
    char buf[16];
    *put_block_label(buf, 7, kSuffixIfFalse) = 0;
    EXPECT_STREQ(buf, "_007_iN");
    *put_block_label(buf, 1234, kSuffixEnd) = 0;
    EXPECT_STREQ(buf, "_1234_bR");
    EXPECT_TRUE(is_block_label("_007_iN", 7));
    EXPECT_FALSE(is_block_label("_0071iN", 7));
    EXPECT_FALSE(is_block_label("_1234_bR", 8));
    const char* const* f = fallback_suffixes(kSuffixIfFalse);
    ASSERT_TRUE(f[0] && f[1]);
    EXPECT_STREQ(f[0], kSuffixElse);
    EXPECT_STREQ(f[1], kSuffixEnd);
    EXPECT_EQ(f[2], nullptr);
    EXPECT_STREQ(fallback_suffixes(kSuffixDoAgain)[0], kSuffixLoop);
    EXPECT_EQ(fallback_suffixes(kSuffixIfBody)[0], nullptr);
}

// The template operands and the line writer of pass 9 at the edges of their
// number forms: byte boundaries, results wider than four digits, and slot
// texts that are not in the fixed operand form.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "codegen/codegen.h"
#include "codegen/shape_template.h"

namespace {

struct FormatCase {
    const char* word;
    const char* low;
    const char* high;
};

// The operands of a template "low / high" for the kind letters, one line each.
std::string expand(const char* kind, Template lines) {
    g_line_count = 0;
    g_line_too_long = false;
    int count = write_template(lines, ShapeInput{kind, 0});
    std::string out;
    for (int i = 0; i < count; i++) out += g_line_buffer[i];
    return out;
}

TEST(TemplateOperands, Literals) {
    const FormatCase cases[] = {
        {"#0000", "#0000", "#0000"},
        {"#00FF", "#00FF", "#0000"},
        {"#0100", "#0000", "#0001"},
        {"#FFFF", "#00FF", "#00FF"},
        {"#1234", "#0034", "#0012"},
        {"#abcd", "#00CD", "#00AB"},
        {"#", "#0000", "#0000"},
        {"", "#0000", "#0000"},
        {"#-001", "#00FF", "#FFFFFF"},
        {"#+0FF", "#00FF", "#0000"},
        {"#0x1F", "#001F", "#0000"},
        {"#0X", "#0000", "#0000"},
        {"#12G4", "#0012", "#0000"},
        {"# 12", "#0012", "#0000"},
        {"#FFFFFFFF", "#00FF", "#FFFFFF"},
        {"#FFFFFFFFF", "#00FF", "#FFFFFF"},
        {"#123456789", "#0089", "#234567"},
    };
    for (const FormatCase& c : cases) {
        strcpy(g_word[1], c.word);
        EXPECT_EQ(expand("wY", "movlw lo(k) / movlw hi(k)"), std::string("movlw ") + c.low + "\nmovlw " + c.high + "\n")
            << c.word;
    }
}

TEST(TemplateOperands, SixteenBitOperands) {
    const FormatCase cases[] = {
        {"%00000040", "%0040", "%0041"}, {"%000000FF", "%00FF", "%0100"}, {"%00000100", "%0000", "%0001"},
        {"%0000", "%0000", "%0001"},     {"%000000", "%0000", "%0001"},   {"%000000fe", "%00FE", "%00FF"},
        {"%0000000x", "%0000", "%0001"},
    };
    for (const FormatCase& c : cases) {
        strcpy(g_word[2], c.word);
        EXPECT_EQ(expand("w=5", "movf i5.lo / movf i5.hi"), std::string("movf ") + c.low + "\nmovf " + c.high + "\n")
            << c.word;
    }
}

// A line slot holds 78 characters, the line feed and the zero.
TEST(Pass9Lines, LongestLineFitsItsSlot) {
    g_line_count = 0;
    g_line_too_long = false;
    std::string w72(72, 'a');
    EXPECT_EQ(emit_words("retlw", w72.c_str()), 1);
    EXPECT_FALSE(g_line_too_long);
    EXPECT_EQ(std::string(g_line_buffer[0]), "retlw " + w72 + "\n");
    EXPECT_EQ(g_line_length[0], 79);
    std::string w73(73, 'a');
    EXPECT_EQ(emit_words("retlw", w73.c_str()), 2);
    EXPECT_TRUE(g_line_too_long);
    g_line_too_long = false;
}

TEST(Pass9Lines, PiecesAndNumbers) {
    g_line_count = 0;
    g_line_too_long = false;
    LineText line = begin_line();
    add_string(line, "#dat");
    add_text(line, " ", 1);
    add_hex_operand(line, '%', 0x2100);
    add_text(line, " ", 1);
    add_hex_operand(line, '#', 0x12345);
    add_string(line, "");
    EXPECT_EQ(end_line(line), 1);
    EXPECT_STREQ(g_line_buffer[0], "#dat %2100 #12345\n");
    EXPECT_EQ(emit_words("movf", "%0020", "#1"), 2);
    EXPECT_STREQ(g_line_buffer[1], "movf %0020 #1\n");
    EXPECT_EQ(g_line_length[1], 14);
    EXPECT_FALSE(g_line_too_long);
}

// An operand at the end of a slot (78 characters of text): one that fits to
// the last character is written whole, one a character longer refuses the
// line, whatever the number of digits.
struct EdgeCase {
    int room;  // characters left in the slot before the operand
    unsigned value;
    const char* operand;  // as written; nullptr: the line is refused
};

TEST(Pass9Lines, OperandAtTheEndOfTheSlot) {
    const EdgeCase kCases[] = {
        {5, 0x2100, "%2100"},         {4, 0x2100, nullptr},     {6, 0x12345, "%12345"},        {5, 0x12345, nullptr},
        {9, 0x12345678, "%12345678"}, {8, 0x12345678, nullptr}, {10, 0x12345678, "%12345678"}, {9, 0x20, "%0020"},
    };
    for (const EdgeCase& c : kCases) {
        g_line_count = 0;
        g_line_too_long = false;
        std::string fill(static_cast<size_t>(78 - c.room), 'a');
        LineText line = begin_line();
        add_string(line, fill.c_str());
        add_hex_operand(line, '%', c.value);
        end_line(line);
        EXPECT_EQ(g_line_too_long, c.operand == nullptr) << c.room << " " << c.value;
        if (c.operand) {
            EXPECT_EQ(std::string(g_line_buffer[0]), fill + c.operand + "\n") << c.room;
        }
    }
    g_line_too_long = false;
}

}  // namespace

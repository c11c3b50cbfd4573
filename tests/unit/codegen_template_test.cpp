// The template notation of pass 9: every name it knows, expanded for a
// statement whose words stand in the slots of its kind letters.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "codegen/codegen.h"
#include "codegen/shape_template.h"
#include "test_run.h"

namespace {

// The lines of the template joined with " / ", as the template writes them.
std::string expand(Template lines, const ShapeInput& in) {
    g_line_count = 0;
    g_line_too_long = false;
    int count = write_template(lines, in);
    std::string out;
    for (int i = 0; i < count; i++) {
        std::string line = g_line_buffer[i];
        if (!line.empty() && line.back() == '\n') line.pop_back();
        out += (i ? " / " : "") + line;
    }
    return out;
}

// Kind letters "01BYB5B6" with their words in the eight slots 0 to 7.
const char* const kKind = "01BYB5B6";

class Templates : public ::testing::Test {
protected:
    void SetUp() override {
        test_run().status_bits = StatusBits{3, 2, 0, 5, kNoStatusBit};
        g_generating = &test_run();
        const char* words[] = {"%0020", "%0021", "%0025.1", "#1234", "%0026.2", "%00000030", "%0027.3", "%00000040"};
        static_assert(sizeof words / sizeof words[0] == kWordSlots);
        for (int i = 0; i < kWordSlots; i++) strcpy(g_word[i], words[i]);
    }
};

struct Case {
    Template lines;
    const char* expanded;
};

}  // namespace

TEST_F(Templates, EveryName) {
    const Case cases[] = {
        {"movf r0 r1", "movf %0020 %0021"},
        {"movf i5.lo i5.hi i6.lo i6.hi", "movf %0030 %0031 %0040 %0041"},
        {"movlw k lo(k) hi(k)", "movlw #1234 #0034 #0012"},
        {"bsf b1 b2 b3", "bsf %0025.1 %0026.2 %0027.3"},
        {"bcf S S.Z S.C S.RP0", "bcf %0003 %0003.2 %0003.0 %0003.5"},
        {"goto L", "goto _007_iN"},
        {"OPwf r0 #1 / OPlw #00FF", "iorwf %0020 #1 / iorlw #00FF"},
        {"[hi(k)] movlw hi(k) / nop", "movlw #0012 / nop"},
        {"COPY(i6)", "movf %0040 #0 / movwf %0030 / movf %0041 #0 / movwf %0031"},
        {"nop r7 i7.lo r0.x", "nop ? ? r0.x"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(expand(c.lines, ShapeInput{kKind, '|', "_007_iN"}), c.expanded) << c.lines.text();
    // The third register, in a statement of its own.
    strcpy(g_word[2], "%0022");
    EXPECT_EQ(expand("movf r0 r1 r2", ShapeInput{"012", 0}), "movf %0020 %0021 %0022");
}

TEST_F(Templates, MissingOperandsAreMarked) {
    EXPECT_EQ(expand("movf r0 k lo(k) b1 i5.hi L", ShapeInput{"w", '+'}), "movf ? ? ? ? ? ?");
}

// A jump to a local label is the count of the lines written from the jump to
// the label: labels write nothing, a building block counts its lines, a
// [hi(k)] line only when it is written.
TEST_F(Templates, LocalLabelsBecomeRelativeJumps) {
    const Case cases[] = {
        {"goto >end", "goto +1"},
        {"goto >a / nop / a: / nop", "goto +2 / nop / nop"},
        {"goto >a / a: / goto >end / nop", "goto +1 / goto +2 / nop"},
        {"goto >a / COPY(i6) / a:", "goto +5 / movf %0040 #0 / movwf %0030 / movf %0041 #0 / movwf %0031"},
        {"goto >end / [hi(k)] nop / nop", "goto +3 / nop / nop"},
        {"INVERT / goto >end", "btfss %0025.1 / goto +3 / bcf %0025.1 / goto +2 / bsf %0025.1 / goto +1"},
    };
    for (const Case& c : cases) EXPECT_EQ(expand(c.lines, ShapeInput{kKind, 0}), c.expanded) << c.lines.text();
    strcpy(g_word[3], "#0012");
    EXPECT_EQ(expand("goto >end / [hi(k)] nop / nop", ShapeInput{kKind, 0}), "goto +2 / nop");
}

// Templates written by one call are one: >end is the end of the last.
TEST_F(Templates, EndOfSeveralTemplatesIsTheEndOfTheLast) {
    static constexpr Template kFirst = "goto >end / nop", kSecond = "a: / nop", kThird = "goto >end";
    g_line_count = 0;
    write_templates({&kFirst, &kSecond, &kThird}, ShapeInput{kKind, 0});
    ASSERT_EQ(g_line_count, 4);
    EXPECT_STREQ(g_line_buffer[0], "goto +4\n");
    EXPECT_STREQ(g_line_buffer[3], "goto +1\n");
}

// What the build refuses (a Template of these does not compile).
TEST(TemplateChecks, UnknownBlocksAndLabelsAreRefused) {
    static_assert(template_is_valid("COPY(i6) / NEG / btfss b1 / goto >a / a: / goto >end"));
    static_assert(!template_is_valid("UNKNOWN"));
    static_assert(!template_is_valid("COPY16(i6)"));
    static_assert(!template_is_valid("goto >a"));
    static_assert(!template_is_valid("a: / goto >a"));  // labels lie ahead
    static_assert(!template_is_valid("goto >a / a: / a:"));
    static_assert(!template_is_valid("goto >end / end:"));
}

TEST_F(Templates, LineOfAZeroHighByteLeftOut) {
    strcpy(g_word[3], "#0012");
    EXPECT_EQ(expand("[hi(k)] movlw hi(k) / movlw lo(k)", ShapeInput{kKind, 0}), "movlw #0012");
}

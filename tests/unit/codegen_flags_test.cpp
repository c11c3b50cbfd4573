/*
 * Tests how pass 9 tracks whether the Z and C flags are known. It covers which instruction words
 * affect which flags, that note_flags only adds, how each translated statement replaces or keeps
 * the state, and that check_z_flag and check_c_flag warn on an unknown flag. translate feeds one
 * four-line record through pass9_record, and flags renders the shared g_flag_state as a
 * three-character string.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "base/arena.h"
#include "base/pass.h"
#include "codegen/codegen.h"
#include "test_run.h"

namespace {

char g_buf[4][kLineBufferSize];

std::string flags() {
    std::string s = "___";
    if (g_flag_state.z_valid) s[0] = 'Z';
    if (g_flag_state.c_valid) s[1] = 'C';
    return s;
}

void translate(const char* kind, const char* cls, const char* text) {
    set_current_pass_for_test(9);
    stream_reset(g_odd_stream);
    PassRecord rec{};
    strcpy(g_buf[0], "0 1\n");
    strcpy(g_buf[1], kind);
    strcpy(g_buf[2], cls);
    strcpy(g_buf[3], text);
    for (int i = 0; i < 4; i++) rec.line[i] = g_buf[i];
    rec.nlines = 4;
    bool again = false;
    pass9_record(rec, again);
    // Diagnostics from the record are discarded so its warnings do not reach later checks.
    clear_record_diagnostics();
}

}  // namespace

TEST(Flags, EffectClasses) {
    struct {
        const char* word;
        int effect;
    } cases[] = {{"clrf", 1},  {"MOVF", 1},  {"xorlw", 1}, {"rlf", 2},  {"Rrf", 2},    {"addlw", 3}, {"subwf", 3},
                 {"movlw", 0}, {"movwf", 0}, {"swapf", 0}, {"goto", 0}, {"return", 0}, {"foo", 0}};
    // Effect 1 means Z, 2 means C and 3 means both, as flag_pattern(3) shows. Matching ignores
    // letter case, and words not affecting flags or unknown give 0.
    for (const auto& c : cases) EXPECT_EQ(flag_effect(c.word), c.effect) << c.word;
    EXPECT_STREQ(flag_pattern(3), "ZC_");
}

TEST(Flags, NoteFlagsOnlySets) {
    reset_flags();
    note_flags("Z__");
    note_flags("_C_");
    EXPECT_EQ(flags(), "ZC_");
    note_flags("___");
    EXPECT_EQ(flags(), "ZC_");
}

TEST(Flags, KeptStatementByStatement) {
    codegen_reset(test_run());
    EXPECT_EQ(flags(), "___");
    translate("O0Y\n", "ODD\n", " 3\taddwf\t%0020\t#0\n");
    EXPECT_EQ(flags(), "ZC_");
    translate("@\n", "@\n", " 2\t#lbl\t_001_iF\n");  // a label keeps them
    EXPECT_EQ(flags(), "ZC_");
    translate("OY\n", "OD\n", " 2\tmovlw\t#0005\n");
    // movlw clears the state rather than keeping ZC_, so a translated statement replaces the flags
    // even though note_flags alone only adds.
    EXPECT_EQ(flags(), "___");
    translate("O0Y\n", "ODD\n", " 3\trrf\t%0020\t#1\n");
    EXPECT_EQ(flags(), "_C_");
    translate("0\n", "D\n", " 1\t%0020\n");
    EXPECT_EQ(flags(), "Z__");
    translate("0=f(1)\n", "D=f(D)\n", " 6\t%0020\t=\tswap\t(\t%0021\t)\n");
    EXPECT_EQ(flags(), "___");
    translate("w\n", "D\n", " 1\tw\n");
    EXPECT_EQ(flags(), "Z__");
    translate("T\n", "T\n", " 3\t#dat\t%0000\t#0001\n");  // a data table keeps them
    EXPECT_EQ(flags(), "Z__");
    translate("Y\n", "D\n", " 1\t#0005\n");  // a refused one-token statement resets
    EXPECT_EQ(flags(), "___");
}

TEST(Flags, ChecksWarn) {
    clear_record_diagnostics();
    reset_flags();
    note_flags("_C_");
    check_c_flag();
    EXPECT_EQ(record_diagnostic_count(), 0);
    check_z_flag();
    ASSERT_EQ(record_diagnostic_count(), 1);
    EXPECT_EQ(record_diagnostic(0).level, kWarning);
    clear_record_diagnostics();
    reset_flags();
    check_c_flag();
    ASSERT_EQ(record_diagnostic_count(), 1);
    EXPECT_EQ(record_diagnostic(0).level, kWarning);
    clear_record_diagnostics();
}

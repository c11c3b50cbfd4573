#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "base/arena.h"
#include "base/output.h"
#include "base/pass.h"
#include "codegen/codegen.h"
#include "cp932_text.h"
#include "defs/symbols.h"
#include "test_run.h"

namespace {

void define(int zero_kind, bool with_rp0) {
    clear_symbols();
    add_symbol(zero_kind, 3, "STATUS.ZERO");
    add_symbol(0, 3, "STATUS.CARY");
    if (with_rp0) add_symbol(5, 3, "STATUS.RP0");
}

char g_buf[4][kLineBufferSize];

PassRecord record(const char* kind, const char* cls, const char* text) {
    PassRecord rec{};
    strcpy(g_buf[0], "0 7\n");
    strcpy(g_buf[1], kind);
    strcpy(g_buf[2], cls);
    strcpy(g_buf[3], text);
    for (int i = 0; i < 4; i++) rec.line[i] = g_buf[i];
    rec.nlines = 4;
    return rec;
}

}  // namespace

TEST(StatusBits, FromTheBitDefinitions) {
    define(2, true);
    clear_record_diagnostics();
    StatusBitFault fault;
    EXPECT_TRUE(setup_status_bits(test_run().status_bits, fault));
    EXPECT_EQ(test_run().status_bits.status_address, 3);
    EXPECT_EQ(test_run().status_bits.z_bit, 2);
    EXPECT_EQ(test_run().status_bits.c_bit, 0);
    EXPECT_EQ(test_run().status_bits.rp0_bit, 5);
    EXPECT_EQ(test_run().status_bits.rp1_bit, kNoStatusBit);
    EXPECT_EQ(record_diagnostic_count(), 0);
}

// STATUS.RP1 is taken where the program names it as a bit, and only then;
// its absence is no fault (a chip of two banks has none).
TEST(StatusBits, Rp1WhereNamedAsABit) {
    StatusBitFault fault;
    define(2, true);
    add_symbol(6, 3, "STATUS.RP1");
    EXPECT_TRUE(setup_status_bits(test_run().status_bits, fault));
    EXPECT_EQ(test_run().status_bits.rp1_bit, 6);
    define(2, true);
    add_symbol(kSymbolDef, 3, "STATUS.RP1");  // a register, not a bit
    EXPECT_TRUE(setup_status_bits(test_run().status_bits, fault));
    EXPECT_EQ(test_run().status_bits.rp1_bit, kNoStatusBit);
}

TEST(StatusBits, Failures) {
    define(2, false);
    StatusBitFault fault;
    EXPECT_FALSE(setup_status_bits(test_run().status_bits, fault));
    EXPECT_EQ(fault.message.id, Msg::kStatusBitUndefined);
    EXPECT_STREQ(fault.name, "STATUS.RP0");
    define(255, true);
    EXPECT_FALSE(setup_status_bits(test_run().status_bits, fault));
    EXPECT_EQ(fault.message.id, Msg::kStatusBitNotBit);
    EXPECT_STREQ(fault.name, "STATUS.ZERO");
    EXPECT_EQ(record_diagnostic_count(), 0);  // pass 9 reports it
}

// The set-up failure is reported with the first record that is written,
// ahead of that record's own message.
TEST(StatusBits, FailureReportedOnItsOwn) {
    define(2, false);
    set_current_pass_for_test(9);
    stream_reset(g_odd_stream);
    clear_record_diagnostics();
    pass9_prepare(test_run());
    EXPECT_EQ(record_diagnostic_count(), 0);
    bool again = false;
    PassRecord rec = record("  0\tV\n", "V\n", " 1\tdo\n");  // dropped: no report yet
    EXPECT_EQ(pass9_record(rec, again), 0);
    EXPECT_EQ(record_diagnostic_count(), 0);
    rec = record("Y\n", "D\n", " 1\t#0005\n");  // refused: a message of its own
    EXPECT_EQ(pass9_record(rec, again), 2);
    EXPECT_FALSE(again);
    ASSERT_EQ(record_diagnostic_count(), 2);
    EXPECT_EQ(record_diagnostic(0).level, kError);
    EXPECT_EQ(std::string(record_diagnostic(0).text), cp932(":STATUS.RP0 が未定義\n"));
    EXPECT_EQ(record_diagnostic(1).level, kError);
    EXPECT_EQ(std::string(record_diagnostic(1).text), cp932(":この行のマクロ文は展開できません\n"));
    clear_record_diagnostics();
    rec = record("w\n", "D\n", " 1\tw\n");  // reported once only
    EXPECT_EQ(pass9_record(rec, again), 2);
    EXPECT_EQ(record_diagnostic_count(), 0);
}

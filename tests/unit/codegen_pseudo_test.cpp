// The lines pass 9 writes for banksel and pagesel, for each way the program
// tells how many banks and pages the chip has.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "base/arena.h"
#include "base/bank_map.h"
#include "base/output.h"
#include "base/pass.h"
#include "codegen/codegen.h"
#include "cp932_text.h"
#include "defs/symbols.h"
#include "diag_helpers.h"
#include "test_run.h"

namespace {

// The chip as the program describes it.
struct Chip {
    int map_banks;  // the banks of its #MIRROR map; 0 without one
    bool rp1;       // the program names the bit STATUS.RP1
    int maxromsize;
};

void describe(const Chip& chip) {
    bank_map_reset();
    // The core registers are mirrored into every bank the chip has (a chip
    // of one bank states its map with STATUS seen from bank 0 alone).
    for (int bank = 0; bank < chip.map_banks; bank++) bank_map_join(0x03, 0x03 + bank * 0x80);
    clear_symbols();
    if (chip.rp1) add_symbol(6, 3, "STATUS.RP1");
    test_run().settings.maxromsize = chip.maxromsize;
    // Pass 9 looks the status bits up as it starts (STATUS.RP1 among them;
    // the others are not defined here, which no banksel line needs).
    StatusBitFault fault;
    setup_status_bits(test_run().status_bits, fault);
    g_generating = &test_run();
}

char g_buf[4][kLineBufferSize];

// One pass-8 record of a mnemonic line through pass 9: what was written.
std::string run_line(const char* kind, const char* text) {
    set_current_pass_for_test(9);
    stream_reset(g_odd_stream);
    clear_record_diagnostics();
    PassRecord rec{};
    strcpy(g_buf[0], "0 12\n");
    strcpy(g_buf[1], kind);
    strcpy(g_buf[2], kind[1] == 'f' ? "Of\n" : "OD\n");
    strcpy(g_buf[3], text);
    for (int i = 0; i < 4; i++) rec.line[i] = g_buf[i];
    rec.nlines = 4;
    rec.pos = SourcePos{0, 12};
    bool again = false;
    pass9_record(rec, again);
    std::string out;
    for (uint32_t at = g_odd_stream.start; at < g_odd_stream.cursor;) {
        const char* line = reinterpret_cast<const char*>(g_arena) + at;
        out += line;
        at += static_cast<uint32_t>(strlen(line)) + 1;
    }
    return out;
}

constexpr Chip kFourBanks{4, true, 0x1000}, kTwoBanks{2, true, 0x400}, kOneBank{1, false, 0x400},
    kNoMapRp1{0, true, 0x1000}, kNoMap{0, false, 0x800};

struct Case {
    Chip chip;
    const char* text;
    const char* out;   // the group written; "" when the record is dropped
    int refused_bank;  // the bank of the message, -1 for none
};

const Case kCases[] = {
    // Four banks: RP0 and RP1, each bcf or bsf by the bank's bits.
    {kFourBanks, " 2\tbanksel\t%0020\n", "2\t0 12\nbcf %0003.5\nbcf %0003.6\n", -1},
    {kFourBanks, " 2\tbanksel\t%00FF\n", "2\t0 12\nbsf %0003.5\nbcf %0003.6\n", -1},
    {kFourBanks, " 2\tBANKSEL\t%0100\n", "2\t0 12\nbcf %0003.5\nbsf %0003.6\n", -1},
    {kFourBanks, " 2\tbanksel\t%01FF\n", "2\t0 12\nbsf %0003.5\nbsf %0003.6\n", -1},
    {kFourBanks, " 2\tbanksel\t%0200\n", "0\t0 12\nbanksel\t%0200\n", 4},
    // Two banks by the map, STATUS.RP1 named or not: RP0 only.
    {kTwoBanks, " 2\tbanksel\t%0085\n", "1\t0 12\nbsf %0003.5\n", -1},
    {kTwoBanks, " 2\tbanksel\t%0005\n", "1\t0 12\nbcf %0003.5\n", -1},
    {kTwoBanks, " 2\tbanksel\t%0105\n", "0\t0 12\nbanksel\t%0105\n", 2},
    // One bank: no line at all, and no bank 1.
    {kOneBank, " 2\tbanksel\t%0005\n", "", -1},
    {kOneBank, " 2\tbanksel\t%0085\n", "0\t0 12\nbanksel\t%0085\n", 1},
    // No map: STATUS.RP1 named gives four banks, otherwise two.
    {kNoMapRp1, " 2\tbanksel\t%0180\n", "2\t0 12\nbsf %0003.5\nbsf %0003.6\n", -1},
    {kNoMap, " 2\tbanksel\t%0080\n", "1\t0 12\nbsf %0003.5\n", -1},
    {kNoMap, " 2\tbanksel\t%017F\n", "0\t0 12\nbanksel\t%017F\n", 2},
    // pagesel: one line above 800h words, left for pass 11; none up to 800h.
    {kFourBanks, " 2\tPageSel\tfar\n", "1\t0 12\npagesel far\n", -1},
    {Chip{0, false, 0x801}, " 2\tpagesel\tfar\n", "1\t0 12\npagesel far\n", -1},
    {kNoMap, " 2\tpagesel\tfar\n", "", -1},
    {kOneBank, " 2\tpagesel\tfar\n", "", -1},
};

}  // namespace

TEST(Pass9, PseudoInstructionLines) {
    Settings saved = test_run().settings;
    for (const Case& c : kCases) {
        describe(c.chip);
        std::string out = run_line(strstr(c.text, "%") ? "O0\n" : "Of\n", c.text);
        SCOPED_TRACE(std::string(c.text) + " banks " + std::to_string(c.chip.map_banks) + " rom " +
                     std::to_string(c.chip.maxromsize));
        EXPECT_EQ(out, c.out);
        std::string message;
        if (c.refused_bank >= 0)
            message = cp932(
                (":バンク " + std::to_string(c.refused_bank) + " のレジスタはこのデバイスでは banksel で選べません\n")
                    .c_str());
        EXPECT_EQ(record_error(), message);
        clear_record_diagnostics();
    }
    bank_map_reset();
    clear_symbols();
    test_run().settings = saved;
}

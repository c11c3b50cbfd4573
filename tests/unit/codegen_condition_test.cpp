/*
 * Tests how pass 9 turns condition statements (if, while and do-loop ends) into test-and-jump
 * lines. condition_lines builds a four-line record in static buffers, installs it as g_statement
 * and runs translate_statement, giving back either the written lines or the single error message.
 * The table tests pin exact lines and refusals. expect_jumps runs the produced lines on a
 * PicMachine loaded by place, and checks that the jump to the block label happens exactly when the
 * comparison's truth calls for it. Each test starts from codegen_reset with fixed status-bit
 * positions.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/diag.h"
#include "base/output.h"
#include "codegen/codegen.h"
#include "cp932_text.h"
#include "diag_helpers.h"
#include "forms/letters.h"
#include "forms/record.h"
#include "pic_lines.h"
#include "test_run.h"

namespace {

// Shared by every call, so each condition_lines call overwrites the previous record that
// g_statement points into.
char g_lines[4][kLineBufferSize];

// The lines pass 9 writes for a condition record of block `block` whose
// KindLine letters are `kinds` and whose tokens are the blank-separated
// `tokens`; the record is built by the writers of forms/. A message set
// instead is the one line.
std::vector<std::string> condition_lines(int block, const char* kinds, const char* tokens) {
    snprintf(g_lines[0], sizeof g_lines[0], "0 12\n");
    snprintf(put_block_number(g_lines[1], block), kLineBufferSize - 4, "%s\n", kinds);
    size_t n = strlen(kinds);
    // The third line holds one class letter per kind letter in the same position, so it is exactly
    // as long as kinds.
    for (size_t i = 0; i < n; i++) g_lines[2][i] = class_letter(kinds[i]);
    g_lines[2][n] = '\n';
    g_lines[2][n + 1] = 0;
    std::string text;
    int count = 0;
    // Splits on single spaces: "if ( == #0000 ) {" yields six tab-joined tokens and count 6. At
    // the end of the string the loop stops without stepping past the terminator.
    for (const char* p = tokens; *p;) {
        const char* end = strchr(p, ' ');
        if (!end) end = p + strlen(p);
        text.append(count ? "\t" : "").append(p, end);
        count++;
        p = *end ? end + 1 : end;
    }
    make_text_line(g_lines[3], count, text.c_str());
    g_statement = Statement{g_lines[0], g_lines[1], g_lines[2], g_lines[3]};
    clear_record_diagnostics();
    int result = translate_statement();
    // A failed record yields only its message, trailing line feed kept, which is why the message
    // constants end in one. Diagnostics are cleared again so they cannot leak into the next case.
    if (record_failed()) {
        std::string error = record_error();
        clear_record_diagnostics();
        return {error};
    }
    std::vector<std::string> out;
    // translate_statement returns how many lines it wrote to g_line_buffer; each loses its line
    // feed so the joined form reads as one line.
    for (int i = 0; i < result; i++) {
        std::string line = g_line_buffer[i];
        if (!line.empty() && line.back() == '\n') line.pop_back();
        out.push_back(line);
    }
    return out;
}

// The same lines joined by "; ".
std::string condition(int block, const char* kinds, const char* tokens) {
    std::string out;
    for (const std::string& line : condition_lines(block, kinds, tokens)) out += (out.empty() ? "" : "; ") + line;
    return out;
}

struct Case {
    int block;
    const char* kinds;
    const char* tokens;
    const char* lines;  // or the message
};

class Conditions : public ::testing::Test {
protected:
    void SetUp() override {
        // The expected lines test %0003.2 for Z and %0003.0 for C, which matches the first three
        // fields given here.
        test_run().status_bits = StatusBits{3, 2, 0, 5, kNoStatusBit};
        codegen_reset(test_run());
    }
    void check(const Case* cases, size_t count) {
        for (size_t i = 0; i < count; i++) {
            const Case& c = cases[i];
            // Expected texts starting with ':' are messages, converted by cp932 to the form
            // record_error returns.
            std::string want = c.lines[0] == ':' ? cp932(c.lines) : c.lines;
            EXPECT_EQ(condition(c.block, c.kinds, c.tokens), want) << c.tokens;
        }
    }
};

const char* const kMacro = ":この行のマクロ文は展開できません\n";
const char* const kUndefined = ":未定義の変数名があるか、組込関数の書式が不正\n";
const char* const kSameAddress = ":同じアドレス同士の比較です\n";

}  // namespace

TEST_F(Conditions, FlagTests) {
    // A condition with no left operand tests the flags left by the previous statement: == and !=
    // against #0000 test Z, >= and < against #0000 test C, and > and <= against #00FF test C. In
    // if and while the skip passes over the goto when the condition holds; a do-loop end inverts
    // the skip so the goto repeats the loop when it holds.
    const Case cases[] = {
        {1, "I(eY){", "if ( == #0000 ) {", "btfss %0003.2; goto _001_iN"},
        {1, "I(nY){", "if ( != #0000 ) {", "btfsc %0003.2; goto _001_iN"},
        {2, "W(lY){", "while ( >= #0000 ) {", "btfss %0003.0; goto _002_wN"},
        {2, "W(<Y){", "while ( < #0000 ) {", "btfsc %0003.0; goto _002_wN"},
        {3, "I(>Y){", "if ( > #00FF ) {", "btfss %0003.0; goto _003_iN"},
        {3, "I(gY){", "if ( <= #00FF ) {", "btfsc %0003.0; goto _003_iN"},
        {4, "}W(eY)", "} while ( == #0000 )", "btfsc %0003.2; goto _004_dN"},
        {4, "}W(nY)", "} while ( != #0000 )", "btfss %0003.2; goto _004_dN"},
        {4, "}W(lY)", "} while ( >= #0000 )", "btfsc %0003.0; goto _004_dN"},
        {4, "}W(<Y)", "} while ( < #0000 )", "btfss %0003.0; goto _004_dN"},
        {4, "}W(>Y)", "} while ( > #00FF )", "btfsc %0003.0; goto _004_dN"},
        {4, "}W(gY)", "} while ( <= #00FF )", "btfss %0003.0; goto _004_dN"},
        // Only the six combinations of letter and literal.
        {1, "I(>Y){", "if ( > #0000 ) {", kMacro},
        {1, "I(eY){", "if ( == #00FF ) {", kMacro},
        {1, "I(<Y){", "if ( < #00FF ) {", kMacro},
        {1, "I(e0){", "if ( == %0020 ) {", kMacro},
        {1, "I(ef){", "if ( == foo ) {", kUndefined},
    };
    check(cases, std::size(cases));
}

TEST_F(Conditions, FlagTestWarnsOnInvalidFlag) {
    // note_flags("_C_") after reset_flags marks only C as known, so a Z test warns and a C test
    // stays silent.
    reset_flags();
    note_flags("_C_");
    condition(1, "I(eY){", "if ( == #0000 ) {");
    EXPECT_EQ(record_warning(), cp932(":(警告)直前の式では Z フラグは無変化／不定です\n"));
    condition(1, "I(lY){", "if ( >= #0000 ) {");
    EXPECT_EQ(record_warning(), "");
    reset_flags();
    note_flags("Z__");
    EXPECT_EQ(condition(1, "}W(gY)", "} while ( <= #00FF )"), "btfss %0003.0; goto _001_dN");
    EXPECT_EQ(record_warning(), cp932(":(警告)直前の式では C フラグは無変化／不定です\n"));
    // A condition leaves the flag state as it was.
    condition(1, "I(0e1){", "if ( %0020 == %0021 ) {");
    EXPECT_TRUE(g_flag_state.z_valid);
    EXPECT_FALSE(g_flag_state.c_valid);
}

TEST_F(Conditions, StepAndTest) {
    // decfsz/incfsz skips the goto when the stepped register reaches zero. So it serves only ==
    // #0000 in if and while, where zero means entering the body, and != #0000 at a do-loop end,
    // where nonzero means repeating. Other literals or letters are refused.
    const Case cases[] = {
        {1, "I(d0eY){", "if ( -- %0020 == #0000 ) {", "decfsz %0020 #1; goto _001_iN"},
        {1, "I(i0eY){", "if ( ++ %0020 == #0000 ) {", "incfsz %0020 #1; goto _001_iN"},
        {2, "W(d0eY){", "while ( -- %0021 == #0000 ) {", "decfsz %0021 #1; goto _002_wN"},
        {2, "W(i0eY){", "while ( ++ %0021 == #0000 ) {", "incfsz %0021 #1; goto _002_wN"},
        {3, "}W(d0nY)", "} while ( -- %0022 != #0000 )", "decfsz %0022 #1; goto _003_dN"},
        {3, "}W(i0nY)", "} while ( ++ %0022 != #0000 )", "incfsz %0022 #1; goto _003_dN"},
        {1, "I(d0eY){", "if ( -- %0020 == #0001 ) {", kMacro},
        {1, "I(d0nY){", "if ( -- %0020 != #0000 ) {", kMacro},
        {3, "}W(d0eY)", "} while ( -- %0022 == #0000 )", kMacro},
    };
    check(cases, std::size(cases));
}

TEST_F(Conditions, RefusedPairs) {
    // Comparing an operand with itself has its own message. Also refused: an 8-bit side or W
    // against a 16-bit one, two literals, W with W, a bit against a literal other than 0 or 1, and
    // bits under an ordering letter.
    const Case cases[] = {
        {1, "I(0e0){", "if ( %0020 == %0020 ) {", kSameAddress},
        {1, "}W(5<5)", "} while ( %00000040 < %00000040 )", kSameAddress},
        {1, "I(0e5){", "if ( %0020 == %00000040 ) {", kMacro},
        {1, "I(we5){", "if ( w == %00000040 ) {", kMacro},
        {1, "I(YeY){", "if ( #0001 == #0001 ) {", kMacro},
        {1, "I(5eX){", "if ( %00000040 == #00010000 ) {", kMacro},
        {1, "I(wew){", "if ( w == w ) {", kMacro},
        {1, "I(0ef){", "if ( %0020 == foo ) {", kUndefined},
        {1, "I(BeY){", "if ( %0030.3 == #0002 ) {", kMacro},
        {1, "I(B<Y){", "if ( %0030.3 < #0001 ) {", kMacro},
        {1, "I(B>B){", "if ( %0030.3 > %0031.0 ) {", kMacro},
        // Seven tokens that are no condition.
        {1, "0=1+2+3", "%0020 = %0021 + %0022 + %0023", kMacro},
    };
    check(cases, std::size(cases));
}

namespace {

// One side of a comparison: its kind letter and where its value lives.
struct Side {
    char kind;
    unsigned address;  // a register's (a 16-bit one's low byte), a bit's word; 0 for W and literals
    int bit;
};

const Side kRegister0{'0', 0x20, 0}, kRegister1{'1', 0x21, 0}, kW{'w', 0, 0}, kLiteral{'Y', 0, 0};
// Addresses are apart so no tested pair overlaps: kWide5 takes 0x40–0x41 and kWide6 takes
// 0x42–0x43.
const Side kWide5{'5', 0x40, 0}, kWide6{'6', 0x42, 0}, kBit1{'B', 0x30, 3}, kBit2{'B', 0x31, 0};

struct Frame {
    const char* open;
    const char* close;
    const char* word;
    // If and while jump to their label when the condition is false, to leave the block; a do-loop
    // end jumps back when it is true.
    bool jump_when_true;
    const char* label;  // of block 4
};

const Frame kFrameRows[] = {{"I(", "){", "if", false, "_004_iN"},
                            {"W(", "){", "while", false, "_004_wN"},
                            {"}W(", ")", "} while", true, "_004_dN"}};

struct Letter {
    char letter;
    const char* token;
    // holds gives the comparison's truth on plain unsigned values, the reference the produced
    // lines must agree with; 'l' is >= and 'g' is <=.
    bool (*holds)(unsigned x, unsigned y);
};

const Letter kLetters[] = {
    {'e', "==", [](unsigned x, unsigned y) { return x == y; }},
    {'n', "!=", [](unsigned x, unsigned y) { return x != y; }},
    {'<', "<", [](unsigned x, unsigned y) { return x < y; }},
    {'>', ">", [](unsigned x, unsigned y) { return x > y; }},
    {'l', ">=", [](unsigned x, unsigned y) { return x >= y; }},
    {'g', "<=", [](unsigned x, unsigned y) { return x <= y; }},
};

// The token of a side holding value, and the machine set to hold it.
std::string place(const Side& side, unsigned value, PicMachine& m) {
    char text[16];
    switch (side.kind) {
    case 'w': m.w = static_cast<unsigned char>(value); return "w";
    // A literal changes no machine state; its value lives only in the token, for example 0xFF
    // becomes "#00FF".
    case 'Y': snprintf(text, sizeof text, "#%04X", value); return text;
    case 'B':
        // The shift puts a value of 1 into just the tested bit and clears the byte for 0: kBit1
        // with 1 stores 0x08 at 0x30.
        m.reg[side.address] = static_cast<unsigned char>(value << side.bit);
        snprintf(text, sizeof text, "%%%04X.%d", side.address, side.bit);
        return text;
    case '5':
    case '6':
        // Low byte first: 0x1234 at kWide5 stores 0x34 at 0x40 and 0x12 at 0x41, and the
        // eight-digit token marks a 16-bit operand.
        m.reg[side.address] = static_cast<unsigned char>(value);
        m.reg[side.address + 1] = static_cast<unsigned char>(value >> 8);
        snprintf(text, sizeof text, "%%%08X", side.address);
        return text;
    default:
        m.reg[side.address] = static_cast<unsigned char>(value);
        snprintf(text, sizeof text, "%%%04X", side.address);
        return text;
    }
}

// Whether a condition's lines jump to the block label exactly when they
// should (if and while when false, a do-loop end when true), for every pair
// of values.
void expect_jumps(const Side& left, const Side& right, const char* letters, const std::vector<unsigned>& values) {
    for (const Frame& frame : kFrameRows)
        for (const Letter& letter : kLetters) {
            if (!strchr(letters, letter.letter)) continue;
            // For example "I(" + '0' + 'e' + '1' + "){" gives "I(0e1){", matching the tokens built
            // below.
            std::string kinds = std::string(frame.open) + left.kind + letter.letter + right.kind + frame.close;
            for (unsigned x : values)
                for (unsigned y : values) {
                    PicMachine m;
                    std::string tokens = std::string(frame.word) + " ( " + place(left, x, m) + " " + letter.token +
                                         " " + place(right, y, m) + (frame.jump_when_true ? " )" : " ) {");
                    std::vector<std::string> lines = condition_lines(4, kinds.c_str(), tokens.c_str());
                    PicExit exit = run_pic_lines(m, lines);
                    // Example: an if with '<' at x=5, y=1 does not hold and jump_when_true is
                    // false, so the lines must jump to _004_iN.
                    bool jump = letter.holds(x, y) == frame.jump_when_true;
                    EXPECT_EQ(exit, jump ? PicExit::kJumped : PicExit::kFellThrough)
                        << tokens << " -> " << ::testing::PrintToString(lines);
                    if (jump) {
                        EXPECT_EQ(m.jumped_to, frame.label) << tokens;
                    }
                }
        }
}

}  // namespace

TEST_F(Conditions, EightBitComparisonsJumpByTheirTruth) {
    const std::vector<unsigned> values = {0, 1, 5, 0x7F, 0x80, 0xFE, 0xFF};
    const Side pairs[][2] = {{kRegister0, kRegister1}, {kRegister0, kW}, {kW, kRegister0}, {kRegister0, kLiteral},
                             {kLiteral, kRegister0},   {kLiteral, kW},   {kW, kLiteral}};
    for (const auto& pair : pairs) expect_jumps(pair[0], pair[1], "en<>lg", values);
}

TEST_F(Conditions, SixteenBitComparisonsJumpByTheirTruth) {
    // 0x1234/0x12FF share a high byte, while 0x12FF/0x1300 and 0xFF/0x100 differ across a carry,
    // so both the high-byte and the low-byte tests decide some pairs.
    const std::vector<unsigned> values = {0, 1, 0xFF, 0x100, 0x1234, 0x12FF, 0x1300, 0xFFFF};
    const Side pairs[][2] = {{kWide5, kWide6}, {kWide5, kLiteral}, {kLiteral, kWide5}};
    for (const auto& pair : pairs) expect_jumps(pair[0], pair[1], "en<>lg", values);
}

TEST_F(Conditions, BitComparisonsJumpByTheirTruth) {
    expect_jumps(kBit1, kLiteral, "en", {0, 1});
    expect_jumps(kLiteral, kBit1, "en", {0, 1});
    expect_jumps(kBit1, kBit2, "en", {0, 1});
}

// The shortest lines for each kind of pair: a prologue of one or two lines,
// a test of two or four, and eight lines for 16 bits.
TEST_F(Conditions, LinesPerPair) {
    EXPECT_EQ(condition(5, "I(0e1){", "if ( %0020 == %0021 ) {"),
              "movf %0021 #0; subwf %0020 #0; btfss %0003.2; goto _005_iN");
    EXPECT_EQ(condition(5, "I(0nw){", "if ( %0020 != w ) {"), "subwf %0020 #0; btfsc %0003.2; goto _005_iN");
    EXPECT_EQ(condition_lines(9, "I(5e6){", "if ( %00000040 == %00000042 ) {").size(), 8u);
    // A bit against #0000 needs no prologue: btfsc skips the goto when the bit is clear, that is,
    // when the condition holds.
    EXPECT_EQ(condition(1, "I(BeY){", "if ( %0030.3 == #0000 ) {"), "btfsc %0030.3; goto _001_iN");
}

// Conditions of if, while and do-loop end records: the test of one simple
// condition and one conditional jump to the block's label. An if and a while
// jump (to _NNN_iN, _NNN_wN) when the condition is false, a do-loop end (to
// _NNN_dN) when it is true. Comparisons are unsigned; they subtract so that
// the STATUS flags Z (equal) and C (no borrow) decide the test.
//
// Every shape is one row of a table, written in the notation of condition.h.
#include <cstring>
#include <iterator>

#include "codegen/codegen.h"
#include "codegen/condition.h"
#include "base/diag.h"
#include "forms/label.h"
#include "forms/letters.h"
#include "forms/record.h"

namespace {

// --- The three record kinds ---

struct ConditionFrame {
    const char* open;     // the ClassLine and KindLine begin with it
    const char* close;    // and end with it
    const char* suffix;   // of the jump target
    bool jump_when_true;  // the do-loop end jumps back while the test holds
    int shift;            // its operands stand one slot later ("}" "while")
};

const ConditionFrame kFrames[] = {
    {"I(", "){", kSuffixIfFalse, false, 0},
    {"W(", "){", kSuffixWhileFalse, false, 0},
    {"}W(", ")", kSuffixDoAgain, true, 1},
};

// --- Flag test: ( comparison literal ), the flags of the statement before ---

struct FlagTestRow {
    char letter;
    const char* literal;
    void (*check)();       // warns when the flag read is not valid
    const char* if_while;  // jump when false
    const char* do_end;    // jump when true
};

const FlagTestRow kFlagTests[] = {
    {'e', "#0000", check_z_flag, "btfss Z; goto L", "btfsc Z; goto L"},
    {'n', "#0000", check_z_flag, "btfsc Z; goto L", "btfss Z; goto L"},
    {'l', "#0000", check_c_flag, "btfss C; goto L", "btfsc C; goto L"},
    {'<', "#0000", check_c_flag, "btfsc C; goto L", "btfss C; goto L"},
    {'>', "#00FF", check_c_flag, "btfss C; goto L", "btfsc C; goto L"},
    {'g', "#00FF", check_c_flag, "btfsc C; goto L", "btfss C; goto L"},
};

// --- Step and test: ( step register comparison #0000 ) ---

struct StepTestRow {
    const char* kinds;  // the KindLine letters after the BlockNumber
    const char* lines;
};

const StepTestRow kStepTests[] = {
    {"I(d0eY){", "decfsz R #1; goto L"},
    {"I(i0eY){", "incfsz R #1; goto L"},
    {"W(d0eY){", "decfsz R #1; goto L"},
    {"W(i0eY){", "incfsz R #1; goto L"},
    {"}W(d0nY)", "decfsz R #1; goto L"},
    {"}W(i0nY)", "incfsz R #1; goto L"},
};

// --- Comparison of two operands: the operand pair decides the handling ---

enum PairHandling { kEightBit, kSixteenBit, kBitLiteral, kBitBit, kSameAddress };

struct PairRow {
    const char* pair;  // left class, '?', right class
    PairHandling handling;
};

const PairRow kPairs[] = {
    {"0?1", kEightBit},   {"0?w", kEightBit},   {"w?0", kEightBit},   {"0?Y", kEightBit},
    {"Y?0", kEightBit},   {"Y?w", kEightBit},   {"w?Y", kEightBit},
    {"5?6", kSixteenBit}, {"5?Y", kSixteenBit}, {"Y?5", kSixteenBit},
    {"B?Y", kBitLiteral}, {"Y?B", kBitLiteral}, {"B?B", kBitBit},
    {"0?0", kSameAddress}, {"5?5", kSameAddress},
};

// 8-bit prologue: leaves X - Z in W, Z set when X equals Z, C set when X is
// at least Z. The tail tests the letter, or its mirror when the prologue
// subtracts in the opposite order.
struct PrologueRow {
    const char* pair;
    const char* letters;  // the comparison letters it serves ("all": every one)
    const char* lines;
    bool mirror;
};

const PrologueRow kEightBitPrologues[] = {
    {"0?1", "en<l", "movf B #0; subwf A #0", false},  // A - B
    {"0?1", ">g", "movf A #0; subwf B #0", true},     // B - A
    {"0?Y", "en<l", "movlw B; subwf A #0", false},    // A - B
    {"0?Y", ">g", "movf A #0; sublw B", true},        // B - A
    {"Y?0", "en>g", "movlw A; subwf B #0", true},     // B - A
    {"Y?0", "<l", "movf B #0; sublw A", false},       // A - B
    {"0?w", "all", "subwf A #0", false},              // A - W
    {"w?0", "all", "subwf B #0", true},               // B - W
    {"Y?w", "all", "sublw A", false},                 // A - W
    {"w?Y", "all", "sublw B", true},                  // B - W
};

struct TailRow {
    char letter;
    const char* if_while;  // jump when false
    const char* do_end;    // jump when true
};

const TailRow kEightBitTails[] = {
    {'e', "btfss Z; goto L", "btfsc Z; goto L"},
    {'n', "btfsc Z; goto L", "btfss Z; goto L"},
    {'<', "btfsc C; goto L", "btfss C; goto L"},
    {'l', "btfss C; goto L", "btfsc C; goto L"},
    {'>', "btfss C; goto L; btfsc Z; goto L", "btfss C; goto +3; btfss Z; goto L"},
    {'g', "btfsc Z; goto +3; btfsc C; goto L", "btfsc Z; goto L; btfss C; goto L"},
};

// 16-bit: the high bytes first (H), the low bytes (Lo) only when those are
// equal. Both compute left minus right of the arrangement.
struct WidePrologueRow {
    const char* pair;
    const char* high;  // H
    const char* low;   // Lo
    bool mirror;
};

const WidePrologueRow kSixteenBitPrologues[] = {
    {"5?6", "movf hi(B) #0; subwf hi(A) #0", "movf lo(B) #0; subwf lo(A) #0", false},
    {"5?Y", "movlw hi(B); subwf hi(A) #0", "movlw lo(B); subwf lo(A) #0", false},
    {"Y?5", "movlw hi(A); subwf hi(B) #0", "movlw lo(A); subwf lo(B) #0", true},
};

const TailRow kSixteenBitTails[] = {
    {'e', "H; btfss Z; goto L; Lo; btfss Z; goto L",
          "H; btfss Z; goto +5; Lo; btfsc Z; goto L"},
    {'n', "H; btfss Z; goto +5; Lo; btfsc Z; goto L",
          "H; btfss Z; goto L; Lo; btfss Z; goto L"},
    {'<', "H; btfss C; goto +7; btfss Z; goto L; Lo; btfsc C; goto L",
          "H; btfss C; goto L; btfss Z; goto +5; Lo; btfss C; goto L"},
    {'>', "H; btfss C; goto L; btfss Z; goto +7; Lo; btfss C; goto L; btfsc Z; goto L",
          "H; btfss C; goto +9; btfss Z; goto L; Lo; btfss C; goto +3; btfss Z; goto L"},
    {'l', "H; btfss C; goto L; btfss Z; goto +5; Lo; btfss C; goto L",
          "H; btfss C; goto +7; btfss Z; goto L; Lo; btfsc C; goto L"},
    {'g', "H; btfss C; goto +9; btfss Z; goto L; Lo; btfss C; goto +3; btfss Z; goto L",
          "H; btfss C; goto L; btfss Z; goto +7; Lo; btfss C; goto L; btfsc Z; goto L"},
};

// A bit against the literal 0 or 1 (the bit on either side).
struct BitTestRow {
    char letter;
    const char* literal;
    const char* if_while;
    const char* do_end;
};

const BitTestRow kBitTests[] = {
    {'e', "#0000", "btfsc bit; goto L", "btfss bit; goto L"},
    {'e', "#0001", "btfss bit; goto L", "btfsc bit; goto L"},
    {'n', "#0000", "btfss bit; goto L", "btfsc bit; goto L"},
    {'n', "#0001", "btfsc bit; goto L", "btfss bit; goto L"},
};

// Two bits, A the left and B the right one.
const TailRow kBitPairTests[] = {
    {'e', "btfsc A; goto +4; btfsc B; goto L; goto +3; btfss B; goto L",
          "btfsc A; goto +4; btfss B; goto L; goto +3; btfsc B; goto L"},
    {'n', "btfsc A; goto +4; btfss B; goto L; goto +3; btfsc B; goto L",
          "btfsc A; goto +4; btfsc B; goto L; goto +3; btfss B; goto L"},
};

// --- The record being translated ---

struct Condition {
    const ConditionFrame* frame;
    const char* kinds;  // the KindLine letters after the BlockNumber
    char shape[32];     // the comparison ShapeCode
    char pair[4];       // the operand pair of a comparison, as "0?1"
    char letter;        // the comparison letter
    TemplateOperands ops;
};

// The frame whose ClassLine opening matches, or nullptr.
const ConditionFrame* find_frame(const char* class_line) {
    for (const ConditionFrame& f : kFrames)
        if (strncmp(class_line, f.open, strlen(f.open)) == 0) return &f;
    return nullptr;
}

bool setup_condition(Condition& c) {
    memset(&c, 0, sizeof c);
    c.frame = find_frame(g_statement.class_line);
    int block = 0;
    c.kinds = read_block_number(g_statement.kind_line, block);
    if (!c.frame || !c.kinds || block < 0 || block > 999) return false;
    *put_block_label(c.ops.label, block, c.frame->suffix) = 0;
    c.ops.a = c.ops.b = c.ops.r = c.ops.bit = -1;
    return true;
}

const char* pick(const Condition& c, const char* if_while, const char* do_end) {
    return c.frame->jump_when_true ? do_end : if_while;
}

// --- The forms ---

int flag_test(Condition& c) {
    static const char* const kShapes[] = {"I(?D){", "W(?D){", "}W(?D)"};
    bool known = false;
    for (const char* s : kShapes) known = known || strcmp(g_statement.class_line, s) == 0;
    size_t at = strlen(c.frame->open);  // the comparison letter
    if (!known || strlen(c.kinds) <= at + 1 || c.kinds[at + 1] != kKindLiteral) return unrecognised_statement();
    const char* literal = g_word[3 + c.frame->shift];
    for (const FlagTestRow& row : kFlagTests) {
        if (row.letter != c.kinds[at] || strcmp(row.literal, literal) != 0) continue;
        row.check();
        return emit_template(pick(c, row.if_while, row.do_end), c.ops);
    }
    return unrecognised_statement();
}

int step_test(Condition& c) {
    for (const StepTestRow& row : kStepTests) {
        if (strcmp(c.kinds, row.kinds) != 0) continue;
        if (strcmp(g_word[5 + c.frame->shift], "#0000") != 0) break;
        c.ops.r = 3 + c.frame->shift;
        return emit_template(row.lines, c.ops);
    }
    return unrecognised_statement();
}

bool serves(const char* letters, char letter) {
    return strcmp(letters, "all") == 0 || strchr(letters, letter) != nullptr;
}

const TailRow* find_tail(const TailRow* rows, size_t count, char letter) {
    for (size_t i = 0; i < count; i++)
        if (rows[i].letter == letter) return &rows[i];
    return nullptr;
}

int eight_bit(Condition& c) {
    for (const PrologueRow& row : kEightBitPrologues) {
        if (strcmp(row.pair, c.pair) != 0 || !serves(row.letters, c.letter)) continue;
        char t = row.mirror ? mirror_comparison(c.letter) : c.letter;
        const TailRow* tail = find_tail(kEightBitTails, std::size(kEightBitTails), t);
        if (!tail) break;
        emit_template(row.lines, c.ops);
        return emit_template(pick(c, tail->if_while, tail->do_end), c.ops);
    }
    return unrecognised_statement();
}

int sixteen_bit(Condition& c) {
    for (const WidePrologueRow& row : kSixteenBitPrologues) {
        if (strcmp(row.pair, c.pair) != 0) continue;
        char t = row.mirror ? mirror_comparison(c.letter) : c.letter;
        const TailRow* tail = find_tail(kSixteenBitTails, std::size(kSixteenBitTails), t);
        if (!tail) break;
        c.ops.high_prologue = row.high;
        c.ops.low_prologue = row.low;
        return emit_template(pick(c, tail->if_while, tail->do_end), c.ops);
    }
    return unrecognised_statement();
}

int bit_literal(Condition& c) {
    bool bit_left = c.pair[0] == kKindBit;
    c.ops.bit = bit_left ? c.ops.a : c.ops.b;
    const char* literal = g_word[bit_left ? c.ops.b : c.ops.a];
    for (const BitTestRow& row : kBitTests)
        if (row.letter == c.letter && strcmp(row.literal, literal) == 0)
            return emit_template(pick(c, row.if_while, row.do_end), c.ops);
    return unrecognised_statement();
}

int bit_pair(Condition& c) {
    const TailRow* row = find_tail(kBitPairTests, std::size(kBitPairTests), c.letter);
    if (!row) return unrecognised_statement();
    return emit_template(pick(c, row->if_while, row->do_end), c.ops);
}

int same_address(Condition&) {
    set_error(kError, ":同じアドレス同士の比較です\n");
    return kPassOn;
}

int (*const kHandlers[])(Condition&) = {eight_bit, sixteen_bit, bit_literal, bit_pair, same_address};

int comparison(Condition& c) {
    static const char* const kShapes[] = {"I(D?D){", "W(D?D){", "}W(D?D)"};
    bool known = false;
    for (const char* s : kShapes) known = known || strcmp(g_statement.class_line, s) == 0;
    size_t open = strlen(c.frame->open);
    size_t close = strlen(c.frame->close);
    if (!known || strlen(c.kinds) != open + 3 + close || strlen(c.kinds) >= sizeof c.shape)
        return unrecognised_statement();
    // The ShapeCode: the KindLine letters with the comparison letter as '?'.
    strcpy(c.shape, c.kinds);
    c.letter = c.shape[open + 1];
    c.shape[open + 1] = '?';
    if (strncmp(c.shape, c.frame->open, open) != 0 || strcmp(c.shape + open + 3, c.frame->close) != 0)
        return unrecognised_statement();
    memcpy(c.pair, c.shape + open, 3);
    c.ops.a = 2 + c.frame->shift;
    c.ops.b = 4 + c.frame->shift;
    c.ops.a_kind = c.pair[0];
    c.ops.b_kind = c.pair[2];
    for (const PairRow& row : kPairs)
        if (strcmp(row.pair, c.pair) == 0) return kHandlers[row.handling](c);
    return unrecognised_statement();
}

}  // namespace

int generate_condition(int tokens) {
    Condition c;
    if (!setup_condition(c)) return unrecognised_statement();
    if (tokens == 6) return flag_test(c);
    if (tokens == 7) return comparison(c);
    if (tokens == 8) return step_test(c);
    return unrecognised_statement();
}

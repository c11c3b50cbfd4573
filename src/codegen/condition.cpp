// Conditions of if, while and do-loop end records: the test of one simple
// condition and one conditional jump to the block's label. An if and a while
// jump (to _NNN_iN, _NNN_wN) when the condition is false, a do-loop end (to
// _NNN_dN) when it is true. Comparisons are unsigned; they subtract so that
// the STATUS flags Z (equal) and C (no borrow) decide the test.
//
// Every shape is one row of a table, written in the template notation of
// shape_template.h: r0, k, i5, b1 ... name the operands by their kind letters,
// L is the block's label.
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "base/diag.h"
#include "codegen/codegen.h"
#include "codegen/shape_template.h"
#include "forms/label.h"
#include "forms/letters.h"
#include "forms/record.h"
#include "forms/record_kind.h"

namespace {

// --- The three record kinds ---

struct ConditionFrame {
    RecordKind kind;
    const char* open;     // the ClassLine and KindLine begin with it
    const char* close;    // and end with it
    const char* suffix;   // of the jump target
    bool jump_when_true;  // the do-loop end jumps back while the test holds
    int shift;            // its operands stand one slot later ("}" "while")
};

const ConditionFrame kFrames[] = {
    {RecordKind::kIf, "I(", "){", kSuffixIfFalse, false, 0},
    {RecordKind::kWhile, "W(", "){", kSuffixWhileFalse, false, 0},
    {RecordKind::kDoEnd, "}W(", ")", kSuffixDoAgain, true, 1},
};

// --- Flag test: ( comparison literal ), the flags of the statement before ---

struct FlagTestRow {
    char letter;
    const char* literal;
    void (*check)();    // warns when the flag read is not valid
    Template if_while;  // jump when false
    Template do_end;    // jump when true
};

const FlagTestRow kFlagTests[] = {
    {'e', "#0000", check_z_flag, "btfss S.Z / goto L", "btfsc S.Z / goto L"},
    {'n', "#0000", check_z_flag, "btfsc S.Z / goto L", "btfss S.Z / goto L"},
    {'l', "#0000", check_c_flag, "btfss S.C / goto L", "btfsc S.C / goto L"},
    {'<', "#0000", check_c_flag, "btfsc S.C / goto L", "btfss S.C / goto L"},
    {'>', "#00FF", check_c_flag, "btfss S.C / goto L", "btfsc S.C / goto L"},
    {'g', "#00FF", check_c_flag, "btfsc S.C / goto L", "btfss S.C / goto L"},
};

// --- Step and test: ( step register comparison #0000 ), the register r0 ---

struct StepTestRow {
    const char* kinds;  // the KindLine letters after the BlockNumber
    Template lines;
};

const StepTestRow kStepTests[] = {
    {"I(d0eY){", "decfsz r0 #1 / goto L"}, {"I(i0eY){", "incfsz r0 #1 / goto L"}, {"W(d0eY){", "decfsz r0 #1 / goto L"},
    {"W(i0eY){", "incfsz r0 #1 / goto L"}, {"}W(d0nY)", "decfsz r0 #1 / goto L"}, {"}W(i0nY)", "incfsz r0 #1 / goto L"},
};

// --- Comparison of two operands: the operand pair decides the handling ---

// 8-bit prologue: leaves X - Z in W, Z set when X equals Z, C set when X is
// at least Z. The tail tests the letter, or its mirror when the prologue
// subtracts in the opposite order.
struct PrologueRow {
    const char* pair;
    const char* letters;  // the comparison letters it serves ("all": every one)
    Template lines;
    bool mirror;
};

const PrologueRow kEightBitPrologues[] = {
    {"0?1", "en<l", "movf r1 #0 / subwf r0 #0", false},  // left - right
    {"0?1", ">g", "movf r0 #0 / subwf r1 #0", true},     // right - left
    {"0?Y", "en<l", "movlw k / subwf r0 #0", false},     // left - right
    {"0?Y", ">g", "movf r0 #0 / sublw k", true},         // right - left
    {"Y?0", "en>g", "movlw k / subwf r0 #0", true},      // right - left
    {"Y?0", "<l", "movf r0 #0 / sublw k", false},        // left - right
    {"0?w", "all", "subwf r0 #0", false},                // left - W
    {"w?0", "all", "subwf r0 #0", true},                 // right - W
    {"Y?w", "all", "sublw k", false},                    // left - W
    {"w?Y", "all", "sublw k", true},                     // right - W
};

struct TailRow {
    char letter;
    Template if_while;  // jump when false
    Template do_end;    // jump when true
};

const TailRow kEightBitTails[] = {
    {'e', "btfss S.Z / goto L", "btfsc S.Z / goto L"},
    {'n', "btfsc S.Z / goto L", "btfss S.Z / goto L"},
    {'<', "btfsc S.C / goto L", "btfss S.C / goto L"},
    {'l', "btfss S.C / goto L", "btfsc S.C / goto L"},
    {'>', "btfss S.C / goto L / btfsc S.Z / goto L", "btfss S.C / goto >end / btfss S.Z / goto L"},
    {'g', "btfsc S.Z / goto >end / btfsc S.C / goto L", "btfsc S.Z / goto L / btfss S.C / goto L"},
};

// 16-bit: the high bytes are compared and tested first, the low bytes only
// when the high ones are equal. Both compare left minus right of the
// arrangement; the four templates are written as one, so that a test of the
// high bytes jumps past the low part to their end.
struct WidePair {
    Template high;
    Template low;
};

struct WidePrologueRow {
    const char* pair;
    WidePair compare;
    bool mirror;
};

const WidePrologueRow kSixteenBitPrologues[] = {
    {"5?6", {"movf i6.hi #0 / subwf i5.hi #0", "movf i6.lo #0 / subwf i5.lo #0"}, false},
    {"5?Y", {"movlw hi(k) / subwf i5.hi #0", "movlw lo(k) / subwf i5.lo #0"}, false},
    {"Y?5", {"movlw hi(k) / subwf i5.hi #0", "movlw lo(k) / subwf i5.lo #0"}, true},
};

struct WideTailRow {
    char letter;
    WidePair if_while;  // jump when false
    WidePair do_end;    // jump when true
};

const WideTailRow kSixteenBitTails[] = {
    {'e', {"btfss S.Z / goto L", "btfss S.Z / goto L"}, {"btfss S.Z / goto >end", "btfsc S.Z / goto L"}},
    {'n', {"btfss S.Z / goto >end", "btfsc S.Z / goto L"}, {"btfss S.Z / goto L", "btfss S.Z / goto L"}},
    {'<',
     {"btfss S.C / goto >end / btfss S.Z / goto L", "btfsc S.C / goto L"},
     {"btfss S.C / goto L / btfss S.Z / goto >end", "btfss S.C / goto L"}},
    {'>',
     {"btfss S.C / goto L / btfss S.Z / goto >end", "btfss S.C / goto L / btfsc S.Z / goto L"},
     {"btfss S.C / goto >end / btfss S.Z / goto L", "btfss S.C / goto >end / btfss S.Z / goto L"}},
    {'l',
     {"btfss S.C / goto L / btfss S.Z / goto >end", "btfss S.C / goto L"},
     {"btfss S.C / goto >end / btfss S.Z / goto L", "btfsc S.C / goto L"}},
    {'g',
     {"btfss S.C / goto >end / btfss S.Z / goto L", "btfss S.C / goto >end / btfss S.Z / goto L"},
     {"btfss S.C / goto L / btfss S.Z / goto >end", "btfss S.C / goto L / btfsc S.Z / goto L"}},
};

// A bit (b1) against the literal 0 or 1, the bit on either side.
struct BitTestRow {
    char letter;
    const char* literal;
    Template if_while;
    Template do_end;
};

const BitTestRow kBitTests[] = {
    {'e', "#0000", "btfsc b1 / goto L", "btfss b1 / goto L"},
    {'e', "#0001", "btfss b1 / goto L", "btfsc b1 / goto L"},
    {'n', "#0000", "btfss b1 / goto L", "btfsc b1 / goto L"},
    {'n', "#0001", "btfsc b1 / goto L", "btfss b1 / goto L"},
};

// Two bits, b1 the left and b2 the right one.
const TailRow kBitPairTests[] = {
    {'e', "btfsc b1 / goto >set / btfsc b2 / goto L / goto >end / set: / btfss b2 / goto L",
     "btfsc b1 / goto >set / btfss b2 / goto L / goto >end / set: / btfsc b2 / goto L"},
    {'n', "btfsc b1 / goto >set / btfss b2 / goto L / goto >end / set: / btfsc b2 / goto L",
     "btfsc b1 / goto >set / btfsc b2 / goto L / goto >end / set: / btfss b2 / goto L"},
};

// --- The record being translated ---

struct Condition {
    const ConditionFrame* frame;
    const char* kinds;  // the KindLine letters after the BlockNumber
    char shape[32];     // the comparison ShapeCode
    char pair[4];       // the operand pair of a comparison, as "0?1"
    char letter;        // the comparison letter
    char label[16];     // the jump target
    ShapeInput in;      // the statement for the templates
};

// The frame of the record's kind whose ClassLine opening matches, or
// nullptr.
const ConditionFrame* find_frame(const char* class_line) {
    RecordKind kind = record_kind(class_line);
    for (const ConditionFrame& f : kFrames)
        if (f.kind == kind && strncmp(class_line, f.open, strlen(f.open)) == 0) return &f;
    return nullptr;
}

bool setup_condition(Condition& c) {
    c = Condition{};
    c.frame = find_frame(g_statement.class_line);
    int block = 0;
    c.kinds = read_block_number(g_statement.kind_line, block);
    if (!c.frame || !c.kinds || block < 0 || block > 999) return false;
    *put_block_label(c.label, block, c.frame->suffix) = 0;
    c.in = ShapeInput{c.kinds, 0, c.label};
    return true;
}

// The ClassLine is the frame's opening, middle and closing.
bool class_line_is(const Condition& c, const char* middle) {
    const char* rest = g_statement.class_line + strlen(c.frame->open);
    size_t n = strlen(middle);
    return strncmp(rest, middle, n) == 0 && strcmp(rest + n, c.frame->close) == 0;
}

// The template for the frame's jump sense, written for the statement.
int write_test(const Condition& c, const Template& if_while, const Template& do_end) {
    return write_template(c.frame->jump_when_true ? do_end : if_while, c.in);
}

// --- The forms ---

int flag_test(Condition& c) {
    size_t at = strlen(c.frame->open);  // the comparison letter
    if (!class_line_is(c, "?D") || strlen(c.kinds) <= at + 1 || c.kinds[at + 1] != kKindLiteral)
        return unrecognised_statement();
    const char* literal = g_word[3 + c.frame->shift];
    for (const FlagTestRow& row : kFlagTests) {
        if (row.letter != c.kinds[at] || strcmp(row.literal, literal) != 0) continue;
        row.check();
        return write_test(c, row.if_while, row.do_end);
    }
    return unrecognised_statement();
}

int step_test(Condition& c) {
    for (const StepTestRow& row : kStepTests) {
        if (strcmp(c.kinds, row.kinds) != 0) continue;
        if (strcmp(g_word[5 + c.frame->shift], "#0000") != 0) break;
        return write_template(row.lines, c.in);
    }
    return unrecognised_statement();
}

bool serves(const char* letters, char letter) {
    return strcmp(letters, "all") == 0 || strchr(letters, letter) != nullptr;
}

template <class Row, size_t N>
const Row* find_letter(const Row (&rows)[N], char letter) {
    for (const Row& row : rows)
        if (row.letter == letter) return &row;
    return nullptr;
}

int eight_bit(Condition& c) {
    for (const PrologueRow& row : kEightBitPrologues) {
        if (strcmp(row.pair, c.pair) != 0 || !serves(row.letters, c.letter)) continue;
        const TailRow* tail = find_letter(kEightBitTails, row.mirror ? mirror_comparison(c.letter) : c.letter);
        if (!tail) break;
        write_template(row.lines, c.in);
        return write_test(c, tail->if_while, tail->do_end);
    }
    return unrecognised_statement();
}

int sixteen_bit(Condition& c) {
    for (const WidePrologueRow& row : kSixteenBitPrologues) {
        if (strcmp(row.pair, c.pair) != 0) continue;
        const WideTailRow* tail = find_letter(kSixteenBitTails, row.mirror ? mirror_comparison(c.letter) : c.letter);
        if (!tail) break;
        const WidePair& test = c.frame->jump_when_true ? tail->do_end : tail->if_while;
        return write_templates({&row.compare.high, &test.high, &row.compare.low, &test.low}, c.in);
    }
    return unrecognised_statement();
}

int bit_literal(Condition& c) {
    const char* literal = g_word[literal_slot(c.kinds)];
    for (const BitTestRow& row : kBitTests)
        if (row.letter == c.letter && strcmp(row.literal, literal) == 0) return write_test(c, row.if_while, row.do_end);
    return unrecognised_statement();
}

int bit_pair(Condition& c) {
    const TailRow* row = find_letter(kBitPairTests, c.letter);
    if (!row) return unrecognised_statement();
    return write_test(c, row->if_while, row->do_end);
}

int same_address(Condition&) {
    report(Msg::kSameAddressCompared);
    return kPassOn;
}

// The operand pair, left class, '?', right class, and its handling.
struct PairRow {
    const char* pair;
    int (*handle)(Condition& c);
};

const PairRow kPairs[] = {
    {"0?1", eight_bit},   {"0?w", eight_bit},   {"w?0", eight_bit},   {"0?Y", eight_bit},    {"Y?0", eight_bit},
    {"Y?w", eight_bit},   {"w?Y", eight_bit},   {"5?6", sixteen_bit}, {"5?Y", sixteen_bit},  {"Y?5", sixteen_bit},
    {"B?Y", bit_literal}, {"Y?B", bit_literal}, {"B?B", bit_pair},    {"0?0", same_address}, {"5?5", same_address},
};

int comparison(Condition& c) {
    size_t open = strlen(c.frame->open);
    size_t close = strlen(c.frame->close);
    if (!class_line_is(c, "D?D") || strlen(c.kinds) != open + 3 + close || strlen(c.kinds) >= sizeof c.shape)
        return unrecognised_statement();
    // The ShapeCode: the KindLine letters with the comparison letter as '?'.
    strcpy(c.shape, c.kinds);
    c.letter = c.shape[open + 1];
    c.shape[open + 1] = '?';
    if (strncmp(c.shape, c.frame->open, open) != 0 || strcmp(c.shape + open + 3, c.frame->close) != 0)
        return unrecognised_statement();
    memcpy(c.pair, c.shape + open, 3);
    for (const PairRow& row : kPairs)
        if (strcmp(row.pair, c.pair) == 0) return row.handle(c);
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

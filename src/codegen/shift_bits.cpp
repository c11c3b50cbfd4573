// Shifts of registers and 16-bit operands by a constant count, operations on
// bit variables, and the built-in forms swap, page, PUSH and POP.
//
// The rotations rlf and rrf move the bits through C; the templates do not
// clear C first, so the first bit shifted in is C as the code before left it.
#include <cstring>

#include "base/diag.h"
#include "base/text.h"
#include "codegen/assignment.h"
#include "codegen/codegen.h"
#include "forms/letters.h"
#include "forms/operand.h"

namespace {

// A shift by the count c: the head once, then the step c times.
struct ShiftRow {
    const char* shape;
    int limit;  // counts 1 to limit are valid
    Template head;
    Template step;
    const char* flags;
    PlainMessage message;  // when the count is outside
};

const ShiftRow kShiftsInPlace[] = {
    {"0S=Y", 7, "", "rrf r0 #1", "_C_", Msg::kShiftRegRightCount},
    {"0s=Y", 7, "", "rlf r0 #1", "_C_", Msg::kShiftRegLeftCount},
    {"5S=Y", 15, "", "rrf i5.hi #1 / rrf i5.lo #1", "_C_", Msg::kShiftIntRightCount},
    {"5s=Y", 15, "", "rlf i5.lo #1 / rlf i5.hi #1", "_C_", Msg::kShiftIntLeftCount},
};

const ShiftRow kShiftsWithCopy[] = {
    {"0=1SY", 7, "movf r1 #0 / movwf r0", "rrf r0 #1", "_CW", Msg::kShiftRegCopyRightCount},
    {"0=0SY", 7, "", "rrf r0 #1", "_C_", Msg::kShiftRegCopyRightCount},
    {"0=1sY", 7, "movf r1 #0 / movwf r0", "rlf r0 #1", "_CW", Msg::kShiftRegCopyLeftCount},
    {"0=0sY", 7, "", "rlf r0 #1", "_C_", Msg::kShiftRegCopyLeftCount},
    {"5=6SY", 15, "COPY(i6)", "rrf i5.hi #1 / rrf i5.lo #1", "_CW", Msg::kShiftIntCopyRightCount},
    {"5=5SY", 15, "", "rrf i5.hi #1 / rrf i5.lo #1", "_C_", Msg::kShiftIntCopyRightCount},
    {"5=6sY", 15, "COPY(i6)", "rlf i5.lo #1 / rlf i5.hi #1", "_CW", Msg::kShiftIntCopyLeftCount},
    {"5=5sY", 15, "", "rlf i5.lo #1 / rlf i5.hi #1", "_C_", Msg::kShiftIntCopyLeftCount},
};

template <int N>
int run_shifts(const ShiftRow (&table)[N], const ShapeInput& in) {
    for (const ShiftRow& row : table) {
        if (strcmp(row.shape, in.kind) != 0) continue;
        unsigned long count = operand_number(g_word[literal_slot(in.kind)]);
        if (count < 1 || count > static_cast<unsigned long>(row.limit)) {
            report(row.message);
            return 0;
        }
        if (!row.head.empty()) write_template(row.head, in);
        for (unsigned long i = 0; i < count; i++) write_template(row.step, in);
        note_flags(row.flags);
        return g_line_count;
    }
    return kNoShape;
}

// b1 op= y. b1 |= b2 sets b1 when b2 is set; b1 ^= #0001 inverts b1.
// shape, operators, literal, lines, flags, warning
const ShapeRow kBitCompound[] = {
    {"BaB", "", nullptr, "btfss b2 / bcf b1", nullptr, kNoWarning},
    {"BoB", "", nullptr, "btfsc b2 / bsf b1", nullptr, kNoWarning},
    {"BxB", "", nullptr, "btfss b1 / goto >clear / btfsc b2 / bcf b1 / goto >end / clear: / btfsc b2 / bsf b1", nullptr,
     kNoWarning},
    {"BaY", "", "#0000", "bcf b1", nullptr, kNoWarning},
    {"BaY", "", "#0001", "nop", nullptr, kNoWarning},
    {"BoY", "", "#0000", "nop", nullptr, kNoWarning},
    {"BoY", "", "#0001", "bsf b1", nullptr, kNoWarning},
    {"BxY", "", "#0000", "nop", nullptr, kNoWarning},
    {"BxY", "", "#0001", "INVERT", nullptr, kNoWarning},
};

// b1 = y op z: the destination is written first, then corrected by skip
// tests on the operands. b2 is the one bit on the right in the rows with a
// literal.
const ShapeRow kBitThreeOperand[] = {
    {"B=B&B", "", nullptr, "bsf b1 / btfss b2 / bcf b1 / btfss b3 / bcf b1", nullptr, kNoWarning},
    {"B=B|B", "", nullptr, "bcf b1 / btfsc b2 / bsf b1 / btfsc b3 / bsf b1", nullptr, kNoWarning},
    {"B=B^B", "", nullptr,
     "bsf b1 / btfss b2 / goto >clear / btfsc b3 / bcf b1 / goto >end / clear: / btfss b3 / bcf b1", nullptr,
     kNoWarning},
    {"B=B&Y", "", "#0000", "bcf b1", nullptr, kNoWarning},
    {"B=B&Y", "", "#0001", "bsf b1 / btfss b2 / bcf b1", nullptr, kNoWarning},
    {"B=Y&B", "", "#0000", "bcf b1", nullptr, kNoWarning},
    {"B=Y&B", "", "#0001", "bsf b1 / btfss b2 / bcf b1", nullptr, kNoWarning},
    {"B=B|Y", "", "#0000", "bsf b1 / btfss b2 / bcf b1", nullptr, kNoWarning},
    {"B=B|Y", "", "#0001", "bsf b1", nullptr, kNoWarning},
    {"B=Y|B", "", "#0000", "bsf b1 / btfss b2 / bcf b1", nullptr, kNoWarning},
    {"B=Y|B", "", "#0001", "bsf b1", nullptr, kNoWarning},
    {"B=B^Y", "", "#0000", "bsf b1 / btfss b2 / bcf b1", nullptr, kNoWarning},
    {"B=B^Y", "", "#0001", "bsf b1 / btfsc b2 / bcf b1", nullptr, kNoWarning},
    {"B=Y^B", "", "#0000", "bsf b1 / btfss b2 / bcf b1", nullptr, kNoWarning},
    {"B=Y^B", "", "#0001", "bsf b1 / btfsc b2 / bcf b1", nullptr, kNoWarning},
};

const ShapeRow kBitInPlace[] = {
    {"~B", "", nullptr, "INVERT", nullptr, kNoWarning},
};

// Built-in calls: the function word, whether its letter case is free, and
// the row of its shape.
struct BuiltinRow {
    const char* name;
    bool any_case;
    ShapeRow row;
};

const BuiltinRow kBuiltins[] = {
    {"swap", false, {"f(0)", "", nullptr, "swapf r0 #1", nullptr, kNoWarning}},
    {"page", false, {"f(Y)", "", "#0001", "bsf S.RP0", nullptr, kNoWarning}},
    {"page", false, {"f(Y)", "", "#0000", "bcf S.RP0", nullptr, kNoWarning}},
    {"PUSH", true, {"f(01)", "", nullptr, "movwf r0 / swapf r0 #1 / swapf S #0 / movwf r1", nullptr, kNoWarning}},
    {"POP", true, {"f(01)", "", nullptr, "swapf r1 #0 / movwf S / swapf r0 #0", nullptr, kNoWarning}},
};

int run_builtins(const ShapeInput& in) {
    for (const BuiltinRow& b : kBuiltins) {
        bool named = b.any_case ? same_word(g_word[0], b.name) : strcmp(g_word[0], b.name) == 0;
        if (!named) continue;
        int result = run_shapes(&b.row, 1, in);
        if (result != kNoShape) return result;
    }
    return kNoShape;
}

// The compound letter of a three-operand bit operator.
char compound_letter(char op) {
    static const char kPairs[][2] = {
        {kKindBitAnd, kKindAndAssign}, {kKindBitOr, kKindOrAssign}, {kKindBitXor, kKindXorAssign}};
    for (const auto& pair : kPairs)
        if (pair[0] == op) return pair[1];
    return 0;
}

// b1 = b1 op z and b1 = y op b1: the destination is an operand, so writing it
// first would lose that operand. Such a statement is b1 op= (the other
// operand), whose templates read both bits before they write.
int destination_on_right(const ShapeInput& in) {
    int other = -1;
    if (in.kind[2] == kKindBit && strcmp(g_word[2], g_word[0]) == 0)
        other = 4;
    else if (in.kind[4] == kKindBit && strcmp(g_word[4], g_word[0]) == 0)
        other = 2;
    char letter = compound_letter(in.op);
    if (other < 0 || !letter) return kNoShape;
    static char kind[4];
    kind[0] = kKindBit;
    kind[1] = letter;
    kind[2] = in.kind[other];
    kind[3] = 0;
    if (other != 2) memcpy(g_word[2], g_word[other], kCodeSlotSize);
    return bit_compound(ShapeInput{kind, in.op});
}

}  // namespace

int shift_in_place(const ShapeInput& in) { return run_shifts(kShiftsInPlace, in); }

int shift_with_copy(const ShapeInput& in) { return run_shifts(kShiftsWithCopy, in); }

int bit_compound(const ShapeInput& in) { return run_shapes(kBitCompound, rows_of(kBitCompound), in); }

int bit_three_operand(const ShapeInput& in) {
    if (strlen(in.kind) == 5) {
        int result = destination_on_right(in);
        if (result != kNoShape) return result;
    }
    return run_shapes(kBitThreeOperand, rows_of(kBitThreeOperand), in);
}

int bit_in_place(const ShapeInput& in) { return run_shapes(kBitInPlace, rows_of(kBitInPlace), in); }

int builtin_call(const ShapeInput& in) {
    if (strcmp(in.kind, "f(0)") != 0 && strcmp(in.kind, "f(Y)") != 0) return kNoShape;
    return run_builtins(in);
}

int push_pop(const ShapeInput& in) { return run_builtins(in); }

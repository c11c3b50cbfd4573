// The assignment generator of pass 9: statements of two to five tokens are
// recognised by their KindLine (the shape) and written from fixed templates.
// This file holds the dispatch by token count and the plain and complement
// assignments; the other families have files of their own.
#include <cstring>

#include "codegen/assignment.h"
#include "codegen/codegen.h"
#include "forms/letters.h"

namespace {

// Plain assignment, x = y; a -> b assigns a to b.
// shape, operators, literal, lines, flags, warning
const ShapeRow kPlainAssignments[] = {
    {"w=Y", "", nullptr, "movlw k", nullptr, kNoWarning},
    {"w=0", "", nullptr, "movf r0 #0", "Z__", kNoWarning},
    {"0=w", "", nullptr, "movwf r0", nullptr, kNoWarning},
    {"0=Y", "", "#0000", "clrf r0", "Z_W", kNoWarning},
    {"0=Y", "", nullptr, "movlw k / movwf r0", "__W", kNoWarning},
    {"0=1", "", nullptr, "movf r1 #0 / movwf r0", "Z_W", kNoWarning},
    {"0=0", "", nullptr, "movf r0 #0 / movwf r0", "Z_W", kSameAddress},
    {"5=w", "", nullptr, "movwf i5.lo / clrf i5.hi", nullptr, kNoWarning},
    {"5=Y", "", nullptr, "LOADK", "__W", kNoWarning},
    {"5=6", "", nullptr, "COPY(i6)", "__W", kNoWarning},
    {"5=5", "", nullptr, "COPY(i5)", "__W", kSameAddress},
    {"B=B", "", nullptr, "btfsc b2 / bsf b1 / btfss b2 / bcf b1", nullptr, kSameBit},
    {"BbB", "", nullptr, "btfsc b1 / bsf b2 / btfss b1 / bcf b2", nullptr, kSameBit},
    {"B=Y", "", "#0001", "bsf b1", nullptr, kNoWarning},
    {"B=Y", "", "#0000", "bcf b1", nullptr, kNoWarning},
    {"YbB", "", "#0001", "bsf b1", nullptr, kNoWarning},
    {"YbB", "", "#0000", "bcf b1", nullptr, kNoWarning},
};

// Complement assignment, x = ~ y.
const ShapeRow kComplementAssignments[] = {
    {"w=~w", "", nullptr, "sublw #FF", "Z__", kNoWarning},
    {"w=~0", "", nullptr, "comf r0 #0", nullptr, kNoWarning},
    {"0=~w", "", nullptr, "movwf r0 / comf r0 #1", nullptr, kNoWarning},
    {"0=~0", "", nullptr, "comf r0 #1", nullptr, kNoWarning},
    {"0=~1", "", nullptr, "movf r1 #0 / movwf r0 / comf r0 #1", "__W", kNoWarning},
    {"5=~5", "", nullptr, "comf i5.lo #1 / comf i5.hi #1", nullptr, kNoWarning},
    {"5=~6", "", nullptr, "movf i6.lo #0 / movwf i5.lo / comf i5.lo #1 / movf i6.hi #0 / movwf i5.hi / comf i5.hi #1",
     "__W", kNoWarning},
};

// The families of the compound and the three-operand forms, chosen by the
// destination letter.
struct FamilyRow {
    char destination;
    int (*generate)(const ShapeInput& in);
};

const FamilyRow kCompoundFamilies[] = {
    {kKindW, arith8_compound},
    {kKindRegister, arith8_compound},
    {kKindWide, arith16_compound},
    {kKindBit, bit_compound},
};

const FamilyRow kThreeOperandFamilies[] = {
    {kKindW, arith8_three_operand},
    {kKindRegister, arith8_three_operand},
    {kKindWide, arith16_three_operand},
    {kKindBit, bit_three_operand},
};

template <int N>
int by_destination(const FamilyRow (&families)[N], const ShapeInput& in) {
    for (const FamilyRow& row : families)
        if (row.destination == in.kind[0]) return row.generate(in);
    return kNoShape;
}

// An expression that the front end moved out of a condition, y op z with the
// ClassLine "D$D", is compiled as w = y op z so that the flag test after it
// sees the flags of the expression.
int expression_into_w() {
    static char kind[8] = "w=";  // "w=" and at most five letters
    size_t n = strnlen(g_statement.kind_line, sizeof kind - 3);
    memcpy(kind + 2, g_statement.kind_line, n);
    kind[2 + n] = 0;
    for (int i = 4; i >= 2; i--) memcpy(g_word[i], g_word[i - 2], kCodeSlotSize);
    strcpy(g_word[0], "w");
    strcpy(g_word[1], "=");
    return arith8_three_operand(ShapeInput{kind, kind[3]});
}

int three_tokens(const char* kind, const char* classes) {
    if (strcmp(classes, "D$D") == 0) return expression_into_w();
    if (strcmp(classes, "D=D") != 0) return kNoShape;
    ShapeInput in{kind, operator_symbol(kind[1])};
    int result = plain_assignment(in);
    return result != kNoShape ? result : by_destination(kCompoundFamilies, in);
}

int four_tokens(const char* kind) {
    ShapeInput in{kind, 0};
    int (*const families[])(const ShapeInput&) = {complement_assignment, shift_in_place, builtin_call};
    for (auto family : families) {
        int result = family(in);
        if (result != kNoShape) return result;
    }
    return kNoShape;
}

int five_tokens(const char* kind, const char* classes) {
    ShapeInput in{kind, kind[3]};
    if (strcmp(classes, "f(DD)") == 0) return push_pop(in);
    if (strcmp(classes, "D=D$D") != 0) return kNoShape;
    int result = shift_with_copy(in);
    return result != kNoShape ? result : by_destination(kThreeOperandFamilies, in);
}

int two_tokens(const char* kind) {
    ShapeInput in{kind, 0};
    int (*const families[])(const ShapeInput&) = {arith8_in_place, arith16_in_place, bit_in_place};
    for (auto family : families) {
        int result = family(in);
        if (result != kNoShape) return result;
    }
    return kNoShape;
}

}  // namespace

int plain_assignment(const ShapeInput& in) { return run_shapes(kPlainAssignments, rows_of(kPlainAssignments), in); }

int complement_assignment(const ShapeInput& in) {
    return run_shapes(kComplementAssignments, rows_of(kComplementAssignments), in);
}

int generate_assignment(int tokens) {
    const char* kind = g_statement.kind_line;
    int result = kNoShape;
    if (tokens == 3)
        result = three_tokens(kind, g_statement.class_line);
    else if (tokens == 4)
        result = four_tokens(kind);
    else if (tokens == 5)
        result = five_tokens(kind, g_statement.class_line);
    else
        result = two_tokens(kind);
    return result == kNoShape ? unrecognised_statement() : result;
}

// 8-bit arithmetic and logic with W or a register as destination: compound
// assignment, three-operand assignment, increment, decrement and complement
// in place. OPwf and OPlw are the register and literal instructions of the
// operator; subwf f is f - W and sublw k is k - W, so the templates load the
// subtrahend into W. Flags "A/L": A for + and -, L for & | ^.
#include "codegen/assignment.h"

namespace {

// x op= y. W -= y has no template.
// shape, operators, literal, lines, flags, warning
const ShapeRow kCompound[] = {
    {"w?0", "+&|^", nullptr, "OPwf r0 #0", "ZC_/Z__", kNoWarning},
    {"w?Y", "+&|^", nullptr, "OPlw k", "ZC_/Z__", kNoWarning},
    {"0?w", "+-&|^", nullptr, "OPwf r0 #1", "ZC_/Z__", kNoWarning},
    {"0?1", "+-&|^", nullptr, "movf r1 #0 / OPwf r0 #1", "ZCW/Z_W", kNoWarning},
    {"0?Y", "+-&|^", nullptr, "movlw k / OPwf r0 #1", "ZCW/Z_W", kNoWarning},
    {"0?0", "+", nullptr, "movf r0 #0 / addwf r0 #1", "ZCW", kSameAddress},
    {"0?0", "-^", nullptr, "clrf r0", "Z__", kSameAddress},
    {"0?0", "&", nullptr, "movf r0 #1", "Z__", kSameAddress},
    {"0?0", "|", nullptr, "movf r0", "Z__", kSameAddress},
};

// x = y op z. W = W - y has no template. r = w - r negates r in place and
// adds W: Z is right, C is not (it is wrong when r is 0).
const ShapeRow kThreeOperand[] = {
    {"w=w?0", "+&|^", nullptr, "OPwf r0 #0", "ZC_/Z__", kNoWarning},
    {"w=w?Y", "+&|^", nullptr, "OPlw k", "ZC_/Z__", kNoWarning},
    {"w=0?w", "+-&|^", nullptr, "OPwf r0 #0", "ZC_/Z__", kNoWarning},
    {"w=0?1", "+-&|^", nullptr, "movf r1 #0 / OPwf r0 #0", "ZC_/Z__", kNoWarning},
    {"w=0?Y", "+-&|^", nullptr, "movlw k / OPwf r0 #0", "ZCW/Z_W", kNoWarning},
    {"w=Y?w", "+-&|^", nullptr, "OPlw k", "ZC_/Z__", kNoWarning},
    {"w=Y?0", "+-&|^", nullptr, "movf r0 #0 / OPlw k", "ZCW/Z_W", kNoWarning},
    {"w=0?0", "+", nullptr, "movf r0 #0 / addwf r0 #0", "ZC_", kSameOperands},
    {"w=0?0", "-^", nullptr, "clrw", "Z__", kSameOperands},
    {"w=0?0", "&|", nullptr, "movf r0 #0", "Z__", kSameOperands},
    {"0=w?0", "+&|^", nullptr, "OPwf r0 #1", "ZC_/Z__", kNoWarning},
    {"0=w?0", "-", nullptr, "comf r0 #1 / incf r0 #1 / addwf r0 #1", "Z__", kNoWarning},
    {"0=w?1", "+&|^", nullptr, "OPwf r1 #0 / movwf r0", "ZC_/Z__", kNoWarning},
    {"0=w?1", "-", nullptr, "movwf r0 / movf r1 #0 / subwf r0 #1", "ZCW", kNoWarning},
    {"0=w?Y", "+&|^", nullptr, "OPlw k / movwf r0", "ZC_/Z__", kNoWarning},
    {"0=w?Y", "-", nullptr, "movwf r0 / movlw k / subwf r0 #1", "ZCW", kNoWarning},
    {"0=0?w", "+-&|^", nullptr, "OPwf r0 #1", "ZC_/Z__", kNoWarning},
    {"0=0?1", "+-&|^", nullptr, "movf r1 #0 / OPwf r0 #1", "ZCW/Z_W", kNoWarning},
    {"0=0?Y", "+-&|^", nullptr, "movlw k / OPwf r0 #1", "ZCW/Z_W", kNoWarning},
    {"0=1?w", "+-&|^", nullptr, "OPwf r1 #0 / movwf r0", "ZC_/Z__", kNoWarning},
    {"0=1?0", "+&|^", nullptr, "movf r1 #0 / OPwf r0 #1", "ZCW/Z_W", kNoWarning},
    {"0=1?0", "-", nullptr, "movf r0 #0 / subwf r1 #0 / movwf r0", "ZCW", kNoWarning},
    {"0=1?2", "+-&|^", nullptr, "movf r2 #0 / OPwf r1 #0 / movwf r0", "ZCW/Z_W", kNoWarning},
    {"0=1?Y", "+-&|^", nullptr, "movlw k / OPwf r1 #0 / movwf r0", "ZCW/Z_W", kNoWarning},
    {"0=Y?w", "+-&|^", nullptr, "OPlw k / movwf r0", "ZC_/Z__", kNoWarning},
    {"0=Y?0", "+&|^", nullptr, "movlw k / OPwf r0 #1", "ZCW/Z_W", kNoWarning},
    {"0=Y?0", "-", nullptr, "movf r0 #0 / sublw k / movwf r0", "ZCW", kNoWarning},
    {"0=Y?1", "+&|^", nullptr, "movlw k / OPwf r1 #0 / movwf r0", "ZCW/Z_W", kNoWarning},
    {"0=Y?1", "-", nullptr, "movf r1 #0 / sublw k / movwf r0", "ZCW", kNoWarning},
    {"0=0?0", "+", nullptr, "movf r0 #0 / addwf r0 #1", "ZCW", kSameOperands},
    {"0=0?0", "-^", nullptr, "clrf r0", "Z__", kSameOperands},
    {"0=0?0", "&", nullptr, "movf r0 #1", "Z__", kSameOperands},
    {"0=0?0", "|", nullptr, "movf r0", "Z__", kSameOperands},
    {"0=1?1", "+", nullptr, "movf r1 #0 / addwf r1 #0 / movwf r0", "ZCW", kSameOperands},
    {"0=1?1", "-^", nullptr, "clrf r0", "Z__", kSameOperands},
    {"0=1?1", "&|", nullptr, "movf r1 #0 / movwf r0", "Z_W", kSameOperands},
};

// Increment, decrement and complement in place; prefix and postfix alike.
const ShapeRow kInPlace[] = {
    {"wi", "", nullptr, "addlw #1", "ZC_", kNoWarning},    {"iw", "", nullptr, "addlw #1", "ZC_", kNoWarning},
    {"wd", "", nullptr, "addlw #00FF", "ZC_", kNoWarning}, {"dw", "", nullptr, "addlw #00FF", "ZC_", kNoWarning},
    {"0i", "", nullptr, "incf r0 #1", "Z__", kNoWarning},  {"i0", "", nullptr, "incf r0 #1", "Z__", kNoWarning},
    {"0d", "", nullptr, "decf r0 #1", "Z__", kNoWarning},  {"d0", "", nullptr, "decf r0 #1", "Z__", kNoWarning},
    {"~w", "", nullptr, "sublw #FF", "Z__", kNoWarning},   {"~0", "", nullptr, "comf r0 #1", "Z__", kNoWarning},
};

}  // namespace

int arith8_compound(const ShapeInput& in) { return run_shapes(kCompound, rows_of(kCompound), in); }

int arith8_three_operand(const ShapeInput& in) { return run_shapes(kThreeOperand, rows_of(kThreeOperand), in); }

int arith8_in_place(const ShapeInput& in) { return run_shapes(kInPlace, rows_of(kInPlace), in); }

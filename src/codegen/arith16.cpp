// 16-bit arithmetic and logic: compound assignment, three-operand assignment,
// increment, decrement and complement in place. The core has only 8-bit
// instructions, so every template works byte by byte, low byte first, and
// carries or borrows into the high byte with a skip on C or Z. None of the
// carry chains leaves Z or C describing the 16-bit result.
#include "codegen/assignment.h"

namespace {

// i op= y. &=, |= and ^= with W or a register are not supported. i += i is a
// rotation left through a cleared carry: adding the operand to itself byte by
// byte would read the high byte after the carry had been added to it. i &= i
// and i |= i leave i as it is and test only its high byte, so Z does not tell
// whether i is zero and is not marked valid.
// shape, operators, literal, lines, flags, warning
const ShapeRow kCompound[] = {
    {"5pw", "", nullptr, "addwf i5.lo #1 / btfsc S.C / incf i5.hi #1", nullptr, kNoWarning},
    {"5mw", "", nullptr, "subwf i5.lo #1 / btfss S.C / decf i5.hi #1", nullptr, kNoWarning},
    {"5p0", "", nullptr, "movf r0 #0 / addwf i5.lo #1 / btfsc S.C / incf i5.hi #1", "__W", kNoWarning},
    {"5m0", "", nullptr, "movf r0 #0 / subwf i5.lo #1 / btfss S.C / decf i5.hi #1", "__W", kNoWarning},
    {"5p6", "", nullptr, "ADD16(i6)", "__W", kNoWarning},
    {"5m6", "", nullptr, "SUB16(i6)", "__W", kNoWarning},
    {"5pY", "", nullptr, "ADDK", "__W", kNoWarning},
    {"5mY", "", nullptr, "SUBK", "__W", kNoWarning},
    {"5?6", "&|^", nullptr, "LOGIC16(i6)", "__W", kNoWarning},
    {"5?Y", "&|^", nullptr, "LOGICK", "__W", kNoWarning},
    {"5p5", "", nullptr, "bcf S.C / rlf i5.lo #1 / rlf i5.hi #1", nullptr, kSameAddress},
    {"5?5", "-^", nullptr, "clrf i5.lo / clrf i5.hi", "Z__", kSameAddress},
    {"5?5", "&|", nullptr, "movf i5.hi #1", nullptr, kSameAddress},
};

// i = y op z. W counts as a 16-bit value with a zero high byte.
const ShapeRow kThreeOperand[] = {
    {"5=w+5", "", nullptr, "addwf i5.lo #1 / btfsc S.C / incf i5.hi #1", nullptr, kNoWarning},
    {"5=5+w", "", nullptr, "addwf i5.lo #1 / btfsc S.C / incf i5.hi #1", nullptr, kNoWarning},
    {"5=5-w", "", nullptr, "subwf i5.lo #1 / btfss S.C / decf i5.hi #1", nullptr, kNoWarning},
    {"5=w-5", "", nullptr, "NEG / addwf i5.lo #1 / btfsc S.C / incf i5.hi #1", nullptr, kNoWarning},
    {"5=w+6", "", nullptr,
     "clrf i5.hi / addwf i6.lo #0 / movwf i5.lo / btfsc S.C / incf i5.hi #1 / movf i6.hi #0 / addwf i5.hi #1", "__W",
     kNoWarning},
    {"5=6+w", "", nullptr,
     "clrf i5.hi / addwf i6.lo #0 / movwf i5.lo / btfsc S.C / incf i5.hi #1 / movf i6.hi #0 / addwf i5.hi #1", "__W",
     kNoWarning},
    {"5=w-6", "", nullptr,
     "clrf i5.hi / movwf i5.lo / movf i6.lo #0 / subwf i5.lo #1 / btfss S.C / decf i5.hi #1 / movf i6.hi #0 / "
     "subwf i5.hi #1",
     "__W", kNoWarning},
    {"5=6-w", "", nullptr,
     "clrf i5.hi / subwf i6.lo #0 / movwf i5.lo / btfss S.C / decf i5.hi #1 / movf i6.hi #0 / addwf i5.hi #1", "__W",
     kNoWarning},
    {"5=5+6", "", nullptr, "ADD16(i6)", "__W", kNoWarning},
    {"5=6+5", "", nullptr, "ADD16(i6)", "__W", kNoWarning},
    {"5=5-6", "", nullptr, "SUB16(i6)", "__W", kNoWarning},
    {"5=6-5", "", nullptr, "NEG / ADD16(i6)", "__W", kNoWarning},
    {"5=5?6", "&|^", nullptr, "LOGIC16(i6)", "__W", kNoWarning},
    {"5=6?5", "&|^", nullptr, "LOGIC16(i6)", "__W", kNoWarning},
    {"5=5+Y", "", nullptr, "ADDK", "__W", kNoWarning},
    {"5=Y+5", "", nullptr, "ADDK", "__W", kNoWarning},
    {"5=5-Y", "", nullptr, "SUBK", "__W", kNoWarning},
    {"5=Y-5", "", nullptr, "NEG / ADDK", "__W", kNoWarning},
    {"5=5?Y", "&|^", nullptr, "LOGICK", "__W", kNoWarning},
    {"5=Y?5", "&|^", nullptr, "LOGICK", "__W", kNoWarning},
    {"5=6+7", "", nullptr, "COPY(i6) / ADD16(i7)", "__W", kNoWarning},
    {"5=6-7", "", nullptr, "COPY(i6) / SUB16(i7)", "__W", kNoWarning},
    {"5=6?7", "&|^", nullptr, "COPY(i6) / LOGIC16(i7)", "__W", kNoWarning},
    {"5=6+Y", "", nullptr, "LOADK / ADD16(i6)", "__W", kNoWarning},
    {"5=Y+6", "", nullptr, "LOADK / ADD16(i6)", "__W", kNoWarning},
    {"5=Y-6", "", nullptr, "LOADK / SUB16(i6)", "__W", kNoWarning},
    {"5=6-Y", "", nullptr, "COPY(i6) / SUBK", "__W", kNoWarning},
    {"5=6?Y", "&|^", nullptr, "movf i6.lo #0 / OPlw lo(k) / movwf i5.lo / movf i6.hi #0 / OPlw hi(k) / movwf i5.hi",
     nullptr, kNoWarning},
    {"5=Y?6", "&|^", nullptr, "movf i6.lo #0 / OPlw lo(k) / movwf i5.lo / movf i6.hi #0 / OPlw hi(k) / movwf i5.hi",
     nullptr, kNoWarning},
    {"5=6+6", "", nullptr, "bcf S.C / rlf i6.lo #0 / movwf i5.lo / rlf i6.hi #0 / movwf i5.hi", "_CW", kSameOperands},
    {"5=6?6", "-^", nullptr, "clrf i5.lo / clrf i5.hi", "Z_W", kSameOperands},
    {"5=6?6", "&|", nullptr, "COPY(i6)", "__W", kSameOperands},
};

// Increment, decrement and complement in place.
const ShapeRow kInPlace[] = {
    {"5i", "", nullptr, "incf i5.lo #1 / btfsc S.Z / incf i5.hi #1", nullptr, kNoWarning},
    {"i5", "", nullptr, "incf i5.lo #1 / btfsc S.Z / incf i5.hi #1", nullptr, kNoWarning},
    {"5d", "", nullptr, "movlw #1 / subwf i5.lo #1 / btfss S.C / decf i5.hi #1", nullptr, kNoWarning},
    {"d5", "", nullptr, "movlw #1 / subwf i5.lo #1 / btfss S.C / decf i5.hi #1", nullptr, kNoWarning},
    {"~5", "", nullptr, "comf i5.lo #1 / comf i5.hi #1", nullptr, kNoWarning},
};

}  // namespace

int arith16_compound(const ShapeInput& in) { return run_shapes(kCompound, rows_of(kCompound), in); }

int arith16_three_operand(const ShapeInput& in) { return run_shapes(kThreeOperand, rows_of(kThreeOperand), in); }

int arith16_in_place(const ShapeInput& in) { return run_shapes(kInPlace, rows_of(kInPlace), in); }

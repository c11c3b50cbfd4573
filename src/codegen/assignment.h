// The families of the assignment generator. Each takes the statement as the
// templates see it and returns its line count, 0 after an error it reported
// itself, or kNoShape when the statement is not one of its shapes.
#pragma once
#include "codegen/shape_template.h"

// Plain assignments (3 tokens) and complement assignments (4 tokens).
int plain_assignment(const ShapeInput& in);
int complement_assignment(const ShapeInput& in);

// 8-bit arithmetic and logic with W or a register as destination.
int arith8_compound(const ShapeInput& in);       // x op= y
int arith8_three_operand(const ShapeInput& in);  // x = y op z
int arith8_in_place(const ShapeInput& in);       // ++ -- ~ on W or a register

// 16-bit arithmetic and logic.
int arith16_compound(const ShapeInput& in);
int arith16_three_operand(const ShapeInput& in);
int arith16_in_place(const ShapeInput& in);

// Shifts, bit operations and built-in forms.
int shift_in_place(const ShapeInput& in);     // x >>= k, x <<= k
int shift_with_copy(const ShapeInput& in);    // x = y >> k, x = y << k
int bit_compound(const ShapeInput& in);       // b1 op= y
int bit_three_operand(const ShapeInput& in);  // b1 = y op z
int bit_in_place(const ShapeInput& in);       // ~b
int builtin_call(const ShapeInput& in);       // swap ( r ), page ( k )
int push_pop(const ShapeInput& in);           // PUSH ( r0 r1 ), POP ( r0 r1 )

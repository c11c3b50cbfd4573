// The condition generator's template notation and its interpreter.
//
// A template is a list of instructions separated by semicolons, each its
// mnemonic and operands separated by blanks, as in
//     "movf B #0; subwf A #0"  or  "H; btfss Z; goto +5; Lo; btfsc Z; goto L".
// Names stand for the statement's texts:
//   L            the jump target, "_NNN_" and the record's suffix
//   Z, C         the STATUS bits, "%hhhh.b"
//   A, B         the left and right operand, copied from their word slots
//   R, bit       the register of a step-and-test, the bit of a bit test
//   hi(A) lo(A)  high and low byte of a 16-bit operand or a literal
//   hi(B) lo(B)
//   H, Lo        (alone as an instruction) the high- and low-byte prologue
// Every other word (#0, #1, +3, ...) is copied as written.
#pragma once

struct TemplateOperands {
    char label[16];           // L
    int a, b, r, bit;         // word slots of A, B, R and bit (-1: none)
    char a_kind, b_kind;      // KindLine letters of A and B ('Y' a literal)
    const char* high_prologue;  // H
    const char* low_prologue;   // Lo
};

// Emits the template's instructions as lines of the LineBuffer and returns
// the line count of the statement so far.
int emit_template(const char* lines, const TemplateOperands& ops);

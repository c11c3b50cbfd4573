// The template notation of pass 9 and its interpreter. Every instruction
// sequence that an assignment or a condition becomes is written as a template
// in this notation and expanded for the statement at hand:
//   lines separated by " / ", each a mnemonic and its operands, separated by
//   blanks; the operands name the statement's texts by its kind letters:
//   r0 r1 r2         the word of the register operand with letter 0, 1, 2;
//   i5.lo i6.hi ...  the low or high byte register of the 16-bit operand with
//                    letter 5, 6, 7;
//   k lo(k) hi(k)    the literal (letter Y) as written, its low byte, its high
//                    byte;
//   b1 b2 b3         the first, second, third bit operand from the left;
//   S S.Z S.C S.RP0  the STATUS register and its bits;
//   L                the jump target of a condition;
//   OPwf OPlw        as the mnemonic: the register or literal instruction of
//                    the operator;
//   NAME, NAME(i6)   as a whole line: a building block (ADD16, SUB16, ADDK,
//                    SUBK, LOGIC16, LOGICK, COPY, LOADK, NEG, INVERT), with
//                    "src" in it standing for the argument;
//   [hi(k)] line     the line is written only when hi(k) is not #0000;
//   anything else    copied as written (#0, #1, #00FF, +3, ...).
// A name the statement has no operand for is written as "?".
//
// The assignment generator keeps its templates in shape tables (ShapeRow):
// the first row whose shape fits the statement gives the lines, the flags
// left valid and the warning.
#pragma once

// A shape that no row of a table holds (the caller goes on searching or
// refuses the statement).
constexpr int kNoShape = -1;

enum TemplateWarning {
    kNoWarning,
    kSameAddress,   // the destination combined with itself
    kSameOperands,  // the same operand twice on the right
    kSameBit,       // both bits of a bit assignment are the same word
};

struct ShapeRow {
    const char* shape;      // the KindLine; '?' stands for the operator letter
    const char* operators;  // operator characters the row covers ("" when no '?')
    const char* literal;    // the literal text the row needs; nullptr for any
    const char* lines;      // the template
    const char* flags;      // flag pattern; "A/L": A for + and -, L for & | ^; nullptr none
    TemplateWarning warning;
};

template <int N>
constexpr int rows_of(const ShapeRow (&)[N]) {
    return N;
}

// The statement as the templates see it: its kind letters (the word of
// letter i is in slot Wi), the character of its operator ('+', '-', '&',
// '|', '^', or 0) and the jump target of a condition (nullptr for an
// assignment).
struct ShapeInput {
    const char* kind;
    char op;
    const char* label = nullptr;
};

// The first row of the table whose shape, operator and literal fit the
// statement: its lines are written, its flags noted and its warning raised.
// Returns the line count, or kNoShape.
int run_shapes(const ShapeRow* table, int rows, const ShapeInput& in);

// Writes the lines of one template for the statement (no flags, no warning);
// returns the line count so far.
int write_template(const char* lines, const ShapeInput& in);

// The slot of the literal of the statement (its letter 'Y'), or -1.
int literal_slot(const char* kind);

// 'p' '+', 'm' '-', 'a' '&', 'x' '^', 'o' '|'; every other letter '?'.
char operator_symbol(char letter);

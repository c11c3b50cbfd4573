// Resolved operands: the text that pass 3 puts in place of a defined name or
// a number, and that the code generator writes into its instruction lines.
//
//     %hhhh       a register or a constant: the value in four hex digits
//     %hhhhhhhh   a 16-bit variable (#INT): the address of its low byte in
//                 eight digits; its high byte is the register after it
//     %hhhh.b     a bit: the register, a point and the bit number 0 to 7
//     #hhhh       a literal: the value in four digits
//
// Behind a "#" written in the source the operand gets no "%": "#name" of a
// #DEF is the literal "#hhhh", and "#name.b" becomes "#hhhh.b", which pass 4
// refuses. The instruction lines of pass 9 use the same forms, with shorter
// literals in its templates ("#0", "#1" for a destination); the assembler
// reads one or more hex digits after the prefix.
//
// One writer (put_operand) and the readers of each pass below.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr char kRegisterPrefix = '%';
constexpr char kLiteralPrefix = '#';
constexpr int kOperandDigits = 4;  // %hhhh, #hhhh, %hhhh.b
constexpr int kWideDigits = 8;     // %hhhhhhhh
constexpr int kNoBit = -1;

// The prefix (none when 0), value in at least `digits` hex digits, and ".b"
// when bit is not kNoBit. No terminating zero; returns the end.
char* put_operand(char* p, char prefix, uint32_t value, int digits = kOperandDigits, int bit = kNoBit);

// --- Pass 4: a token's shape, by its prefix and length alone ---

enum OperandShape : unsigned char {
    kNotOperand,
    kRegisterShape,     // "%" and 4 characters
    kWideShape,         // "%" and 8
    kBitShape,          // "%" and 6: "%hhhh.b"
    kLiteralShape,      // "#" and 4
    kWideLiteralShape,  // "#" and 8 (pass 3 writes none; a 16-bit literal)
    kLiteralBitShape,   // "#hhhh.b": a bit taken as a literal
};
OperandShape operand_shape(const char* text, size_t n);

// --- Pass 9: the values of the tokens that pass 4 took as operands ---
// A token of an operand's shape that pass 3 passed on as written is read
// as strtoul(text, nullptr, 16) reads it.

// The number behind the prefix ("#hhhh", "%hhhh"); 0 for an empty text.
unsigned long operand_number(const char* text);
// The low-byte register of a 16-bit variable "%hhhhhhhh": its last two
// digits; 0 for a shorter text.
unsigned wide_low_register(const char* text);

// --- Passes 10 and 11: the operands of instruction lines ---

// An operand in one of the forms: a prefix ('%' or '#'), one or more hex
// digits, and for a bit "." and the bit's hex digits; nothing else after
// them. Values beyond 0xFFFFFFF are held at that value (far above every
// limit).
struct OperandValue {
    int value;
    int bit;  // kNoBit when the operand has no "."
};
bool read_operand(const char* text, size_t n, OperandValue& out);
bool read_operand(const char* text, OperandValue& out);

// --- A byte of a label's address: pass 3 writes it, pass 11 reads it ---
//
//     high:name   the high byte of the label's address ("(high) name")
//     low:name    its low byte ("(low) name")
//
// Only as the operand of a literal instruction, "movlw (high) table". It
// starts with a letter and holds no blank, so pass 4 takes it for a name
// (kind 'f') and passes 4 to 10 carry it as they carry a label after goto;
// no token of a source line holds a ':' before its end, so no label or name
// written in the source has this form.
enum LabelByte : unsigned char { kLabelLowByte, kLabelHighByte };
// The form for the label `name`; no terminating zero, returns the end.
char* put_label_byte(char* p, LabelByte which, const char* name);
// Whether the operand is of that form: the byte it takes and the label's
// name (inside text).
bool read_label_byte(const char* text, LabelByte& which, const char*& name);

// The value of an operand of a directive line: its first character skipped,
// then hex digits up to the first other character (an empty operand is 0).
int leading_value(const char* operand);
// True when a '.' stands anywhere before the operand's last character; the
// operand is n bytes at operand, or zero-terminated.
bool has_point(const char* operand, size_t n);
bool has_point(const char* operand);

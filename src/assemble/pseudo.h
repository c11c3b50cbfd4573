// The pseudo-instructions: words written where an instruction stands, at the
// start of a line, that stand for the bcf and bsf lines selecting a bank or a
// page. Each row names the register whose bits those lines set or clear and
// the lowest of the bits; how many bits a line needs is the device's:
//
//   banksel REG    STATUS.RP0 (and RP1): the bank of the register, address / 80h
//   pagesel LABEL  PCLATH<3>: the 2K page of the label's address
//
// Pass 3 takes the word as one only as the first word of a line and where it
// is no defined name, and checks its operand's form (a register for banksel,
// a label for pagesel); pass 4 gives it the mnemonic's kind letter; pass 9
// writes its lines (codegen/pseudo.cpp): banksel's bcf/bsf lines, and for
// pagesel one line "pagesel label" when the program has more than one page,
// which stays one word through pass 10 and which pass 11 encodes as bcf or
// bsf once the label's address is known.
#pragma once
#include <cstddef>

enum PseudoId : unsigned char { kBanksel, kPagesel, kPseudoCount };

// What the operand names.
enum PseudoOperand : unsigned char {
    kPseudoRegister,  // a register ("%hhhh"): its bank
    kPseudoLabel,     // a label, as written: its page
};

struct PseudoRow {
    PseudoId id;
    const char* name;  // lower case, as pass 9 writes it
    PseudoOperand operand;
    int reg;        // the register of the bcf/bsf lines: STATUS or PCLATH
    int first_bit;  // the bit that selects bank or page 1: STATUS.RP0, PCLATH<3>
};

// The row of a pseudo-instruction's name in any letter case; null for any
// other word. The word is n bytes at word (it need not end there).
const PseudoRow* find_pseudo(const char* word, size_t n);
const PseudoRow* find_pseudo(const char* word);
const PseudoRow& pseudo_row(PseudoId id);

// The size of a bank of data memory and of a page of program memory.
constexpr int kBankWords = 0x80;
constexpr int kPageWords = 0x800;

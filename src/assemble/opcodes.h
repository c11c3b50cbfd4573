// The PIC mid-range instruction set: one row per mnemonic with every property
// that a pass needs (the encoder's opcode and operand class, the status flags
// the instruction sets, how control goes on after it). The operands are read
// by forms/operand.h.
#pragma once
#include <cstddef>

// The operands an instruction takes.
enum OperandClass : unsigned char {
    kNoOperand,  // NOP, RETURN ...
    kFile,       // a register: MOVWF, CLRF
    kFileDest,   // a register and a destination (0 W, 1 the register; 1 when absent)
    kBit,        // a register and a bit number, as "reg.bit" or as two operands
    kBranch,     // a program address: GOTO, CALL
    kLiteral,    // an 8-bit constant
};

// The STATUS flags that an instruction sets from its result (bit set).
enum StatusEffect : unsigned char { kSetsZ = 1, kSetsC = 2, kSetsDC = 4 };

// Where execution goes after the instruction.
enum Flow : unsigned char {
    kFlowNext,    // the next word
    kFlowSkip,    // the next word, or the one after it (a skip)
    kFlowJump,    // the operand's address (GOTO)
    kFlowCall,    // the operand's address, back to the next word at a return
    kFlowReturn,  // the address on the stack
};

// The instructions, in the order of the rows of the table (opcodes.cpp
// checks it): a stage that must tell one instruction from another names it
// here instead of comparing mnemonics.
enum OpcodeId : unsigned char {
    kNop,
    kReturn,
    kRetfie,
    kSleep,
    kClrwdt,
    kClrw,
    kMovwf,
    kClrf,
    kSubwf,
    kDecf,
    kIorwf,
    kAndwf,
    kXorwf,
    kAddwf,
    kMovf,
    kComf,
    kIncf,
    kDecfsz,
    kRrf,
    kRlf,
    kSwapf,
    kIncfsz,
    kBcf,
    kBsf,
    kBtfsc,
    kBtfss,
    kCall,
    kGoto,
    kMovlw,
    kRetlw,
    kIorlw,
    kAndlw,
    kXorlw,
    kSublw,
    kAddlw,
    kOpcodeCount
};

struct OpcodeRow {
    OpcodeId id;
    const char* name;  // upper case
    int opcode;        // the word with every operand field 0
    OperandClass operands;
    unsigned char sets;  // StatusEffect bits
    Flow flow;
    bool loads_w;  // gives W a value that does not depend on W's old one
};

// The row of a mnemonic given in any letter case; null for any other word.
// The word is n bytes at word (it need not end there).
const OpcodeRow* find_opcode(const char* word, size_t n);
const OpcodeRow* find_opcode(const char* word);
// The row of an instruction.
const OpcodeRow& opcode_row(OpcodeId id);

// The destination of a file instruction written as a letter: w or W gives
// 0 (the result goes to W), f or F gives 1 (to the register); otherwise -1.
int destination_letter(const char* text, size_t n);

#include "assemble/opcodes.h"

#include <cstdint>
#include <cstring>

#include "base/text.h"

namespace {

constexpr unsigned char kZ = kSetsZ, kC = kSetsC, kDC = kSetsDC;

// One row per instruction of the 35: opcode, operands, flags set, flow, and
// whether it loads W without reading it.
constexpr OpcodeRow kOpcodes[] = {
    {kNop, "NOP", 0x0000, kNoOperand, 0, kFlowNext, false},
    {kReturn, "RETURN", 0x0008, kNoOperand, 0, kFlowReturn, false},
    {kRetfie, "RETFIE", 0x0009, kNoOperand, 0, kFlowReturn, false},
    {kSleep, "SLEEP", 0x0063, kNoOperand, 0, kFlowNext, false},
    {kClrwdt, "CLRWDT", 0x0064, kNoOperand, 0, kFlowNext, false},
    {kClrw, "CLRW", 0x0103, kNoOperand, kZ, kFlowNext, true},
    {kMovwf, "MOVWF", 0x0080, kFile, 0, kFlowNext, false},
    {kClrf, "CLRF", 0x0180, kFile, kZ, kFlowNext, false},
    {kSubwf, "SUBWF", 0x0200, kFileDest, kZ | kC | kDC, kFlowNext, false},
    {kDecf, "DECF", 0x0300, kFileDest, kZ, kFlowNext, false},
    {kIorwf, "IORWF", 0x0400, kFileDest, kZ, kFlowNext, false},
    {kAndwf, "ANDWF", 0x0500, kFileDest, kZ, kFlowNext, false},
    {kXorwf, "XORWF", 0x0600, kFileDest, kZ, kFlowNext, false},
    {kAddwf, "ADDWF", 0x0700, kFileDest, kZ | kC | kDC, kFlowNext, false},
    {kMovf, "MOVF", 0x0800, kFileDest, kZ, kFlowNext, false},
    {kComf, "COMF", 0x0900, kFileDest, kZ, kFlowNext, false},
    {kIncf, "INCF", 0x0A00, kFileDest, kZ, kFlowNext, false},
    {kDecfsz, "DECFSZ", 0x0B00, kFileDest, 0, kFlowSkip, false},
    {kRrf, "RRF", 0x0C00, kFileDest, kC, kFlowNext, false},
    {kRlf, "RLF", 0x0D00, kFileDest, kC, kFlowNext, false},
    {kSwapf, "SWAPF", 0x0E00, kFileDest, 0, kFlowNext, false},
    {kIncfsz, "INCFSZ", 0x0F00, kFileDest, 0, kFlowSkip, false},
    {kBcf, "BCF", 0x1000, kBit, 0, kFlowNext, false},
    {kBsf, "BSF", 0x1400, kBit, 0, kFlowNext, false},
    {kBtfsc, "BTFSC", 0x1800, kBit, 0, kFlowSkip, false},
    {kBtfss, "BTFSS", 0x1C00, kBit, 0, kFlowSkip, false},
    {kCall, "CALL", 0x2000, kBranch, 0, kFlowCall, false},
    {kGoto, "GOTO", 0x2800, kBranch, 0, kFlowJump, false},
    {kMovlw, "MOVLW", 0x3000, kLiteral, 0, kFlowNext, true},
    {kRetlw, "RETLW", 0x3400, kLiteral, 0, kFlowReturn, true},
    {kIorlw, "IORLW", 0x3800, kLiteral, kZ, kFlowNext, false},
    {kAndlw, "ANDLW", 0x3900, kLiteral, kZ, kFlowNext, false},
    {kXorlw, "XORLW", 0x3A00, kLiteral, kZ, kFlowNext, false},
    {kSublw, "SUBLW", 0x3C00, kLiteral, kZ | kC | kDC, kFlowNext, false},
    {kAddlw, "ADDLW", 0x3E00, kLiteral, kZ | kC | kDC, kFlowNext, false},
};

constexpr int kRows = sizeof kOpcodes / sizeof kOpcodes[0];

// The rows follow OpcodeId.
constexpr bool rows_follow_ids() {
    for (int k = 0; k < kRows; k++)
        if (kOpcodes[k].id != k) return false;
    return kRows == kOpcodeCount;
}
static_assert(rows_follow_ids());

// A mnemonic as one number: its bytes with the letters in upper case, the
// first in the lowest byte, and its length in the top byte. A word matches a
// row when the keys are equal, so a look-up compares numbers, not letters.
constexpr size_t kLongestMnemonic = 6;
constexpr uint64_t mnemonic_key(const char* word, size_t n) {
    uint64_t key = uint64_t{n} << 56;
    for (size_t k = 0; k < n; k++) key |= uint64_t{kUpperCase.of[static_cast<unsigned char>(word[k])]} << (8 * k);
    return key;
}

// The rows by the first letter of their name, each list in table order, so
// that a word is compared only with the rows it can match; the key of each
// row's name.
struct OpcodeIndex {
    signed char first[26] = {};
    signed char next[kRows] = {};
    uint64_t key[kRows] = {};
    constexpr OpcodeIndex() {
        signed char last[26] = {};
        for (signed char& f : first) f = -1;
        for (int k = 0; k < kRows; k++) {
            const char* name = kOpcodes[k].name;
            size_t n = 0;
            while (name[n]) n++;
            key[k] = mnemonic_key(name, n);
            int c = name[0] - 'A';
            next[k] = -1;
            if (first[c] < 0)
                first[c] = static_cast<signed char>(k);
            else
                next[last[c]] = static_cast<signed char>(k);
            last[c] = static_cast<signed char>(k);
        }
    }
};
constexpr OpcodeIndex kOpcodeIndex;

// Every name fits a key.
constexpr bool names_fit_keys() {
    for (const OpcodeRow& row : kOpcodes) {
        size_t n = 0;
        while (row.name[n]) n++;
        if (n > kLongestMnemonic) return false;
    }
    return true;
}
static_assert(names_fit_keys());

}  // namespace

const OpcodeRow* find_opcode(const char* word, size_t n) {
    if (n == 0 || n > kLongestMnemonic) return nullptr;
    int c = kUpperCase.of[static_cast<unsigned char>(word[0])] - 'A';
    if (c < 0 || c >= 26) return nullptr;
    uint64_t key = mnemonic_key(word, n);
    for (int k = kOpcodeIndex.first[c]; k >= 0; k = kOpcodeIndex.next[k])
        if (kOpcodeIndex.key[k] == key) return &kOpcodes[k];
    return nullptr;
}

// The same look-up for a zero-terminated word: it is measured only as far
// as the longest mnemonic and one byte more, which no mnemonic matches.
const OpcodeRow* find_opcode(const char* word) {
    size_t n = 0;
    while (n <= kLongestMnemonic && word[n]) n++;
    return find_opcode(word, n);
}

const OpcodeRow& opcode_row(OpcodeId id) { return kOpcodes[id]; }

int destination_letter(const char* text, size_t n) {
    if (n != 1) return -1;
    if (text[0] == 'w' || text[0] == 'W') return 0;
    if (text[0] == 'f' || text[0] == 'F') return 1;
    return -1;
}

// The instruction encoder: one row per mnemonic of the PIC mid-range set,
// with its opcode and the class of operands it takes.
#include <cstring>

#include "assemble/assembler.h"
#include "assemble/images.h"
#include "driver/run_state.h"
#include "driver/text.h"

namespace {

enum OperandClass { kNoOperand, kFile, kFileDest, kBit, kBranch, kLiteral };

struct MnemonicRow {
    const char* name;
    int opcode;
    OperandClass operands;
};

constexpr MnemonicRow kMnemonics[] = {
    {"NOP", 0x0000, kNoOperand},   {"RETURN", 0x0008, kNoOperand}, {"RETFIE", 0x0009, kNoOperand},
    {"SLEEP", 0x0063, kNoOperand}, {"CLRWDT", 0x0064, kNoOperand}, {"CLRW", 0x0103, kNoOperand},
    {"MOVWF", 0x0080, kFile},      {"CLRF", 0x0180, kFile},
    {"SUBWF", 0x0200, kFileDest},  {"DECF", 0x0300, kFileDest},    {"IORWF", 0x0400, kFileDest},
    {"ANDWF", 0x0500, kFileDest},  {"XORWF", 0x0600, kFileDest},   {"ADDWF", 0x0700, kFileDest},
    {"MOVF", 0x0800, kFileDest},   {"COMF", 0x0900, kFileDest},    {"INCF", 0x0A00, kFileDest},
    {"DECFSZ", 0x0B00, kFileDest}, {"RRF", 0x0C00, kFileDest},     {"RLF", 0x0D00, kFileDest},
    {"SWAPF", 0x0E00, kFileDest},  {"INCFSZ", 0x0F00, kFileDest},
    {"BCF", 0x1000, kBit},         {"BSF", 0x1400, kBit},          {"BTFSC", 0x1800, kBit},
    {"BTFSS", 0x1C00, kBit},
    {"CALL", 0x2000, kBranch},     {"GOTO", 0x2800, kBranch},
    {"MOVLW", 0x3000, kLiteral},   {"RETLW", 0x3400, kLiteral},    {"IORLW", 0x3800, kLiteral},
    {"ANDLW", 0x3900, kLiteral},   {"XORLW", 0x3A00, kLiteral},    {"SUBLW", 0x3C00, kLiteral},
    {"ADDLW", 0x3E00, kLiteral},
};

// The one operand fault whose message carries a number (MAXROMSIZE).
const char kBranchBeyond[] = "branch beyond MAXROMSIZE";

// The rows by the first letter of their name, each list in table order, so
// that a word is compared only with the rows it can match.
constexpr int kMnemonicRows = sizeof kMnemonics / sizeof kMnemonics[0];
struct MnemonicIndex {
    signed char first[26] = {};
    signed char next[kMnemonicRows] = {};
    constexpr MnemonicIndex() {
        signed char last[26] = {};
        for (signed char& f : first) f = -1;
        for (int k = 0; k < kMnemonicRows; k++) {
            int c = kMnemonics[k].name[0] - 'A';
            next[k] = -1;
            if (first[c] < 0)
                first[c] = static_cast<signed char>(k);
            else
                next[last[c]] = static_cast<signed char>(k);
            last[c] = static_cast<signed char>(k);
        }
    }
};
constexpr MnemonicIndex kMnemonicIndex;

const MnemonicRow* mnemonic_opcode(const char* word) {
    int c = (word[0] >= 'a' && word[0] <= 'z' ? word[0] - 32 : word[0]) - 'A';
    if (c < 0 || c >= 26) return nullptr;
    for (int k = kMnemonicIndex.first[c]; k >= 0; k = kMnemonicIndex.next[k])
        if (same_word(word, kMnemonics[k].name)) return &kMnemonics[k];
    return nullptr;
}

// The register operand of a file or bit instruction: no point, at most 0xFF.
// Returns the message of the fault, or nullptr.
const char* check_register(const char* operand, int& reg) {
    if (has_point(operand)) return ":レジスタ・アドレスの指定が不正です\n";
    reg = operand_value(operand);
    if (reg > 0xFF) return ":レジスタ・アドレスが不正です\n";
    return nullptr;
}

// The register and bit of a bit instruction, as one operand "%rr.b" or two.
const char* bit_operands(const LineWords& w, int& reg, int& bit) {
    const char* a = w.word[1];
    if (w.count < 2) return ":引数がありません\n";
    if (w.count >= 3) {
        if (const char* fault = check_register(a, reg)) return fault;
        if (has_point(w.word[2])) return ":ビット指定が不正です\n";
        bit = operand_value(w.word[2]);
        return bit > 7 ? ":ビット指定が不正です\n" : nullptr;
    }
    const char* dot = has_point(a) ? strchr(a, '.') : nullptr;
    if (!dot || dot - a < 2) return ":ビット・アドレスの指定が不正です\n";
    reg = operand_value(a);
    if (reg > 0xFF) return ":レジスタ・アドレスが不正です\n";
    bit = operand_value(dot);
    return bit > 7 ? ":ビット指定が不正です\n" : nullptr;
}

// The operand part of the word for the row's class; a fault gives its message.
const char* operand_bits(const MnemonicRow& row, const LineWords& w, int& bits) {
    int reg = 0, bit = 0;
    bits = 0;
    switch (row.operands) {
    case kNoOperand:
        return w.count > 1 ? ":引数を持たないニモニックに引数があります\n" : nullptr;
    case kBit:
        if (const char* fault = bit_operands(w, reg, bit)) return fault;
        bits = bit * 0x80 + (reg & 0x7F);
        return nullptr;
    case kFileDest:
        if (w.count < 2) return ":引数がありません\n";
        if (const char* fault = check_register(w.word[1], reg)) return fault;
        bit = 1;
        if (w.count >= 3) {
            if (has_point(w.word[2])) return ":宛先指定子の指定が不正です\n";
            bit = operand_value(w.word[2]);
            if (bit > 1) return ":宛先指定子が不正です\n";
        }
        bits = bit * 0x80 + (reg & 0x7F);
        return nullptr;
    default:
        break;
    }
    // File, branch and literal instructions take exactly one operand.
    if (w.count >= 3) return ":引数が多すぎます\n";
    if (w.count < 2) return ":引数がありません\n";
    const char* a = w.word[1];
    if (row.operands == kFile) {
        if (const char* fault = check_register(a, reg)) return fault;
        bits = reg & 0x7F;
        return nullptr;
    }
    if (row.operands == kBranch) {
        if (has_point(a)) return ":goto/call アドレスの指定が不正です\n";
        bits = operand_value(a);
        if (bits > g_run.maxromsize) return kBranchBeyond;
        bits &= 0x7FF;
        return nullptr;
    }
    if (has_point(a)) return ":定数の指定が不正です\n";
    bits = operand_value(a);
    return bits > 0xFF ? ":定数が 8bit を超えています\n" : nullptr;
}

}  // namespace

bool is_mnemonic(const char* word) { return mnemonic_opcode(word) != nullptr; }

void encode_instruction(int i, const char* line_as_read, const char* jump_word, int target,
                        const LineWords* words) {
    int address = g_address_pointer;
    if (address >= kProgramWords) {
        put_result(i, ":アドレスが %d 語を超えたので、命令を格納できません\n", kProgramWords);
        return;
    }
    LineWords split;
    if (!words) split_words(result_line(i) + 5, split);
    const LineWords& w = words ? *words : split;
    const MnemonicRow* row = mnemonic_opcode(w.word[0]);
    if (!row) return;  // the caller only encodes mnemonics
    ImageEntry& entry = g_program_image[address];
    entry.used = true;
    int bits;
    if (const char* fault = operand_bits(*row, w, bits)) {
        if (fault == kBranchBeyond)
            put_result(i, ":goto/call アドレスが %d を超えています\n", g_run.maxromsize);
        else
            put_message(i, fault);
        return;
    }
    int word = row->opcode + bits;
    entry.value = word;
    if (!g_run.obj_list) return;
    if (jump_word)
        put_result(i, "%04X %04X %s #%04X\n", address, word, jump_word, target & 0x7FF);
    else
        put_result(i, "%04X %04X %s", address, word, line_as_read);
}

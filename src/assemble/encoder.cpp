// The instruction encoder: the word of one instruction line from its
// mnemonic's row of the instruction table and its operands.
#include <cstring>

#include "assemble/assembler.h"
#include "assemble/images.h"
#include "assemble/opcodes.h"
#include "forms/operand.h"
#include "base/run_state.h"
#include "base/text.h"

namespace {

// The one operand fault whose message carries a number (MAXROMSIZE).
const char kBranchBeyond[] = "branch beyond MAXROMSIZE";
// An operand in none of the forms the encoder reads: its message names it.
const char kUndefined[] = "undefined operand";

// The operand named in the message of kUndefined.
const char* g_undefined;

// The value of an operand that must be in one of the encoder's forms (a
// register, constant or literal; a bit only where the caller has taken the
// point apart). Anything else is a name that nothing defined, or a typo: it
// must never be read as 0.
const char* read_value(const char* operand, int& value) {
    OperandValue form;
    if (!read_operand(operand, form)) {
        g_undefined = operand;
        return kUndefined;
    }
    value = form.value;
    return nullptr;
}

// The register operand of a file or bit instruction: no point, at most 0xFF.
// Returns the message of the fault, or nullptr.
const char* check_register(const char* operand, int& reg) {
    if (has_point(operand)) return ":レジスタ・アドレスの指定が不正です\n";
    if (const char* fault = read_value(operand, reg)) return fault;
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
        if (const char* fault = read_value(w.word[2], bit)) return fault;
        return bit > 7 ? ":ビット指定が不正です\n" : nullptr;
    }
    const char* dot = has_point(a) ? strchr(a, '.') : nullptr;
    if (!dot || dot - a < 2) return ":ビット・アドレスの指定が不正です\n";
    OperandValue form;
    if (!read_operand(a, form)) {
        g_undefined = a;
        return kUndefined;
    }
    reg = form.value;
    if (reg > 0xFF) return ":レジスタ・アドレスが不正です\n";
    bit = form.bit;
    return bit > 7 ? ":ビット指定が不正です\n" : nullptr;
}

// The destination of a file instruction: 1 when absent, a letter w/W or
// f/F, or a value of 0 or 1.
const char* destination(const LineWords& w, int& dest) {
    dest = 1;
    if (w.count < 3) return nullptr;
    const char* d = w.word[2];
    if (has_point(d)) return ":宛先指定子の指定が不正です\n";
    dest = destination_letter(d, strlen(d));
    if (dest >= 0) return nullptr;
    if (const char* fault = read_value(d, dest)) return fault;
    return dest > 1 ? ":宛先指定子が不正です\n" : nullptr;
}

// The operand part of the word for the row's class; a fault gives its message.
const char* operand_bits(const OpcodeRow& row, const LineWords& w, int& bits) {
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
        if (const char* fault = destination(w, bit)) return fault;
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
        if (const char* fault = read_value(a, bits)) return fault;
        if (bits > g_run.maxromsize) return kBranchBeyond;
        bits &= 0x7FF;
        return nullptr;
    }
    if (has_point(a)) return ":定数の指定が不正です\n";
    if (const char* fault = read_value(a, bits)) return fault;
    return bits > 0xFF ? ":定数が 8bit を超えています\n" : nullptr;
}

}  // namespace

void encode_instruction(int i, const char* line_as_read, const char* jump_word, int target,
                        const LineWords* words, const OpcodeRow* row) {
    int address = g_address_pointer;
    if (address >= kProgramWords) {
        put_result(i, ":アドレスが %d 語を超えたので、命令を格納できません\n", kProgramWords);
        return;
    }
    LineWords split;
    if (!words) split_words(result_line(i) + 5, split);
    const LineWords& w = words ? *words : split;
    if (!row) row = find_opcode(w.word[0]);
    if (!row) return;  // the caller only encodes mnemonics
    ImageEntry& entry = g_program_image[address];
    entry.used = true;
    int bits;
    if (const char* fault = operand_bits(*row, w, bits)) {
        if (fault == kBranchBeyond)
            put_result(i, ":goto/call アドレスが %d を超えています\n", g_run.maxromsize);
        else if (fault == kUndefined)
            put_result(i, ":[ %s ] は未定義です\n", g_undefined);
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

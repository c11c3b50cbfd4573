// The instruction encoder: the word of one instruction line from its
// mnemonic's row of the instruction table and its operands.
#include <cstring>

#include "assemble/assemble.h"
#include "assemble/labels.h"
#include "assemble/opcodes.h"
#include "base/arena.h"
#include "base/run.h"
#include "base/text.h"
#include "forms/operand.h"

namespace {

// The operand named in the message of Msg::kUndefinedWord.
const char* g_undefined;

// The value of an operand that must be in one of the encoder's forms (a
// register, constant or literal; a bit only where the caller has taken the
// point apart). Anything else is a name that nothing defined, or a typo: it
// must never be read as 0. The operand is n bytes, then its zero.
Msg read_value(const char* operand, size_t n, int& value) {
    OperandValue form;
    if (!read_operand(operand, n, form)) {
        g_undefined = operand;
        return Msg::kUndefinedWord;
    }
    value = form.value;
    return Msg::kNone;
}

// A byte of a label's address as a literal ("high:name", "low:name";
// forms/operand.h), from the label table.
Msg label_byte(LabelByte which, const char* name, int& value) {
    int kind, address;
    if (!find_label(name, kind, address)) {
        g_undefined = name;
        return Msg::kLabelMissing;
    }
    value = which == kLabelHighByte ? address >> 8 : address & 0xFF;
    return Msg::kNone;
}

// The highest data address: bank 3 ends at 1FF. The instruction keeps the
// low seven bits; STATUS.RP0 and RP1 select the bank.
constexpr int kMaxRegister = 0x1FF;

// The register operand of a file or bit instruction: no point, at most 1FF.
// Returns the message of the fault, or Msg::kNone.
Msg check_register(const char* operand, size_t n, int& reg) {
    if (has_point(operand, n)) return Msg::kRegisterForm;
    if (Msg fault = read_value(operand, n, reg); fault != Msg::kNone) return fault;
    if (reg > kMaxRegister) return Msg::kRegisterRange;
    return Msg::kNone;
}

// The register and bit of a bit instruction, as one operand "%rr.b" or two.
Msg bit_operands(const LineWords& w, int& reg, int& bit) {
    const char* a = w.word[1];
    if (w.count < 2) return Msg::kNoOperand;
    if (w.count >= 3) {
        if (Msg fault = check_register(a, w.length[1], reg); fault != Msg::kNone) return fault;
        if (has_point(w.word[2], w.length[2])) return Msg::kBitForm;
        if (Msg fault = read_value(w.word[2], w.length[2], bit); fault != Msg::kNone) return fault;
        return bit > 7 ? Msg::kBitForm : Msg::kNone;
    }
    const char* dot = has_point(a, w.length[1]) ? strchr(a, '.') : nullptr;
    if (!dot || dot - a < 2) return Msg::kBitAddressForm;
    OperandValue form;
    if (!read_operand(a, w.length[1], form)) {
        g_undefined = a;
        return Msg::kUndefinedWord;
    }
    reg = form.value;
    if (reg > kMaxRegister) return Msg::kRegisterRange;
    bit = form.bit;
    return bit > 7 ? Msg::kBitForm : Msg::kNone;
}

// The destination of a file instruction: 1 when absent, a letter w/W or
// f/F, or a value of 0 or 1.
Msg destination(const LineWords& w, int& dest) {
    dest = 1;
    if (w.count < 3) return Msg::kNone;
    const char* d = w.word[2];
    size_t n = w.length[2];
    if (has_point(d, n)) return Msg::kDestinationForm;
    dest = destination_letter(d, n);
    if (dest >= 0) return Msg::kNone;
    if (Msg fault = read_value(d, n, dest); fault != Msg::kNone) return fault;
    return dest > 1 ? Msg::kDestinationRange : Msg::kNone;
}

// The operand part of the word for the row's class, and the operands in
// full in the placed word; a fault gives its message.
Msg operand_bits(const OpcodeRow& row, const LineWords& w, int& bits, PlacedWord& placed) {
    int reg = 0, bit = 0;
    bits = 0;
    switch (row.operands) {
    case kNoOperand: return w.count > 1 ? Msg::kOperandNotTaken : Msg::kNone;
    case kBit:
        if (Msg fault = bit_operands(w, reg, bit); fault != Msg::kNone) return fault;
        bits = bit * 0x80 + (reg & 0x7F);
        placed.reg = static_cast<int16_t>(reg);
        placed.bit = static_cast<int8_t>(bit);
        return Msg::kNone;
    case kFileDest:
        if (w.count < 2) return Msg::kNoOperand;
        if (Msg fault = check_register(w.word[1], w.length[1], reg); fault != Msg::kNone) return fault;
        if (Msg fault = destination(w, bit); fault != Msg::kNone) return fault;
        bits = bit * 0x80 + (reg & 0x7F);
        placed.reg = static_cast<int16_t>(reg);
        placed.bit = static_cast<int8_t>(bit);
        return Msg::kNone;
    default: break;
    }
    // File, branch and literal instructions take exactly one operand.
    if (w.count >= 3) return Msg::kTooManyOperands;
    if (w.count < 2) return Msg::kNoOperand;
    const char* a = w.word[1];
    size_t n = w.length[1];
    if (row.operands == kFile) {
        if (Msg fault = check_register(a, n, reg); fault != Msg::kNone) return fault;
        bits = reg & 0x7F;
        placed.reg = static_cast<int16_t>(reg);
        return Msg::kNone;
    }
    if (row.operands == kBranch) {
        if (has_point(a, n)) return Msg::kJumpForm;
        if (Msg fault = read_value(a, n, bits); fault != Msg::kNone) return fault;
        if (bits > g_assembling->settings.maxromsize) return Msg::kJumpBeyondRom;
        placed.value = static_cast<int16_t>(bits);
        bits &= 0x7FF;
        return Msg::kNone;
    }
    LabelByte which;
    const char* name;
    if (read_label_byte(a, which, name)) {
        if (Msg fault = label_byte(which, name, bits); fault != Msg::kNone) return fault;
    } else {
        if (has_point(a, n)) return Msg::kLiteralForm;
        if (Msg fault = read_value(a, n, bits); fault != Msg::kNone) return fault;
    }
    if (bits > 0xFF) return Msg::kLiteralRange;
    placed.value = static_cast<int16_t>(bits);
    return Msg::kNone;
}

}  // namespace

void encode_instruction(int i, const char* line_as_read, const char* jump_word, int target, const LineWords* words,
                        const OpcodeRow* row) {
    int address = g_address_pointer;
    if (address >= kProgramWords) {
        put_fault(i, Msg::kProgramMemoryFull, kProgramWords);
        return;
    }
    LineWords split;
    if (!words) split_words(result_line(i) + 5, split);
    const LineWords& w = words ? *words : split;
    if (!row) row = find_opcode(w.word[0], w.length[0]);
    if (!row) return;  // the caller only encodes mnemonics
    ImageEntry& entry = g_assembling->images.program[address];
    entry.used = true;
    PlacedWord& placed = g_assembling->images.placed[address];
    placed = PlacedWord{g_encoding_pos, kNoOperandValue, kNoOperandValue, kNoBit, row->id};
    int bits;
    if (Msg fault = operand_bits(*row, w, bits, placed); fault != Msg::kNone) {
        // The message takes the operand it names or MAXROMSIZE, if either.
        put_fault(i, fault, g_undefined, g_assembling->settings.maxromsize);
        return;
    }
    int word = row->opcode + bits;
    entry.value = word;
    if (!g_assembling->settings.obj_list) return;
    if (jump_word)
        put_result(i, "%04X %04X %s #%04X\n", address, word, jump_word, target & 0x7FF);
    else
        put_result(i, "%04X %04X %s", address, word, line_as_read);
}

Run* g_assembling;
SourcePos g_encoding_pos;

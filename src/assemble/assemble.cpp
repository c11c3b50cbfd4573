// Second reading of pass 11: one ResultLine per line of a group, the words
// of the program image, the data-EEPROM and configuration entries, jump
// targets resolved through the label table.
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "assemble/assemble.h"
#include "assemble/flow.h"
#include "assemble/labels.h"
#include "assemble/opcodes.h"
#include "assemble/pseudo.h"
#include "base/arena.h"
#include "base/digits.h"
#include "base/output.h"
#include "base/run.h"
#include "base/text.h"
#include "defs/number.h"
#include "forms/directive.h"
#include "forms/header.h"
#include "forms/instruction.h"
#include "forms/label.h"
#include "forms/operand.h"

namespace {

// A result line is shorter than kResultSlotSize, and so is a message in code
// page 932; in UTF-8 the same message takes at most half as much again
// (three bytes for two), so the slots have room for twice that.
constexpr int kResultSlotBytes = 2 * kResultSlotSize;
auto& g_results = work_buffer<char[kMaxGroupLines][kResultSlotBytes]>();
// Whether a ResultLine holds a message: reported when the group is done.
bool g_fault[kMaxGroupLines];
// The length of each ResultLine, for writing it to the stream.
size_t g_result_size[kMaxGroupLines];

// Stores a result line of n bytes (and a zero) that fits its slot.
void put_fitting(int i, const char* text, size_t n) {
    memcpy(g_results[i], text, n);
    g_results[i][n] = 0;
    g_result_size[i] = n;
    g_fault[i] = false;
}

// Stores a result line built in `text` (n bytes, then a zero), as put_result
// does, without a format: the common lines are written by hand.
// Returns false when the line did not fit and the message took its place.
bool put_built(int i, const char* text, char* end) {
    size_t n = static_cast<size_t>(end - text);
    if (n >= static_cast<size_t>(kResultSlotSize)) {
        put_fault(i, Msg::kLineTooLongForSlot);
        return false;
    }
    put_fitting(i, text, n);
    return true;
}

// A fixed line that is no message ("----", a blank).
void put_line(int i, const char* text) { put_fitting(i, text, strlen(text)); }

// "XXXX " and the n bytes of text: the address of an instruction in front
// of its line, written straight into the slot (the address takes at most
// eight digits, far inside it) and refused there when the whole is too long.
bool put_address_line(int i, int address, const char* text, size_t n) {
    char* slot = g_results[i];
    char* p = put_hex(slot, static_cast<uint32_t>(address), 4);
    *p++ = ' ';
    size_t size = static_cast<size_t>(p - slot) + n;
    if (size >= static_cast<size_t>(kResultSlotSize)) {
        put_fault(i, Msg::kLineTooLongForSlot);
        return false;
    }
    memcpy(p, text, n);
    p[n] = 0;
    g_result_size[i] = size;
    g_fault[i] = false;
    return true;
}

// The line as read (`length` bytes) to its first line feed, ending with
// exactly that one: the line itself where its only line feed ends it, as in
// every line pass 10 writes, else a copy in `out`. Sets its length.
const char* line_as_read(const char* line, size_t length, char* out, size_t& size) {
    const char* feed = static_cast<const char*>(memchr(line, '\n', length));
    size_t n = feed ? static_cast<size_t>(feed - line) : length;
    if (n + 1 == length) {
        size = length;
        return line;
    }
    if (n > static_cast<size_t>(kResultSlotSize - 2)) n = kResultSlotSize - 2;
    memcpy(out, line, n);
    out[n] = '\n';
    out[n + 1] = 0;
    size = n + 1;
    return out;
}

void result_label(int i, const char* name) {
    int kind = 0, address = 0;
    bool found = label_kind_of(name) == kLabelLocal ? find_local_label(name[0], g_address_pointer, false, address)
                                                    : find_label(name, kind, address);
    if (found && kind != kLabelSystem) {
        char out[16];
        char* p = put_hex(out, static_cast<uint32_t>(address), 4);
        *p++ = '\n';
        put_built(i, out, p);
    } else {
        put_line(i, " \n");
    }
}

void result_eeprom(int i, const LineWords& w) {
    int address = leading_value(w.word[1]), data = leading_value(w.word[2]);
    if (address >= kEepromBytes) {
        put_fault(i, Msg::kDatAddress);
        return;
    }
    ImageEntry& e = g_assembling->images.eeprom[address];
    if (e.used) {
        put_fault(i, Msg::kDatDuplicate);
        return;
    }
    if (data > 0xFF) {
        put_fault(i, Msg::kDatDataBeyond);
        return;
    }
    e = ImageEntry{data, true};
    put_result(i, "m[%02X] = %03X\n", address, data);
}

void result_config(int i, const LineWords& w) {
    if (w.word[1][0] != kRegisterPrefix || w.word[2][0] != kRegisterPrefix) {
        put_fault(i, Msg::kCnfUndefined);
        return;
    }
    int address = leading_value(w.word[1]), data = leading_value(w.word[2]);
    if (address < kConfigBase || address >= kConfigBase + kConfigWords) {
        put_fault(i, Msg::kCnfAddress);
        return;
    }
    ImageEntry& e = g_assembling->images.config[address - kConfigBase];
    if (e.used) {
        put_fault(i, Msg::kCnfDuplicate);
        return;
    }
    if (data > 0x3FFF) {
        put_fault(i, Msg::kCnfDataBeyond);
        return;
    }
    e = ImageEntry{data, true};
    put_result(i, "c[%04X] = %04X\n", address, data);
}

void result_print(int i, const char* name) {
    int kind, address;
    if (!find_label(name, kind, address)) {
        put_fault(i, Msg::kPrintLabelMissing, name);
        return;
    }
    out_printf("#lbl %s = 0x%04X \n", name, address);
    put_line(i, "----\n");
}

// "+N", N decimal: N words ahead, less one for every marker line among the
// lines of the group the jump passes over.
bool relative_target(const char* const* lines, int count, int i, const char* operand, int& target) {
    int distance;
    if (!relative_distance(operand, strlen(operand), distance)) return false;
    target = g_address_pointer + relative_words(distance, lines + i + 1, count - i - 1);
    return true;
}

// The same block label with another suffix.
bool find_sibling(const char* name, const char* suffix, int& address) {
    char other[8];
    memcpy(other, name, kSuffixAt);
    memcpy(other + kSuffixAt, suffix, 3);
    int kind;
    return find_label(other, kind, address);
}

// A block label: ahead of the jump it is the target; otherwise a condition's
// exit falls back to the label that follows it in the block.
bool system_target(const char* name, int& target) {
    int kind, address;
    bool found = find_label(name, kind, address);
    if (found && address > g_address_pointer) {
        target = address;
        return true;
    }
    const char* const* fallbacks = fallback_suffixes(name + kSuffixAt);
    if (!*fallbacks) {
        target = address;
        return found;
    }
    for (; *fallbacks; fallbacks++)
        if (find_sibling(name, *fallbacks, target)) return true;
    return false;
}

// Finds the target of a goto or call; a missing label gives its message.
bool jump_target(const char* const* lines, int count, int i, const char* operand, int& target) {
    if (relative_target(lines, count, i, operand, target)) return true;
    if (is_local_reference(operand, strlen(operand))) {
        if (find_local_label(operand[0], g_address_pointer, is_forward_reference(operand), target)) return true;
        put_fault(i, Msg::kLocalLabelMissing, operand[0]);
        return false;
    }
    if (is_system_label_name(operand)) {
        if (system_target(operand, target)) return true;
        put_fault(i, Msg::kSystemLabelMissing, operand);
        return false;
    }
    int kind;
    if (find_label(operand, kind, target)) return true;
    // A number that names no label is the target address itself.
    uint32_t value;
    if (is_number(operand, value)) {
        target = value > 0xFFFFFFF ? 0xFFFFFFF : static_cast<int>(value);
        return true;
    }
    put_fault(i, Msg::kLabelMissing, operand);
    return false;
}

// A line that the assembler writes itself, "mnemonic operand": its words,
// and its text with a line feed and a zero in `text`, whose length it
// returns. The encoder is given the words, as it is for a line as read.
size_t written_line(const char* mnemonic, const char* operand, LineWords& words, char* text) {
    const char* given[2] = {mnemonic, operand};
    char* p = text;
    for (int k = 0; k < 2; k++) {
        size_t n = strlen(given[k]);
        memcpy(words.word[k], given[k], n + 1);
        words.length[k] = n;
        memcpy(p, given[k], n);
        p += n;
        *p++ = k == 0 ? ' ' : '\n';
    }
    *p = 0;
    words.count = 2;
    words.word[2][0] = 0;
    words.length[2] = 0;
    return static_cast<size_t>(p - text);
}

void assemble_jump(const char* const* lines, int count, int i, const LineWords& w, const OpcodeRow& row) {
    int target = 0;
    if (!jump_target(lines, count, i, w.word[1], target)) {
        g_address_pointer++;
        return;
    }
    if (target > g_last_address) {
        put_fault(i, Msg::kJumpBeyondLast);
        return;
    }
    char operand[kResultSlotSize];
    *put_operand(operand, kLiteralPrefix, static_cast<uint32_t>(target)) = 0;
    LineWords words;
    char text[kLineBufferSize];
    size_t n = written_line(w.word[0], operand, words, text);
    bool written = put_address_line(i, g_address_pointer, text, n);
    encode_instruction(i, nullptr, w.word[0], target, written ? &words : nullptr, &row);
    g_address_pointer++;
}

// A pseudo-instruction's line that pass 9 left for the label table:
// "pagesel label" becomes bcf or bsf of the row's bit, by the page of the
// label. Its result line is that instruction, as a jump's is its resolved
// target.
void assemble_pseudo(int i, const PseudoRow& row, const LineWords& w) {
    int kind, address;
    if (row.operand != kPseudoLabel || !find_label(w.word[1], kind, address)) {
        put_fault(i, Msg::kLabelMissing, w.word[1]);
        g_address_pointer++;
        return;
    }
    static const char* const kClearOrSet[] = {"bcf", "bsf"};
    char operand[kResultSlotSize];
    *put_operand(operand, kRegisterPrefix, static_cast<uint32_t>(row.reg), kOperandDigits, row.first_bit) = 0;
    LineWords words;
    char text[kLineBufferSize];
    size_t n = written_line(kClearOrSet[(address / kPageWords) & 1], operand, words, text);
    bool written = put_address_line(i, g_address_pointer, text, n);
    encode_instruction(i, text, nullptr, 0, written ? &words : nullptr, find_opcode(words.word[0], words.length[0]));
    g_address_pointer++;
}

// A "#" line: label, origin, EEPROM data, configuration word or print.
void assemble_directive(int i, const LineWords& w) {
    switch (stream_directive(w.word[0], strlen(w.word[0]))) {
    case StreamDirective::kLabel: result_label(i, w.word[1]); return;
    case StreamDirective::kOrigin:
        g_address_pointer = leading_value(w.word[1]);
        put_line(i, "----\n");
        return;
    case StreamDirective::kData: result_eeprom(i, w); return;
    case StreamDirective::kConfig: result_config(i, w); return;
    case StreamDirective::kPrint: result_print(i, w.word[1]); return;
    case StreamDirective::kUnknown: put_fault(i, Msg::kUndefinedDirective); return;
    }
}

void assemble_line(const char* const* lines, int count, int i) {
    const char* line = lines[i];
    size_t length = strlen(line);
    if (length >= static_cast<size_t>(kResultSlotSize)) {
        put_fault(i, Msg::kLineTooLongForSlot);
        return;
    }
    LineWords w;
    split_words(line, w);
    const char* first = w.word[0];
    if (is_directive_line(first)) {
        assemble_directive(i, w);
        return;
    }
    char copy[kResultSlotSize];
    size_t as_read_size;
    const char* as_read = line_as_read(line, length, copy, as_read_size);
    if (is_marker(line)) {
        char out[kLineBufferSize];
        char* p = put_string(out, "     ");
        memcpy(p, as_read, as_read_size);
        put_built(i, out, p + as_read_size);
        return;
    }
    // One look-up tells a jump, another instruction and any other word.
    const OpcodeRow* row = find_opcode(first, w.length[0]);
    if (row && (row->id == kGoto || row->id == kCall)) {
        assemble_jump(lines, count, i, w, *row);
    } else if (row) {
        // The result line holds the line as read, whose words are w: the
        // encoder need not split it again.
        bool written = put_address_line(i, g_address_pointer, as_read, as_read_size);
        encode_instruction(i, as_read, nullptr, 0, written ? &w : nullptr, row);
        g_address_pointer++;
    } else if (const PseudoRow* pseudo = find_pseudo(first)) {
        assemble_pseudo(i, *pseudo, w);
    } else {
        put_fault(i, Msg::kUndefinedWord, first);
    }
}

}  // namespace

void put_fault(int i, Msg m, const char* text, int number) {
    char out[kLineBufferSize];
    int n = format_message(out, sizeof out, m, text, number);
    // Whether a message fits is judged on its length in code page 932, so
    // that the same lines fault in either output encoding.
    int growth = static_cast<int>(encoding_growth(message_row(m).text));
    if (n < 0 || n - growth >= kResultSlotSize || n >= kResultSlotBytes)
        n = format_message(out, sizeof out, Msg::kLineTooLongForSlot, nullptr, 0);
    memcpy(g_results[i], out, static_cast<size_t>(n) + 1);
    g_result_size[i] = strlen(g_results[i]);
    g_fault[i] = true;
}

void put_fault(int i, PlainMessage m) { put_fault(i, m.id, nullptr, 0); }
void put_fault(int i, TextMessage m, const char* text) { put_fault(i, m.id, text, 0); }
void put_fault(int i, NumberMessage m, int number) { put_fault(i, m.id, nullptr, number); }

void put_result(int i, const char* fmt, ...) {
    char out[kLineBufferSize];
    va_list ap;
    va_start(ap, fmt);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    int n = vsnprintf(out, sizeof out, fmt, ap);
#pragma GCC diagnostic pop
    va_end(ap);
    if (n < 0 || n >= kResultSlotSize) {
        put_fault(i, Msg::kLineTooLongForSlot);
        return;
    }
    put_fitting(i, out, static_cast<size_t>(n));
}

const char* result_line(int i) { return g_results[i]; }

void assemble_group(const char* const* lines, int count) {
    if (count > kMaxGroupLines) count = kMaxGroupLines;
    for (int i = 0; i < count; i++) assemble_line(lines, count, i);
}

int pass11_record(PassRecord& rec, bool&) {
    int count = rec.nlines - 1;
    g_encoding_pos = rec.pos;
    assemble_group(rec.line + 1, count);
    char header[kHeaderSize];
    write_line_n(header, static_cast<size_t>(put_group_header(header, count, rec.pos) - header));
    for (int i = 0; i < count; i++) write_line_n(g_results[i], g_result_size[i]);
    // The messages that took the place of lines, in the order of the lines;
    // they stay in the stream too, where the dump and the listings show them.
    for (int i = 0; i < count; i++)
        if (g_fault[i]) report_formatted(g_results[i]);
    return 1 + count;
}

void split_words(const char* line, LineWords& out) {
    out.count = 0;
    for (auto& w : out.word) w[0] = 0;
    for (size_t& n : out.length) n = 0;
    const char* p = line;
    while (out.count < 3) {
        LineWord word = next_line_word(p);
        if (word.n == 0) break;
        // A word longer than its slot is cut; callers refuse such lines first.
        size_t k = word.n < kResultSlotSize - 1 ? word.n : kResultSlotSize - 1;
        out.length[out.count] = k;
        char* w = out.word[out.count++];
        memcpy(w, word.p, k);
        w[k] = 0;
    }
}

bool fits_slot(const char* line) { return strlen(line) < static_cast<size_t>(kResultSlotSize); }

// Second reading of pass 11: one ResultLine per line of a group, the words
// of the program image, the data-EEPROM and configuration entries, jump
// targets resolved through the label table.
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "assemble/assemble.h"
#include "assemble/assembler.h"
#include "assemble/images.h"
#include "assemble/opcodes.h"
#include "assemble/labels.h"
#include "defs/number.h"
#include "forms/header.h"
#include "forms/instruction.h"
#include "forms/label.h"
#include "forms/operand.h"
#include "base/arena.h"
#include "base/digits.h"
#include "base/output.h"
#include "base/run_state.h"
#include "base/text.h"

namespace {

auto& g_results = work_buffer<char[kMaxGroupLines][kSlotSize]>();

const char kLineTooLong[] = ":この行は長すぎて処理できません\n";

// Stores a result line built in `text` (n bytes, then a zero), as put_result
// does, without a format: the common lines are written by hand.
// Returns false when the line did not fit and the message took its place.
bool put_built(int i, const char* text, char* end) {
    size_t n = static_cast<size_t>(end - text);
    if (n >= static_cast<size_t>(kSlotSize)) {
        put_message(i, kLineTooLong);
        return false;
    }
    memcpy(g_results[i], text, n);
    g_results[i][n] = 0;
    return true;
}

// "XXXX " and the text: the address of an instruction in front of its line.
bool put_address_line(int i, int address, const char* text) {
    char out[kLineBufferSize];
    char* p = put_hex(out, static_cast<uint32_t>(address), 4);
    *p++ = ' ';
    return put_built(i, out, put_string(p, text));
}

// The line as read, ending with exactly one line feed.
void line_as_read(const char* line, char* out) {
    size_t n = strcspn(line, "\n");
    if (n > static_cast<size_t>(kSlotSize - 2)) n = kSlotSize - 2;
    memcpy(out, line, n);
    out[n] = '\n';
    out[n + 1] = 0;
}

void result_label(int i, const char* name) {
    int kind = 0, address = 0;
    bool found = label_kind_of(name) == kLabelLocal
                     ? find_local_label(name[0], g_address_pointer, false, address)
                     : find_label(name, kind, address);
    if (found && kind != kLabelSystem) {
        char out[16];
        char* p = put_hex(out, static_cast<uint32_t>(address), 4);
        *p++ = '\n';
        put_built(i, out, p);
    } else {
        put_message(i, " \n");
    }
}

void result_eeprom(int i, const LineWords& w) {
    int address = leading_value(w.word[1]), data = leading_value(w.word[2]);
    if (address >= kEepromBytes) {
        put_message(i, ":#dat で指定したアドレスが不正です\n");
        return;
    }
    ImageEntry& e = g_eeprom_image[address];
    if (e.used) {
        put_message(i, ":#dat で重複したアドレスが指定されました\n");
        return;
    }
    if (data > 0xFF) {
        put_message(i, ":#dat で 8bit 以上のデータが指定されました\n");
        return;
    }
    e = ImageEntry{data, true};
    put_result(i, "m[%02X] = %03X\n", address, data);
}

void result_config(int i, const LineWords& w) {
    if (w.word[1][0] != kRegisterPrefix || w.word[2][0] != kRegisterPrefix) {
        put_message(i, ":#cnf adr data で adr が不正,又は未定義\n");
        return;
    }
    int address = leading_value(w.word[1]), data = leading_value(w.word[2]);
    if (address < kConfigBase || address >= kConfigBase + kConfigWords) {
        put_message(i, ":#cnf で指定したアドレスが不正です\n");
        return;
    }
    ImageEntry& e = g_config_image[address - kConfigBase];
    if (e.used) {
        put_message(i, ":#cnf で重複したアドレスが指定されました\n");
        return;
    }
    if (data > 0x3FFF) {
        put_message(i, ":#cnf で 14bit 以上のデータが指定されました\n");
        return;
    }
    e = ImageEntry{data, true};
    put_result(i, "c[%04X] = %04X\n", address, data);
}

void result_print(int i, const char* name) {
    int kind, address;
    if (!find_label(name, kind, address)) {
        put_result(i, ":#print で指定した [%s] は見つかりませんでした\n", name);
        return;
    }
    out_printf("#lbl %s = 0x%04X \n", name, address);
    put_result(i, "----\n");
}

// "+N", N decimal: N words ahead, less one for every marker line among the
// lines the jump passes over.
bool relative_target(char* const* lines, int count, int i, const char* operand, int& target) {
    if (operand[0] != '+' || operand[1] == 0) return false;
    long n = 0;
    for (const char* p = operand + 1; *p; p++) {
        if (*p < '0' || *p > '9') return false;
        n = n * 10 + (*p - '0');
        if (n > 0xFFFFF) n = 0xFFFFF;
    }
    for (int j = 1; j < n && i + j < count; j++)
        if (is_marker(lines[i + j])) n--;
    target = g_address_pointer + static_cast<int>(n);
    return true;
}

bool is_local_reference(const char* operand) {
    char d = operand[1];
    return operand[0] >= '0' && operand[0] <= '9' && operand[2] == 0 &&
           (d == 'f' || d == 'F' || d == 'b' || d == 'B');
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
bool jump_target(char* const* lines, int count, int i, const char* operand, int& target) {
    if (relative_target(lines, count, i, operand, target)) return true;
    if (is_local_reference(operand)) {
        bool forward = operand[1] == 'f' || operand[1] == 'F';
        if (find_local_label(operand[0], g_address_pointer, forward, target)) return true;
        put_result(i, ":ローカル・ラベル [ %c ] は見つかりませんでした\n", operand[0]);
        return false;
    }
    if (is_system_label_name(operand)) {
        if (system_target(operand, target)) return true;
        put_result(i, ":システム・ラベル [ %s ] は見つかりませんでした\n", operand);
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
    g_error_state = kNoError;  // only asked whether it is a number
    put_result(i, ":ラベル [ %s ] は見つかりませんでした\n", operand);
    return false;
}

void assemble_jump(char* const* lines, int count, int i, const LineWords& w) {
    int target = 0;
    if (!jump_target(lines, count, i, w.word[1], target)) {
        g_address_pointer++;
        return;
    }
    if (target > g_last_address) {
        put_message(i, ":最終アドレスより後のアドレスに分岐しています\n");
        return;
    }
    char text[kLineBufferSize];
    char* p = put_string(text, w.word[0]);
    *p++ = ' ';
    p = put_operand(p, kLiteralPrefix, static_cast<uint32_t>(target));
    *p++ = '\n';
    *p = 0;
    put_address_line(i, g_address_pointer, text);
    encode_instruction(i, nullptr, w.word[0], target, nullptr);
    g_address_pointer++;
}

// A "#" line: label, origin, EEPROM data, configuration word or print.
void assemble_directive(int i, const LineWords& w) {
    const char* first = w.word[0];
    if (same_word(first, "#lbl")) {
        result_label(i, w.word[1]);
    } else if (same_word(first, "#org")) {
        g_address_pointer = leading_value(w.word[1]);
        put_message(i, "----\n");
    } else if (same_word(first, "#dat")) {
        result_eeprom(i, w);
    } else if (same_word(first, "#cnf")) {
        result_config(i, w);
    } else if (same_word(first, "#print")) {
        result_print(i, w.word[1]);
    } else {
        put_message(i, ":'#' で始まる、未定義の文字列があります\n");
    }
}

void assemble_line(char* const* lines, int count, int i) {
    const char* line = lines[i];
    if (!fits_slot(line)) {
        put_message(i, kLineTooLong);
        return;
    }
    char as_read[kSlotSize];
    line_as_read(line, as_read);
    LineWords w;
    split_words(line, w);
    const char* first = w.word[0];
    if (first[0] == '#') {
        assemble_directive(i, w);
    } else if (is_marker(line)) {
        char out[kLineBufferSize];
        char* p = put_string(out, "     ");
        put_built(i, out, put_string(p, as_read));
    } else if (same_word(first, "goto") || same_word(first, "call")) {
        assemble_jump(lines, count, i, w);
    } else if (const OpcodeRow* row = find_opcode(first)) {
        // The result line holds the line as read, whose words are w: the
        // encoder need not split it again.
        bool written = put_address_line(i, g_address_pointer, as_read);
        encode_instruction(i, as_read, nullptr, 0, written ? &w : nullptr, row);
        g_address_pointer++;
    } else {
        put_result(i, ":[ %s ] は未定義です\n", first);
    }
}

}  // namespace

void put_message(int i, const char* text) {
    char conv[kLineBufferSize];
    size_t n = utf8_to_cp932(text, conv, sizeof conv);
    if (n >= static_cast<size_t>(kSlotSize)) utf8_to_cp932(kLineTooLong, conv, sizeof conv);
    memcpy(g_results[i], conv, strlen(conv) + 1);
}

void put_result(int i, const char* fmt, ...) {
    char conv[kLineBufferSize], out[kLineBufferSize];
    utf8_to_cp932(fmt, conv, sizeof conv);
    va_list ap;
    va_start(ap, fmt);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    int n = vsnprintf(out, sizeof out, conv, ap);
#pragma GCC diagnostic pop
    va_end(ap);
    if (n < 0 || n >= kSlotSize) {
        put_message(i, kLineTooLong);
        return;
    }
    memcpy(g_results[i], out, static_cast<size_t>(n) + 1);
}

const char* result_line(int i) { return g_results[i]; }

void assemble_group(char* const* lines, int count) {
    if (count > kMaxGroupLines) count = kMaxGroupLines;
    for (int i = 0; i < count; i++) assemble_line(lines, count, i);
}

int pass11_record(PassRecord& rec, bool&) {
    int count = rec.nlines - 1;
    assemble_group(rec.line + 1, count);
    char header[kHeaderSize];
    write_line_n(header, static_cast<size_t>(put_group_header(header, count, rec.pos) - header));
    for (int i = 0; i < count; i++) {
        size_t n = strlen(g_results[i]);
        write_line_n(g_results[i], n);
        // The driver scans the group's lines for messages.
        memcpy(rec.line[i + 1], g_results[i], n + 1);
    }
    return 1 + count;
}

// The buffers shared by the generators of pass 9: the word slots that carry
// the statement's tokens in, the line buffer that carries instruction lines
// out, the operand numbers and the trimming of the letter lines.
#include <cstdlib>
#include <cstring>

#include "codegen/codegen.h"
#include "base/diag.h"
#include "base/digits.h"

char g_word[kWordSlots][kSlotSize];
char g_line_buffer[kLineSlots][kSlotSize];
int g_line_length[kLineSlots];
int g_line_count;
bool g_line_too_long;

namespace {

// Lines beyond the last slot are written here and only counted.
char g_spare_line[kSlotSize];

}  // namespace

LineText begin_line() {
    char* start = g_line_count < kLineSlots ? g_line_buffer[g_line_count] : g_spare_line;
    // A slot holds 79 characters and the zero, the last of them the line feed.
    return LineText{start, start, start + kSlotSize - 2, false};
}

void add_hex_operand(LineText& line, char prefix, unsigned value) {
    char text[16];
    text[0] = prefix;
    char* end = put_hex(text + 1, value, 4);
    add_text(line, text, static_cast<size_t>(end - text));
}

int end_line(LineText& line) {
    *line.at++ = '\n';
    *line.at = 0;
    if (line.too_long)
        g_line_too_long = true;
    else if (g_line_count < kLineSlots)
        g_line_length[g_line_count] = static_cast<int>(line.at - line.start);
    return ++g_line_count;
}

int emit_words(const char* first, const char* second, const char* third) {
    LineText line = begin_line();
    add_string(line, first);
    const char* const rest[] = {second, third};
    for (const char* word : rest) {
        if (!word) continue;
        add_text(line, " ", 1);
        add_string(line, word);
    }
    return end_line(line);
}

void trim_line(char* text) {
    for (int i = 0; i < 256 && text[i]; i++) {
        if (text[i] == '\t') text[i] = ' ';
        if (text[i] == '\n') {
            text[i] = 0;
            return;
        }
    }
}

int unrecognised_statement() {
    if (strchr(g_statement.class_line, 'f'))
        report(Msg::kUndefinedOrBuiltin);
    else
        report(Msg::kCannotExpand);
    return kPassOn;
}

namespace {

// The value of each character as a hex digit, -1 for the others.
struct HexDigits {
    signed char value[256];
    constexpr HexDigits() : value() {
        for (int c = 0; c < 256; c++) value[c] = -1;
        for (int d = 0; d < 10; d++) value['0' + d] = static_cast<signed char>(d);
        for (int d = 0; d < 6; d++) {
            value['A' + d] = static_cast<signed char>(10 + d);
            value['a' + d] = static_cast<signed char>(10 + d);
        }
    }
};

constexpr HexDigits kHexDigits;

int hex_digit(char c) { return kHexDigits.value[static_cast<unsigned char>(c)]; }

// The hex number at text as strtoul(text, nullptr, 16) reads it. Operand
// texts hold plain digits, read here; a sign, a "0x", leading blanks or more
// digits than 32 bits hold are left to strtoul.
unsigned read_hex(const char* text) {
    unsigned value = 0;
    int n = 0;
    for (int digit; n < 8 && (digit = hex_digit(text[n])) >= 0; n++) value = value * 16 + static_cast<unsigned>(digit);
    bool prefixed = text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    if (n > 0 && hex_digit(text[n]) < 0 && !prefixed) return value;
    return static_cast<unsigned>(strtoul(text, nullptr, 16));
}

// The hex number from position `from` of a slot; 0 when the slot is shorter.
unsigned slot_hex(int slot, int from) {
    const char* w = g_word[slot];
    for (int i = 0; i < from; i++)
        if (!w[i]) return 0;
    return read_hex(w + from);
}

}  // namespace

unsigned literal_value(int slot) { return slot_hex(slot, 1); }
unsigned int_register(int slot) { return slot_hex(slot, 7) & 0xFF; }

char mirror_comparison(char letter) {
    static const char kPairs[][2] = {{'<', '>'}, {'>', '<'}, {'g', 'l'}, {'l', 'g'}};
    for (const auto& p : kPairs)
        if (p[0] == letter) return p[1];
    return letter;
}

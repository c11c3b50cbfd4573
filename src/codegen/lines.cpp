// The buffers shared by the generators of pass 9: the word slots that carry
// the statement's tokens in, the line buffer that carries instruction lines
// out, the operand formatters and the trimming of the letter lines.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "codegen/codegen.h"
#include "driver/diag.h"

char g_word[kWordSlots][kSlotSize];
char g_line_buffer[kLineSlots][kSlotSize];
int g_line_count;
bool g_line_too_long;

int emit_line(const char* fmt, ...) {
    char text[kLineBufferSize];
    va_list ap;
    va_start(ap, fmt);
    int n = vsnprintf(text, sizeof text, fmt, ap);
    va_end(ap);
    if (n < 0 || n >= kSlotSize)
        g_line_too_long = true;
    else if (g_line_count < kLineSlots)
        memcpy(g_line_buffer[g_line_count], text, static_cast<size_t>(n) + 1);
    // Lines beyond the last slot are counted, not stored: the count then
    // tells the driver that the statement is too large.
    return ++g_line_count;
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
        set_error(kError, ":未定義の変数名があるか、組込関数の書式が不正\n");
    else
        set_error(kError, ":この行のマクロ文は展開できません\n");
    return kPassOn;
}

namespace {

// A few formatter results are kept at once, so that one line can use two.
constexpr int kFormatBuffers = 4;
char g_format[kFormatBuffers][16];
int g_format_next;

const char* format_operand(const char* fmt, unsigned value) {
    char* out = g_format[g_format_next];
    g_format_next = (g_format_next + 1) % kFormatBuffers;
    snprintf(out, sizeof g_format[0], fmt, value);
    return out;
}

// The hex number from position `from` of a slot; 0 when the slot is shorter.
unsigned slot_hex(int slot, size_t from) {
    const char* w = g_word[slot];
    if (strlen(w) < from) return 0;
    return static_cast<unsigned>(strtoul(w + from, nullptr, 16));
}

}  // namespace

const char* literal_low(int slot) { return format_operand("#%04X", slot_hex(slot, 1) & 0xFF); }
const char* literal_high(int slot) { return format_operand("#%04X", slot_hex(slot, 1) / 256); }
const char* int_low(int slot) { return format_operand("%%%04X", slot_hex(slot, 7) & 0xFF); }
const char* int_high(int slot) { return format_operand("%%%04X", (slot_hex(slot, 7) & 0xFF) + 1); }

char mirror_comparison(char letter) {
    static const char kPairs[][2] = {{'<', '>'}, {'>', '<'}, {'g', 'l'}, {'l', 'g'}};
    for (const auto& p : kPairs)
        if (p[0] == letter) return p[1];
    return letter;
}

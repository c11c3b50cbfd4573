// The buffers shared by the generators of pass 9: the word slots that carry
// the statement's tokens in, the line buffer that carries instruction lines
// out, the operand numbers and the trimming of the letter lines.
#include <cstring>

#include "base/diag.h"
#include "codegen/codegen.h"
#include "forms/letters.h"
#include "forms/operand.h"

char g_word[kWordSlots][kCodeSlotSize];
char g_line_buffer[kLineSlots][kCodeSlotSize];
int g_line_length[kLineSlots];
int g_line_count;
bool g_line_too_long;

namespace {

// Lines beyond the last slot are written here and only counted.
char g_spare_line[kCodeSlotSize];

}  // namespace

LineText begin_line() {
    char* start = g_line_count < kLineSlots ? g_line_buffer[g_line_count] : g_spare_line;
    // A slot holds 79 characters and the zero, the last of them the line feed.
    return LineText{start, start, start + kCodeSlotSize - 2, false};
}

void add_hex_operand(LineText& line, char prefix, unsigned value) {
    // Straight into the line where the longest operand (the prefix and eight
    // digits) fits; near the limit through add_text, which refuses the line.
    constexpr size_t kLongestOperand = 9;
    if (!line.too_long && static_cast<size_t>(line.limit - line.at) >= kLongestOperand) {
        line.at = put_operand(line.at, prefix, value);
        return;
    }
    char text[16];
    char* end = put_operand(text, prefix, value);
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

// The copy and the trim in one walk: a kind or class line is short and ends
// at its line feed well within the trimmed part. Only a line that reaches
// beyond that part has the rest copied as it stands.
const char* trimmed_copy(const char* text, char (&buf)[kLineBufferSize]) {
    static_assert(kTrimmedPart < kLineBufferSize);
    for (size_t i = 0; i < kTrimmedPart; i++) {
        char c = text[i];
        if (c == '\n' || c == 0) {
            buf[i] = 0;
            return buf;
        }
        buf[i] = c == '\t' ? ' ' : c;
    }
    size_t n = kTrimmedPart + strnlen(text + kTrimmedPart, kLineBufferSize - 1 - kTrimmedPart);
    memcpy(buf + kTrimmedPart, text + kTrimmedPart, n - kTrimmedPart);
    buf[n] = 0;
    return buf;
}

int unrecognised_statement() {
    if (strchr(g_statement.class_line, kKindName))
        report(Msg::kUndefinedOrBuiltin);
    else
        report(Msg::kCannotExpand);
    return kPassOn;
}

unsigned literal_value(int slot) { return static_cast<unsigned>(operand_number(g_word[slot])); }
unsigned int_register(int slot) { return wide_low_register(g_word[slot]); }

char mirror_comparison(char letter) {
    static const char kPairs[][2] = {
        {kKindLess, kKindGreater}, {kKindGreater, kKindLess}, {kKindAtMost, kKindAtLeast}, {kKindAtLeast, kKindAtMost}};
    for (const auto& p : kPairs)
        if (p[0] == letter) return p[1];
    return letter;
}

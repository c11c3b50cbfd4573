// The interpreter of the condition templates: reads one template of the
// notation described in condition.h and writes its instruction lines.
#include "codegen/condition.h"

#include <cstring>

#include "codegen/codegen.h"
#include "base/digits.h"

namespace {

// "%hhhh.b": the STATUS register and a bit number.
void add_status_bit(LineText& line, int bit) {
    add_hex_operand(line, '%', static_cast<unsigned>(g_status_bits.status_address & 0xFFFF));
    char text[4] = {'.', static_cast<char>('0' + (bit & 7))};
    add_text(line, text, 2);
}

void add_high_byte(LineText& line, int slot, char kind) {
    if (kind == 'Y')
        add_hex_operand(line, '#', literal_value(slot) / 256);
    else
        add_hex_operand(line, '%', int_register(slot) + 1);
}

void add_low_byte(LineText& line, int slot, char kind) {
    if (kind == 'Y')
        add_hex_operand(line, '#', literal_value(slot) & 0xFF);
    else
        add_hex_operand(line, '%', int_register(slot));
}

void name_label(LineText& line, const TemplateOperands& o) { add_string(line, o.label); }
void name_z(LineText& line, const TemplateOperands&) { add_status_bit(line, g_status_bits.z_bit); }
void name_c(LineText& line, const TemplateOperands&) { add_status_bit(line, g_status_bits.c_bit); }
void name_a(LineText& line, const TemplateOperands& o) { add_string(line, g_word[o.a]); }
void name_b(LineText& line, const TemplateOperands& o) { add_string(line, g_word[o.b]); }
void name_r(LineText& line, const TemplateOperands& o) { add_string(line, g_word[o.r]); }
void name_bit(LineText& line, const TemplateOperands& o) { add_string(line, g_word[o.bit]); }
void name_hi_a(LineText& line, const TemplateOperands& o) { add_high_byte(line, o.a, o.a_kind); }
void name_lo_a(LineText& line, const TemplateOperands& o) { add_low_byte(line, o.a, o.a_kind); }
void name_hi_b(LineText& line, const TemplateOperands& o) { add_high_byte(line, o.b, o.b_kind); }
void name_lo_b(LineText& line, const TemplateOperands& o) { add_low_byte(line, o.b, o.b_kind); }

// The names of the notation and what each stands for.
struct TemplateName {
    const char* name;
    void (*add)(LineText& line, const TemplateOperands& ops);
};

const TemplateName kTemplateNames[] = {
    {"L", name_label},     {"Z", name_z},         {"C", name_c},         {"A", name_a},
    {"B", name_b},         {"R", name_r},         {"bit", name_bit},     {"hi(A)", name_hi_a},
    {"lo(A)", name_lo_a},  {"hi(B)", name_hi_b},  {"lo(B)", name_lo_b},
};

// The word is exactly name. A template word holds no zero, so a shorter name
// differs at its zero and is not read beyond it.
bool same_text(const char* text, size_t length, const char* name) {
    for (size_t i = 0; i < length; i++)
        if (name[i] != text[i]) return false;
    return name[length] == 0;
}

// One operand word of a template: its text for the statement.
void add_operand(LineText& line, const char* word, size_t length, const TemplateOperands& ops) {
    for (const TemplateName& n : kTemplateNames)
        if (same_text(word, length, n.name)) return n.add(line, ops);
    add_text(line, word, length);
}

// The next blank-separated word of text before end; its length is 0 at the end.
const char* next_word(const char*& p, const char* end, size_t& length) {
    while (p < end && *p == ' ') p++;
    const char* start = p;
    while (p < end && *p != ' ') p++;
    length = static_cast<size_t>(p - start);
    return start;
}

// One instruction of a template (its text without the semicolon): the
// mnemonic and the operands, each behind one blank. Operands come from word
// slots of at most 79 characters; a line too long for its slot is refused.
void emit_instruction(const char* text, size_t length, const TemplateOperands& ops) {
    const char* p = text;
    const char* end = text + length;
    size_t n = 0;
    const char* mnemonic = next_word(p, end, n);
    if (n == 0) return;
    size_t rest = 0;
    const char* after = p;
    next_word(after, end, rest);
    if (rest == 0 && same_text(mnemonic, n, "H")) {
        emit_template(ops.high_prologue, ops);
        return;
    }
    if (rest == 0 && same_text(mnemonic, n, "Lo")) {
        emit_template(ops.low_prologue, ops);
        return;
    }
    LineText line = begin_line();
    add_text(line, mnemonic, n);
    for (const char* word = next_word(p, end, n); n; word = next_word(p, end, n)) {
        add_text(line, " ", 1);
        add_operand(line, word, n, ops);
    }
    end_line(line);
}

}  // namespace

int emit_template(const char* lines, const TemplateOperands& ops) {
    const char* p = lines ? lines : "";
    while (*p) {
        const char* end = strchr(p, ';');
        if (!end) end = p + strlen(p);
        emit_instruction(p, static_cast<size_t>(end - p), ops);
        p = *end ? end + 1 : end;
    }
    return g_line_count;
}

// The interpreter of the condition templates: reads one template of the
// notation described in condition.h and writes its instruction lines.
#include "codegen/condition.h"

#include <cstdio>
#include <cstring>

#include "codegen/codegen.h"

namespace {

const char* status_bit(int bit) {
    static char text[16];
    snprintf(text, sizeof text, "%%%04X.%d", g_status_bits.status_address & 0xFFFF, bit & 7);
    return text;
}

const char* high_byte(int slot, char kind) { return kind == 'Y' ? literal_high(slot) : int_high(slot); }
const char* low_byte(int slot, char kind) { return kind == 'Y' ? literal_low(slot) : int_low(slot); }

const char* name_label(const TemplateOperands& o) { return o.label; }
const char* name_z(const TemplateOperands&) { return status_bit(g_status_bits.z_bit); }
const char* name_c(const TemplateOperands&) { return status_bit(g_status_bits.c_bit); }
const char* name_a(const TemplateOperands& o) { return g_word[o.a]; }
const char* name_b(const TemplateOperands& o) { return g_word[o.b]; }
const char* name_r(const TemplateOperands& o) { return g_word[o.r]; }
const char* name_bit(const TemplateOperands& o) { return g_word[o.bit]; }
const char* name_hi_a(const TemplateOperands& o) { return high_byte(o.a, o.a_kind); }
const char* name_lo_a(const TemplateOperands& o) { return low_byte(o.a, o.a_kind); }
const char* name_hi_b(const TemplateOperands& o) { return high_byte(o.b, o.b_kind); }
const char* name_lo_b(const TemplateOperands& o) { return low_byte(o.b, o.b_kind); }

// The names of the notation and what each stands for.
struct TemplateName {
    const char* name;
    const char* (*text)(const TemplateOperands&);
};

const TemplateName kTemplateNames[] = {
    {"L", name_label},     {"Z", name_z},         {"C", name_c},         {"A", name_a},
    {"B", name_b},         {"R", name_r},         {"bit", name_bit},     {"hi(A)", name_hi_a},
    {"lo(A)", name_lo_a},  {"hi(B)", name_hi_b},  {"lo(B)", name_lo_b},
};

const char* operand_text(const char* word, const TemplateOperands& ops) {
    for (const TemplateName& n : kTemplateNames)
        if (strcmp(word, n.name) == 0) return n.text(ops);
    return word;
}

// One instruction of a template (its text without the semicolon).
void emit_instruction(const char* text, size_t length, const TemplateOperands& ops) {
    constexpr int kMaxWords = 4;  // the mnemonic and up to three operands
    char words[kMaxWords][16] = {};
    int count = 0;
    for (size_t i = 0; i < length;) {
        while (i < length && text[i] == ' ') i++;
        size_t n = 0;
        while (i + n < length && text[i + n] != ' ') n++;
        if (n == 0) break;
        if (count < kMaxWords && n < sizeof words[0]) memcpy(words[count++], text + i, n);
        i += n;
    }
    if (count == 0) return;
    if (count == 1 && strcmp(words[0], "H") == 0) {
        emit_template(ops.high_prologue, ops);
        return;
    }
    if (count == 1 && strcmp(words[0], "Lo") == 0) {
        emit_template(ops.low_prologue, ops);
        return;
    }
    // Operands come from word slots of at most 79 characters; a line that
    // is too long for its slot is caught by emit_line.
    char line[kMaxWords * kSlotSize];
    size_t used = static_cast<size_t>(snprintf(line, sizeof line, "%s", words[0]));
    for (int w = 1; w < count; w++)
        used += static_cast<size_t>(
            snprintf(line + used, sizeof line - used, " %s", operand_text(words[w], ops)));
    emit_line("%s\n", line);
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

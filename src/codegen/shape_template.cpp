// The interpreter of the shape tables: matches a statement against the rows
// and writes the chosen row's template as instruction lines.
#include "codegen/shape_template.h"

#include <cstdio>
#include <cstring>

#include "codegen/codegen.h"
#include "driver/diag.h"

namespace {

// Building blocks of the 16-bit templates; "src" is the argument.
struct BuildingBlock {
    const char* name;
    const char* lines;
};

const BuildingBlock kBuildingBlocks[] = {
    {"ADD16", "movf src.lo #0 / addwf i5.lo #1 / btfsc S.C / incf i5.hi #1 / movf src.hi #0 / addwf i5.hi #1"},
    {"SUB16", "movf src.lo #0 / subwf i5.lo #1 / btfss S.C / decf i5.hi #1 / movf src.hi #0 / subwf i5.hi #1"},
    {"ADDK", "movlw lo(k) / addwf i5.lo #1 / btfsc S.C / incf i5.hi #1 / [hi(k)] movlw hi(k) / [hi(k)] addwf i5.hi #1"},
    {"SUBK", "movlw lo(k) / subwf i5.lo #1 / btfss S.C / decf i5.hi #1 / movlw hi(k) / subwf i5.hi #1"},
    {"LOGIC16", "movf src.lo #0 / OPwf i5.lo #1 / movf src.hi #0 / OPwf i5.hi #1"},
    {"LOGICK", "movlw lo(k) / OPwf i5.lo #1 / movlw hi(k) / OPwf i5.hi #1"},
    {"COPY", "movf src.lo #0 / movwf i5.lo / movf src.hi #0 / movwf i5.hi"},
    {"LOADK", "movlw lo(k) / movwf i5.lo / movlw hi(k) / movwf i5.hi"},
    {"NEG", "comf i5.lo #1 / incf i5.lo #1 / btfsc S.Z / decf i5.hi #1 / comf i5.hi #1"},
    // Inverts the bit b1 in place without touching W or the flags.
    {"INVERT", "btfss b1 / goto +3 / bcf b1 / goto +2 / bsf b1"},
};

// The register and literal instructions of each operator.
struct OperatorRow {
    char op;
    const char* wf;
    const char* lw;
};

const OperatorRow kOperators[] = {
    {'+', "addwf", "addlw"}, {'-', "subwf", "sublw"}, {'&', "andwf", "andlw"},
    {'|', "iorwf", "iorlw"}, {'^', "xorwf", "xorlw"},
};

constexpr int kItemSize = 96;

// The slot of the first kind letter `letter`, or -1.
int slot_of(const char* kind, char letter) {
    const char* at = strchr(kind, letter);
    return at ? static_cast<int>(at - kind) : -1;
}

// The slot of the n-th (1-based) bit operand.
int bit_slot(const char* kind, int n) {
    for (int i = 0; kind[i]; i++)
        if (kind[i] == 'B' && --n == 0) return i;
    return -1;
}

const char* word_or_mark(int slot) { return slot >= 0 ? g_word[slot] : "?"; }

const char* status_operand(const char* bit) {
    static char text[24];
    const StatusBits& s = g_status_bits;
    if (!*bit) {
        snprintf(text, sizeof text, "%%%04X", s.status_address);
        return text;
    }
    int number = strcmp(bit, ".Z") == 0 ? s.z_bit : strcmp(bit, ".C") == 0 ? s.c_bit : s.rp0_bit;
    snprintf(text, sizeof text, "%%%04X.%d", s.status_address, number);
    return text;
}

// The text of one template operand for the statement.
const char* resolve_operand(const char* t, const ShapeInput& in) {
    if (t[0] == 'S' && (t[1] == 0 || t[1] == '.')) return status_operand(t + 1);
    if (t[0] == 'r' && t[1] >= '0' && t[1] <= '3' && !t[2]) return word_or_mark(slot_of(in.kind, t[1]));
    if (t[0] == 'b' && t[1] >= '1' && t[1] <= '3' && !t[2]) return word_or_mark(bit_slot(in.kind, t[1] - '0'));
    if (t[0] == 'i' && t[1] >= '5' && t[1] <= '8' && t[2] == '.') {
        int slot = slot_of(in.kind, t[1]);
        if (slot < 0) return "?";
        return strcmp(t + 3, "hi") == 0 ? int_high(slot) : int_low(slot);
    }
    int k = literal_slot(in.kind);
    if (strcmp(t, "k") == 0) return word_or_mark(k);
    if (strcmp(t, "lo(k)") == 0) return k >= 0 ? literal_low(k) : "?";
    if (strcmp(t, "hi(k)") == 0) return k >= 0 ? literal_high(k) : "?";
    return t;
}

const char* operator_mnemonic(const char* word, char op) {
    for (const OperatorRow& row : kOperators)
        if (row.op == op) return strcmp(word, "OPwf") == 0 ? row.wf : row.lw;
    return "?";
}

// Copies len bytes of text into out (capacity cap), cut like snprintf would
// cut it; these copies run for every template line, so they avoid printf.
void copy_text(char* out, size_t cap, const char* text, size_t len) {
    if (cap == 0) return;
    if (len > cap - 1) len = cap - 1;
    memcpy(out, text, len);
    out[len] = 0;
}

void append(char* line, const char* text) {
    size_t used = strlen(line);
    copy_text(line + used, kItemSize - used, text, strlen(text));
}

// One instruction line of a template: the mnemonic, then each operand with
// "src" replaced by the building block's argument.
void write_instruction(char* item, const char* arg, const ShapeInput& in) {
    static const char kCondition[] = "[hi(k)] ";
    if (strncmp(item, kCondition, strlen(kCondition)) == 0) {
        int k = literal_slot(in.kind);
        if (k >= 0 && strcmp(literal_high(k), "#0000") == 0) return;
        item += strlen(kCondition);
    }
    char line[kItemSize] = "";
    char* rest = nullptr;
    for (char* word = strtok_r(item, " ", &rest); word; word = strtok_r(nullptr, " ", &rest)) {
        if (line[0]) {
            append(line, " ");
        } else if (strncmp(word, "OP", 2) == 0) {
            append(line, operator_mnemonic(word, in.op));
            continue;
        }
        char operand[kItemSize];
        if (arg && strncmp(word, "src", 3) == 0) {
            copy_text(operand, sizeof operand, arg, strlen(arg));
            append(operand, word + 3);
        } else {
            copy_text(operand, sizeof operand, word, strlen(word));
        }
        append(line, resolve_operand(operand, in));
    }
    emit_line("%s\n", line);
}

void write_lines(const char* lines, const char* arg, const ShapeInput& in);

// A building block, NAME or NAME(arg).
void write_block(const char* item, const ShapeInput& in) {
    char name[kItemSize];
    copy_text(name, sizeof name, item, strlen(item));
    char* arg = strchr(name, '(');
    if (arg) {
        *arg++ = 0;
        char* close = strchr(arg, ')');
        if (close) *close = 0;
    }
    for (const BuildingBlock& block : kBuildingBlocks)
        if (strcmp(block.name, name) == 0) return write_lines(block.lines, arg, in);
    emit_line("? %s\n", item);  // a table names a block that does not exist
}

void write_lines(const char* lines, const char* arg, const ShapeInput& in) {
    const char* p = lines;
    while (*p) {
        const char* end = strstr(p, " / ");
        size_t len = end ? static_cast<size_t>(end - p) : strlen(p);
        char item[kItemSize];
        copy_text(item, sizeof item, p, len);
        bool block = item[0] >= 'A' && item[0] <= 'Z' && !strchr(item, ' ');
        if (block)
            write_block(item, in);
        else
            write_instruction(item, arg, in);
        p += len;
        if (end) p += 3;
    }
}

bool shape_fits(const ShapeRow& row, const ShapeInput& in) {
    if (strlen(row.shape) != strlen(in.kind)) return false;
    bool has_operator = false;
    for (int i = 0; row.shape[i]; i++) {
        if (row.shape[i] == '?') {
            has_operator = true;
            continue;
        }
        if (row.shape[i] != in.kind[i]) return false;
    }
    if (has_operator && (in.op == 0 || !strchr(row.operators, in.op))) return false;
    if (!row.literal) return true;
    int k = literal_slot(in.kind);
    return k >= 0 && strcmp(g_word[k], row.literal) == 0;
}

// "A/L": A for addition and subtraction, L for the logic operators.
void note_row_flags(const char* flags, char op) {
    if (!flags) return;
    const char* slash = strchr(flags, '/');
    if (!slash) return note_flags(flags);
    if (op == '+' || op == '-') {
        char first[8];
        snprintf(first, sizeof first, "%.*s", static_cast<int>(slash - flags), flags);
        return note_flags(first);
    }
    note_flags(slash + 1);
}

void raise_warning(TemplateWarning warning, const ShapeInput& in) {
    if (warning == kNoWarning) return;
    if (warning == kSameBit && strcmp(word_or_mark(bit_slot(in.kind, 1)), word_or_mark(bit_slot(in.kind, 2))) != 0)
        return;
    if (warning == kSameAddress) set_warning(":同じアドレスに代入しています\n");
    if (warning == kSameOperands) set_warning(":同じアドレス同士の演算です\n");
    if (warning == kSameBit) set_warning(":同じビットアドレスに代入しています\n");
}

}  // namespace

int literal_slot(const char* kind) { return slot_of(kind, 'Y'); }

char operator_symbol(char letter) {
    static const char kLetters[][2] = {{'p', '+'}, {'m', '-'}, {'a', '&'}, {'x', '^'}, {'o', '|'}};
    for (const auto& pair : kLetters)
        if (pair[0] == letter) return pair[1];
    return '?';
}

int write_template(const char* lines, const ShapeInput& in) {
    write_lines(lines, nullptr, in);
    return g_line_count;
}

int run_shapes(const ShapeRow* table, int rows, const ShapeInput& in) {
    for (int i = 0; i < rows; i++) {
        const ShapeRow& row = table[i];
        if (!shape_fits(row, in)) continue;
        write_template(row.lines, in);
        note_row_flags(row.flags, in.op);
        raise_warning(row.warning, in);
        return g_line_count;
    }
    return kNoShape;
}

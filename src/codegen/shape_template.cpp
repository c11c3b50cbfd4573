// The interpreter of the template notation (shape_template.h): writes a
// template as instruction lines for the statement, and matches an assignment
// against the rows of a shape table.
#include "codegen/shape_template.h"

#include <cstring>
#include <iterator>

#include "base/diag.h"
#include "base/digits.h"
#include "codegen/codegen.h"

namespace {

// The operators: the letter of the compound assignment, the character of
// the three-operand form, the register and the literal instruction.
struct OperatorRow {
    char letter;
    char op;
    const char* wf;
    const char* lw;
};

const OperatorRow kOperators[] = {
    {'p', '+', "addwf", "addlw"}, {'m', '-', "subwf", "sublw"}, {'a', '&', "andwf", "andlw"},
    {'o', '|', "iorwf", "iorlw"}, {'x', '^', "xorwf", "xorlw"},
};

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

// --- The operand names of the notation; digit is the one the name holds ---

void add_register(LineText& line, char digit, const ShapeInput& in) {
    add_string(line, word_or_mark(slot_of(in.kind, digit)));
}

void add_bit(LineText& line, char digit, const ShapeInput& in) {
    add_string(line, word_or_mark(bit_slot(in.kind, digit - '0')));
}

// The low-byte register of a 16-bit operand, or the one after it.
void add_wide_byte(LineText& line, char digit, const ShapeInput& in, unsigned offset) {
    int slot = slot_of(in.kind, digit);
    if (slot < 0) return add_text(line, "?", 1);
    add_hex_operand(line, '%', int_register(slot) + offset);
}

void add_wide_low(LineText& line, char digit, const ShapeInput& in) { add_wide_byte(line, digit, in, 0); }
void add_wide_high(LineText& line, char digit, const ShapeInput& in) { add_wide_byte(line, digit, in, 1); }

void add_literal(LineText& line, char, const ShapeInput& in) { add_string(line, word_or_mark(literal_slot(in.kind))); }

void add_literal_byte(LineText& line, const ShapeInput& in, bool high) {
    int k = literal_slot(in.kind);
    if (k < 0) return add_text(line, "?", 1);
    unsigned value = literal_value(k);
    add_hex_operand(line, '#', high ? value / 256 : value & 0xFF);
}

void add_literal_low(LineText& line, char, const ShapeInput& in) { add_literal_byte(line, in, false); }
void add_literal_high(LineText& line, char, const ShapeInput& in) { add_literal_byte(line, in, true); }

// The STATUS register, then ".%d" and the bit number unless bit is -1.
void add_status(LineText& line, int bit) {
    add_hex_operand(line, '%', static_cast<unsigned>(g_generating->status_bits.status_address));
    if (bit < 0) return;
    char text[16] = ".";
    char* end = put_decimal(text + 1, bit);
    add_text(line, text, static_cast<size_t>(end - text));
}

void add_status_register(LineText& line, char, const ShapeInput&) { add_status(line, -1); }
void add_z(LineText& line, char, const ShapeInput&) { add_status(line, g_generating->status_bits.z_bit); }
void add_c(LineText& line, char, const ShapeInput&) { add_status(line, g_generating->status_bits.c_bit); }
void add_rp0(LineText& line, char, const ShapeInput&) { add_status(line, g_generating->status_bits.rp0_bit); }

void add_label(LineText& line, char, const ShapeInput& in) { add_string(line, in.label ? in.label : "?"); }

// The text of a word as written in its source: the template's own text or
// a building block's.
void add_written(LineText& line, const TemplateWord& w, const char* text) {
    const char* source = w.source ? kBuildingBlocks[w.source - 1].lines : text;
    add_text(line, source + w.offset, w.length);
}

const char* operator_mnemonic(char op, bool wf) {
    for (const OperatorRow& row : kOperators)
        if (row.op == op) return wf ? row.wf : row.lw;
    return "?";
}

// Whether the [hi(k)] lines are written: not when hi(k) is #0000.
bool high_lines_written(const ShapeInput& in) {
    int k = literal_slot(in.kind);
    return k < 0 || literal_value(k) / 256 != 0;
}

int lines_written(const TemplateCode& code, bool high) { return code.always + (high ? code.high : 0); }

// What one write call knows of a template: its text, whether its [hi(k)]
// lines are written, and the lines the same call writes after it.
struct Expansion {
    const ShapeInput& in;
    const char* text;
    bool high;
    int lines_after;
};

void add_jump(LineText& line, const TemplateWord& w, const Expansion& x) {
    int n = w.lines + (x.high ? w.high_lines : 0);
    if (w.piece == TemplatePiece::kJumpToEnd) n += x.lines_after;
    char text[16] = "+";
    char* end = put_decimal(text + 1, n);
    add_text(line, text, static_cast<size_t>(end - text));
}

// The writers of the operand names, in the order of TemplatePiece.
struct NameWriter {
    TemplatePiece piece;
    void (*add)(LineText& line, char digit, const ShapeInput& in);
};

constexpr NameWriter kNameWriters[] = {
    {TemplatePiece::kRegister, add_register},
    {TemplatePiece::kWideLow, add_wide_low},
    {TemplatePiece::kWideHigh, add_wide_high},
    {TemplatePiece::kBit, add_bit},
    {TemplatePiece::kLiteral, add_literal},
    {TemplatePiece::kLiteralLow, add_literal_low},
    {TemplatePiece::kLiteralHigh, add_literal_high},
    {TemplatePiece::kStatus, add_status_register},
    {TemplatePiece::kStatusZ, add_z},
    {TemplatePiece::kStatusC, add_c},
    {TemplatePiece::kStatusRp0, add_rp0},
    {TemplatePiece::kLabel, add_label},
};

constexpr bool name_writers_in_order() {
    for (size_t i = 0; i < std::size(kNameWriters); i++)
        if (static_cast<size_t>(kNameWriters[i].piece) != static_cast<size_t>(TemplatePiece::kRegister) + i)
            return false;
    return std::size(kNameWriters) == std::size(kOperandNames);
}
static_assert(name_writers_in_order(), "one writer per operand name, in the order of TemplatePiece");

void add_word(LineText& line, const TemplateWord& w, const Expansion& x) {
    switch (w.piece) {
    case TemplatePiece::kText: return add_written(line, w, x.text);
    case TemplatePiece::kOperatorWf: return add_string(line, operator_mnemonic(x.in.op, true));
    case TemplatePiece::kOperatorLw: return add_string(line, operator_mnemonic(x.in.op, false));
    case TemplatePiece::kJump:
    case TemplatePiece::kJumpToEnd: return add_jump(line, w, x);
    default: break;
    }
    size_t name = static_cast<size_t>(w.piece) - static_cast<size_t>(TemplatePiece::kRegister);
    kNameWriters[name].add(line, static_cast<char>(w.digit), x.in);
}

void write_code(const TemplateCode& code, const Expansion& x) {
    for (int i = 0; i < code.lines; i++) {
        const TemplateLine& t = code.line[i];
        if (t.only_high && !x.high) continue;
        LineText line = begin_line();
        for (int j = 0; j < t.words; j++) {
            if (j) add_text(line, " ", 1);
            add_word(line, code.word[t.first + j], x);
        }
        end_line(line);
    }
}

bool shape_fits(const ShapeRow& row, const ShapeInput& in) {
    bool has_operator = false;
    size_t i = 0;
    for (; row.shape[i] && in.kind[i]; i++) {
        if (row.shape[i] == '?')
            has_operator = true;
        else if (row.shape[i] != in.kind[i])
            return false;
    }
    if (row.shape[i] || in.kind[i]) return false;  // the lengths differ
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
        size_t n = static_cast<size_t>(slash - flags);
        if (n > sizeof first - 1) n = sizeof first - 1;
        memcpy(first, flags, n);
        first[n] = 0;
        return note_flags(first);
    }
    note_flags(slash + 1);
}

void raise_warning(TemplateWarning warning, const ShapeInput& in) {
    if (warning == kNoWarning) return;
    if (warning == kSameBit && strcmp(word_or_mark(bit_slot(in.kind, 1)), word_or_mark(bit_slot(in.kind, 2))) != 0)
        return;
    if (warning == kSameAddress) report(Msg::kSameAddressAssigned);
    if (warning == kSameOperands) report(Msg::kSameAddressOperands);
    if (warning == kSameBit) report(Msg::kSameBitAssigned);
}

}  // namespace

int literal_slot(const char* kind) { return slot_of(kind, 'Y'); }

char operator_symbol(char letter) {
    for (const OperatorRow& row : kOperators)
        if (row.letter == letter) return row.op;
    return '?';
}

int write_template(const Template& lines, const ShapeInput& in) {
    const TemplateCode& code = lines.code();
    bool high = code.high && high_lines_written(in);
    write_code(code, Expansion{in, lines.text(), high, 0});
    return g_line_count;
}

int write_templates(std::initializer_list<const Template*> pieces, const ShapeInput& in) {
    bool high = false;
    for (const Template* piece : pieces)
        if (piece->code().high) high = high_lines_written(in);
    int after = 0;
    for (const Template* piece : pieces) after += lines_written(piece->code(), high);
    for (const Template* piece : pieces) {
        after -= lines_written(piece->code(), high);
        write_code(piece->code(), Expansion{in, piece->text(), high, after});
    }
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

// The interpreter of the template notation (shape_template.h): writes a
// template as instruction lines for the statement, and matches an assignment
// against the rows of a shape table.
#include "codegen/shape_template.h"

#include <bit>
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

constexpr size_t kItemSize = 96;

bool starts_with(Word w, const char* prefix) {
    size_t n = strlen(prefix);
    return w.length >= n && memcmp(w.text, prefix, n) == 0;
}

Word rest_after(Word w, size_t n) { return Word{w.text + n, w.length - n}; }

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

// '#' in a name stands for the one digit it holds.
struct OperandName {
    const char* name;
    void (*add)(LineText& line, char digit, const ShapeInput& in);
};

constexpr OperandName kOperandNames[] = {
    {"r#", add_register},
    {"i#.lo", add_wide_low},
    {"i#.hi", add_wide_high},
    {"b#", add_bit},
    {"k", add_literal},
    {"lo(k)", add_literal_low},
    {"hi(k)", add_literal_high},
    {"S", add_status_register},
    {"S.Z", add_z},
    {"S.C", add_c},
    {"S.RP0", add_rp0},
    {"L", add_label},
};

// For each first character, a bit for each name that begins with it: most
// operand words (#0, #1, +3) begin with no name and are copied at once.
struct NameIndex {
    unsigned short rows[128];
    constexpr NameIndex() : rows() {
        for (size_t i = 0; i < std::size(kOperandNames); i++)
            rows[static_cast<unsigned char>(kOperandNames[i].name[0]) & 127] |= static_cast<unsigned short>(1u << i);
    }
};

static_assert(std::size(kOperandNames) <= 16, "a NameIndex row holds 16 names");
constexpr NameIndex kNameIndex;

// The word is the name, its '#' matched by a digit, which goes to digit.
bool names(Word w, const char* name, char& digit) {
    for (size_t i = 0; i < w.length; i++) {
        char c = w.text[i];
        if (name[i] == '#' && c >= '0' && c <= '9')
            digit = c;
        else if (name[i] != c)
            return false;
    }
    return name[w.length] == 0;
}

// The text of one template operand (a word of at least one character) for
// the statement.
void add_operand(LineText& line, Word t, const ShapeInput& in) {
    unsigned char first = static_cast<unsigned char>(t.text[0]);
    unsigned rows = first < 128 ? kNameIndex.rows[first] : 0;
    char digit = 0;
    for (; rows; rows &= rows - 1) {
        const OperandName& n = kOperandNames[std::countr_zero(rows)];
        if (names(t, n.name, digit)) return n.add(line, digit, in);
    }
    add_text(line, t.text, t.length);
}

const char* operator_mnemonic(Word word, char op) {
    for (const OperatorRow& row : kOperators)
        if (row.op == op) return word.is("OPwf") ? row.wf : row.lw;
    return "?";
}

// The next blank-separated word of text before end, or an empty word at end.
Word next_word(const char*& p, const char* end) {
    while (p < end && *p == ' ') p++;
    const char* start = p;
    while (p < end && *p != ' ') p++;
    return Word{start, static_cast<size_t>(p - start)};
}

// "src" followed by a suffix, with the building block's argument in place of
// "src", cut to the length of a template item.
Word with_argument(Word word, Word arg, char (&out)[kItemSize]) {
    size_t n = arg.length < kItemSize - 1 ? arg.length : kItemSize - 1;
    memcpy(out, arg.text, n);
    Word suffix = rest_after(word, 3);
    size_t m = suffix.length < kItemSize - 1 - n ? suffix.length : kItemSize - 1 - n;
    memcpy(out + n, suffix.text, m);
    return Word{out, n + m};
}

// The templates one call writes, one after another: their local labels, and
// their end, which >end names.
struct Sequence {
    const char* const* pieces;
    size_t count;
};

// Where the interpreter stands: the piece, and the item after the current one.
struct Place {
    const Sequence& seq;
    size_t piece;
    const char* after;
};

// Whether the line of an instruction item is written: not when its
// "[hi(k)] " condition fails. The condition is taken off the item.
bool line_written(Word& item, const ShapeInput& in) {
    static const char kCondition[] = "[hi(k)] ";
    if (!starts_with(item, kCondition)) return true;
    item = rest_after(item, strlen(kCondition));
    int k = literal_slot(in.kind);
    return k < 0 || literal_value(k) / 256 != 0;
}

// The lines an item writes.
int item_lines(Word item, const ShapeInput& in) {
    if (is_label_item(item)) return 0;
    if (!is_block_item(item)) return line_written(item, in) ? 1 : 0;
    const BuildingBlock* block = find_block(block_name(item));
    int n = 0;
    for (const char* p = block ? block->lines : ""; *p; p = next_item(item_end(p)))
        n += item_lines(Word{p, static_cast<size_t>(item_end(p) - p)}, in);
    return n;
}

// The relative jump from the current line to the label `name` further on
// (or to the end of the sequence), as "+N".
void add_jump(LineText& line, const Place& at, Word name, const ShapeInput& in) {
    int n = 1;  // the jump's own line
    size_t piece = at.piece;
    for (const char* p = at.after;;) {
        if (!*p) {
            if (++piece == at.seq.count) break;  // the end of the sequence
            p = at.seq.pieces[piece];
            continue;
        }
        const char* end = item_end(p);
        Word item{p, static_cast<size_t>(end - p)};
        if (is_label_item(item) && label_name(item).same(name)) break;
        n += item_lines(item, in);
        p = next_item(end);
    }
    char text[16] = "+";
    char* end = put_decimal(text + 1, n);
    add_text(line, text, static_cast<size_t>(end - text));
}

// One instruction line of a template: the mnemonic (OPwf and OPlw stand for
// the operator's), then each operand with "src" replaced by the building
// block's argument (arg.text nullptr: none).
void write_instruction(Word item, Word arg, const Place& at, const ShapeInput& in) {
    if (!line_written(item, in)) return;
    LineText line = begin_line();
    const char* p = item.text;
    const char* end = item.text + item.length;
    Word mnemonic = next_word(p, end);
    if (starts_with(mnemonic, "OP"))
        add_string(line, operator_mnemonic(mnemonic, in.op));
    else
        add_text(line, mnemonic.text, mnemonic.length);
    for (Word word = next_word(p, end); word.length; word = next_word(p, end)) {
        add_text(line, " ", 1);
        char operand[kItemSize];
        if (word.text[0] == '>') {
            add_jump(line, at, rest_after(word, 1), in);
            continue;
        }
        if (arg.text && starts_with(word, "src")) word = with_argument(word, arg, operand);
        add_operand(line, word, in);
    }
    end_line(line);
}

void write_sequence(const Sequence& seq, Word arg, const ShapeInput& in);

// A building block, NAME or NAME(arg); the templates name only blocks that
// exist.
void write_block(Word item, const ShapeInput& in) {
    const char* end = item.text + item.length;
    Word name = block_name(item);
    Word arg{nullptr, 0};
    if (name.length < item.length) {
        const char* open = item.text + name.length;
        const char* close = static_cast<const char*>(memchr(open + 1, ')', static_cast<size_t>(end - open - 1)));
        arg = Word{open + 1, static_cast<size_t>((close ? close : end) - open - 1)};
    }
    const BuildingBlock* block = find_block(name);
    if (!block) return;
    const char* const pieces[] = {block->lines};
    write_sequence(Sequence{pieces, 1}, arg, in);
}

void write_sequence(const Sequence& seq, Word arg, const ShapeInput& in) {
    for (size_t piece = 0; piece < seq.count; piece++) {
        for (const char* p = seq.pieces[piece]; *p;) {
            const char* end = item_end(p);
            Word item{p, static_cast<size_t>(end - p)};
            p = next_item(end);
            if (is_label_item(item)) continue;
            if (is_block_item(item))
                write_block(item, in);
            else
                write_instruction(item, arg, Place{seq, piece, p}, in);
        }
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

int write_template(Template lines, const ShapeInput& in) {
    const char* const pieces[] = {lines.text()};
    write_sequence(Sequence{pieces, 1}, Word{nullptr, 0}, in);
    return g_line_count;
}

int write_templates(std::initializer_list<Template> pieces, const ShapeInput& in) {
    const char* texts[4];  // the 16-bit conditions write four
    size_t n = 0;
    for (Template piece : pieces)
        if (n < std::size(texts)) texts[n++] = piece.text();
    write_sequence(Sequence{texts, n}, Word{nullptr, 0}, in);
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

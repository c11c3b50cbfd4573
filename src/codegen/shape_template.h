// The template notation of pass 9 and its interpreter. Every instruction
// sequence that an assignment or a condition becomes is written as a template
// in this notation and expanded for the statement at hand:
//   lines separated by " / ", each a mnemonic and its operands, separated by
//   blanks; the operands name the statement's texts by its kind letters:
//   r0 r1 r2         the word of the register operand with letter 0, 1, 2;
//   i5.lo i6.hi ...  the low or high byte register of the 16-bit operand with
//                    letter 5, 6, 7;
//   k lo(k) hi(k)    the literal (letter Y) as written, its low byte, its high
//                    byte;
//   b1 b2 b3         the first, second, third bit operand from the left;
//   S S.Z S.C S.RP0  the STATUS register and its bits;
//   L                the jump target of a condition;
//   OPwf OPlw        as the mnemonic: the register or literal instruction of
//                    the operator;
//   NAME, NAME(i6)   as a whole line: a building block (ADD16, SUB16, ADDK,
//                    SUBK, LOGIC16, LOGICK, COPY, LOADK, NEG, INVERT), with
//                    "src" in it standing for the argument;
//   [hi(k)] line     the line is written only when hi(k) is not #0000;
//   name:            as a whole line: a local label, which writes nothing;
//   >name            the relative jump to the local label further on, as
//                    "+N" with N the lines from this one to the label's;
//                    >end is the end of the template (of all the templates
//                    one call writes, of the block in a building block);
//   anything else    copied as written (#0, #1, #00FF, ...).
// A name the statement has no operand for is written as "?".
//
// Every template is a Template, whose constructor runs when the program is
// built: a template that names an unknown building block, or jumps to a
// label it does not define further on, does not compile.
//
// The assignment generator keeps its templates in shape tables (ShapeRow):
// the first row whose shape fits the statement gives the lines, the flags
// left valid and the warning.
#pragma once

#include <cstddef>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <type_traits>

// Building blocks of the 16-bit templates; "src" is the argument. A block's
// lines name no other block.
struct BuildingBlock {
    const char* name;
    const char* lines;
};

inline constexpr BuildingBlock kBuildingBlocks[] = {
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
    {"INVERT", "btfss b1 / goto >set / bcf b1 / goto >end / set: / bsf b1"},
};

// --- Reading the notation (also while the program is built) ---

// A piece of template text, read in place: where it starts and its length.
struct Word {
    const char* text;
    size_t length;

    constexpr bool is(const char* name) const {
        for (size_t i = 0; i < length; i++)
            if (name[i] != text[i]) return false;
        return name[length] == 0;
    }
    constexpr bool same(Word other) const {
        if (other.length != length) return false;
        for (size_t i = 0; i < length; i++)
            if (other.text[i] != text[i]) return false;
        return true;
    }
    constexpr bool contains(char c) const {
        for (size_t i = 0; i < length; i++)
            if (text[i] == c) return true;
        return false;
    }
};

// The end of the template item at p: the next " / " or the end of the text.
constexpr const char* item_end(const char* p) {
    if (!std::is_constant_evaluated()) {  // the library's search, per statement
        for (const char* slash = strchr(p, '/'); slash; slash = strchr(slash + 1, '/'))
            if (slash > p && slash[-1] == ' ' && slash[1] == ' ') return slash - 1;
        return p + strlen(p);
    }
    for (const char* q = p; *q; q++)
        if (q > p && q[-1] == ' ' && q[0] == '/' && q[1] == ' ') return q - 1;
    const char* end = p;
    while (*end) end++;
    return end;
}

// The item after the one that ends at end.
constexpr const char* next_item(const char* end) { return *end ? end + 3 : end; }

// A building block: a capital letter first and no blank.
constexpr bool is_block_item(Word item) {
    return item.length > 0 && item.text[0] >= 'A' && item.text[0] <= 'Z' && !item.contains(' ');
}

// A local label, "name:"; its name without the colon.
constexpr bool is_label_item(Word item) {
    return item.length > 1 && item.text[item.length - 1] == ':' && !item.contains(' ');
}
constexpr Word label_name(Word item) { return Word{item.text, item.length - 1}; }

// The building block's name: the item up to its "(".
constexpr Word block_name(Word item) {
    size_t n = 0;
    while (n < item.length && item.text[n] != '(') n++;
    return Word{item.text, n};
}

constexpr const BuildingBlock* find_block(Word name) {
    for (const BuildingBlock& block : kBuildingBlocks)
        if (name.is(block.name)) return &block;
    return nullptr;
}

// Whether a building block of that name exists. By index, not through a
// pointer or reference: the sanitizers' null checks on those are no
// constant expressions, and this runs while the program is built.
constexpr bool block_exists(Word name) {
    for (size_t i = 0; i < std::size(kBuildingBlocks); i++)
        if (name.is(kBuildingBlocks[i].name)) return true;
    return false;
}

// Whether a label `name:` stands among the items from p on.
constexpr bool defines_label(const char* p, Word name) {
    for (; *p; p = next_item(item_end(p))) {
        Word item{p, static_cast<size_t>(item_end(p) - p)};
        if (is_label_item(item) && label_name(item).same(name)) return true;
    }
    return false;
}

// Every jump of the instruction item at p goes to end or to a label further
// on.
constexpr bool jumps_resolve(Word item, const char* after) {
    for (size_t i = 0; i < item.length; i++) {
        if (item.text[i] != '>' || (i > 0 && item.text[i - 1] != ' ')) continue;
        size_t n = 1;
        while (i + n < item.length && item.text[i + n] != ' ') n++;
        Word name{item.text + i + 1, n - 1};
        if (!name.is("end") && !defines_label(after, name)) return false;
    }
    return true;
}

// The checks of a template: every building block exists (blocks = false:
// none may stand here), every label is defined once and not named end, every
// jump lands.
constexpr bool template_is_valid(const char* lines, bool blocks = true) {
    for (const char* p = lines; *p;) {
        const char* end = item_end(p);
        Word item{p, static_cast<size_t>(end - p)};
        p = next_item(end);
        if (is_label_item(item)) {
            if (label_name(item).is("end") || defines_label(p, label_name(item))) return false;
        } else if (is_block_item(item)) {
            if (!blocks || !block_exists(block_name(item))) return false;
        } else if (!jumps_resolve(item, p)) {
            return false;
        }
    }
    return true;
}

constexpr bool blocks_are_valid() {
    for (size_t i = 0; i < std::size(kBuildingBlocks); i++)
        if (!template_is_valid(kBuildingBlocks[i].lines, false)) return false;
    return true;
}
static_assert(blocks_are_valid(), "a building block names another block or jumps to no label");

// Called only when a template is wrong: not a constant expression, so the
// build stops at the template.
void template_names_unknown_block_or_label();

// A template, checked when the program is built.
class Template {
public:
    consteval Template(const char* lines) : lines_(lines) {
        if (!template_is_valid(lines)) template_names_unknown_block_or_label();
    }
    const char* text() const { return lines_; }
    bool empty() const { return lines_[0] == 0; }

private:
    const char* lines_;
};

// A shape that no row of a table holds (the caller goes on searching or
// refuses the statement).
constexpr int kNoShape = -1;

enum TemplateWarning {
    kNoWarning,
    kSameAddress,   // the destination combined with itself
    kSameOperands,  // the same operand twice on the right
    kSameBit,       // both bits of a bit assignment are the same word
};

struct ShapeRow {
    const char* shape;      // the KindLine; '?' stands for the operator letter
    const char* operators;  // operator characters the row covers ("" when no '?')
    const char* literal;    // the literal text the row needs; nullptr for any
    Template lines;
    const char* flags;  // flag pattern; "A/L": A for + and -, L for & | ^; nullptr none
    TemplateWarning warning;
};

template <int N>
constexpr int rows_of(const ShapeRow (&)[N]) {
    return N;
}

// The statement as the templates see it: its kind letters (the word of
// letter i is in slot Wi), the character of its operator ('+', '-', '&',
// '|', '^', or 0) and the jump target of a condition (nullptr for an
// assignment).
struct ShapeInput {
    const char* kind;
    char op;
    const char* label = nullptr;
};

// The first row of the table whose shape, operator and literal fit the
// statement: its lines are written, its flags noted and its warning raised.
// Returns the line count, or kNoShape.
int run_shapes(const ShapeRow* table, int rows, const ShapeInput& in);

// Writes the lines of one template for the statement (no flags, no warning);
// returns the line count so far.
int write_template(Template lines, const ShapeInput& in);
// Writes templates one after another as one: their >end is the end of the
// last.
int write_templates(std::initializer_list<Template> pieces, const ShapeInput& in);

// The slot of the literal of the statement (its letter 'Y'), or -1.
int literal_slot(const char* kind);

// 'p' '+', 'm' '-', 'a' '&', 'x' '^', 'o' '|'; every other letter '?'.
char operator_symbol(char letter);

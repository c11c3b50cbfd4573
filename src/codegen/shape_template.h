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
// label it does not define further on, does not compile. The constructor
// also reads the text into the compiled form the interpreter runs (below);
// a building block's "src" with its argument must make an operand name.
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

// --- The compiled form: what the interpreter reads per statement ---
//
// A Template reads its text once, while the program is built, into lines of
// words that say what each word stands for: building blocks expanded (their
// "src" replaced by the argument), operand names looked up, local labels
// turned into the line counts of the jumps. Per statement only the words
// that depend on the statement are filled in.

// What a word of a compiled line stands for.
enum class TemplatePiece : unsigned char {
    kText,         // copied as written
    kOperatorWf,   // OPwf: the operator's register instruction
    kOperatorLw,   // OPlw (any other OP...): its literal instruction
    kJump,         // >name: "+N", N fixed when built (but for [hi(k)] lines)
    kJumpToEnd,    // >end of the template: as kJump, plus the lines of the
                   // templates the same call writes after it
    kRegister,     // r#
    kWideLow,      // i#.lo
    kWideHigh,     // i#.hi
    kBit,          // b#
    kLiteral,      // k
    kLiteralLow,   // lo(k)
    kLiteralHigh,  // hi(k)
    kStatus,       // S
    kStatusZ,      // S.Z
    kStatusC,      // S.C
    kStatusRp0,    // S.RP0
    kLabel,        // L
};

// The operand names of the notation; '#' in a name stands for the one digit
// it holds.
struct OperandName {
    const char* name;
    TemplatePiece piece;
};

inline constexpr OperandName kOperandNames[] = {
    {"r#", TemplatePiece::kRegister},       {"i#.lo", TemplatePiece::kWideLow},
    {"i#.hi", TemplatePiece::kWideHigh},    {"b#", TemplatePiece::kBit},
    {"k", TemplatePiece::kLiteral},         {"lo(k)", TemplatePiece::kLiteralLow},
    {"hi(k)", TemplatePiece::kLiteralHigh}, {"S", TemplatePiece::kStatus},
    {"S.Z", TemplatePiece::kStatusZ},       {"S.C", TemplatePiece::kStatusC},
    {"S.RP0", TemplatePiece::kStatusRp0},   {"L", TemplatePiece::kLabel},
};

// One word of a compiled line.
struct TemplateWord {
    TemplatePiece piece = TemplatePiece::kText;
    unsigned char source = 0;      // kText: 0 the template's text, i + 1 building block i
    unsigned char length = 0;      // kText: its length
    unsigned char digit = 0;       // the digit the name holds ('5' of i5.lo)
    unsigned short offset = 0;     // kText: where it starts in its source
    unsigned char lines = 0;       // jumps: the lines from the jump to its label, its own
                                   // counted, those of [hi(k)] not
    unsigned char high_lines = 0;  // jumps: the [hi(k)] lines among them
};

constexpr int kTemplateLines = 12;  // the longest template: NEG / ADDK
constexpr int kTemplateWords = 32;  // mnemonics and operands of all its lines

// A line: its words, from first on, the mnemonic first.
struct TemplateLine {
    unsigned char first = 0;
    unsigned char words = 0;
    bool only_high = false;  // "[hi(k)]": written only when hi(k) is not #0000
};

// The lines of one template, blocks expanded.
struct TemplateCode {
    TemplateLine line[kTemplateLines];
    TemplateWord word[kTemplateWords];
    unsigned char lines = 0;
    unsigned char words = 0;
    unsigned char always = 0;  // the lines always written
    unsigned char high = 0;    // the [hi(k)] lines
};

// Called only when a template is wrong: not a constant expression, so the
// build stops at the template.
void template_names_unknown_block_or_label();
void template_too_long_or_argument_names_no_operand();

// The lines written from the items at p on up to the label `name:` (or to
// the end of the text): those always written and those of [hi(k)].
struct LineCount {
    int always = 0;
    int high = 0;
};

inline constexpr char kOnlyWhenHigh[] = "[hi(k)] ";

constexpr bool only_when_high(Word item) {
    for (size_t i = 0; kOnlyWhenHigh[i]; i++)
        if (i >= item.length || item.text[i] != kOnlyWhenHigh[i]) return false;
    return true;
}

constexpr LineCount count_lines_to(const char* p, Word name);

constexpr void count_item(LineCount& count, Word item) {
    if (is_label_item(item)) return;
    if (is_block_item(item)) {
        for (size_t i = 0; i < std::size(kBuildingBlocks); i++) {
            if (!block_name(item).is(kBuildingBlocks[i].name)) continue;
            LineCount block = count_lines_to(kBuildingBlocks[i].lines, Word{"", 0});  // to its end
            count.always += block.always;
            count.high += block.high;
        }
        return;
    }
    if (only_when_high(item))
        count.high++;
    else
        count.always++;
}

constexpr LineCount count_lines_to(const char* p, Word name) {
    LineCount count;
    for (; *p; p = next_item(item_end(p))) {
        Word item{p, static_cast<size_t>(item_end(p) - p)};
        if (is_label_item(item) && label_name(item).same(name)) break;
        count_item(count, item);
    }
    return count;
}

// The next blank-separated word of text before end, or an empty word at end.
constexpr Word next_template_word(const char*& p, const char* end) {
    while (p < end && *p == ' ') p++;
    const char* start = p;
    while (p < end && *p != ' ') p++;
    return Word{start, static_cast<size_t>(p - start)};
}

// The operand name the word is, its digit to digit; -1 for none.
constexpr int operand_name_of(Word w, unsigned char& digit) {
    for (size_t row = 0; row < std::size(kOperandNames); row++) {
        const char* name = kOperandNames[row].name;
        size_t i = 0;
        unsigned char held = 0;
        for (; i < w.length && name[i]; i++) {
            char c = w.text[i];
            if (name[i] == '#' && c >= '0' && c <= '9')
                held = static_cast<unsigned char>(c);
            else if (name[i] != c)
                break;
        }
        if (i == w.length && name[i] == 0) {
            digit = held;
            return static_cast<int>(row);
        }
    }
    return -1;
}

// Where the text of a template item comes from: the template's own text
// (source 0) or building block source - 1, whose argument is arg.
struct TemplateSource {
    const char* text;
    unsigned char source;
    Word arg;
};

constexpr bool starts_with_word(Word w, const char* prefix) {
    size_t i = 0;
    for (; prefix[i]; i++)
        if (i >= w.length || w.text[i] != prefix[i]) return false;
    return true;
}

// The word of an operand: a jump, a name, or text as written. "src" in a
// building block with an argument is the argument; the two together must
// make an operand name.
constexpr TemplateWord compile_operand(Word w, const TemplateSource& from, const char* after, bool outermost) {
    TemplateWord out;
    if (w.text[0] == '>') {
        Word name{w.text + 1, w.length - 1};
        LineCount count = count_lines_to(after, name);
        out.piece = outermost && name.is("end") ? TemplatePiece::kJumpToEnd : TemplatePiece::kJump;
        out.lines = static_cast<unsigned char>(1 + count.always);
        out.high_lines = static_cast<unsigned char>(count.high);
        return out;
    }
    char joined[32] = {};
    if (from.arg.text && starts_with_word(w, "src")) {
        size_t n = 0;
        for (size_t i = 0; i < from.arg.length && n < sizeof joined - 1; i++) joined[n++] = from.arg.text[i];
        for (size_t i = 3; i < w.length && n < sizeof joined - 1; i++) joined[n++] = w.text[i];
        int row = operand_name_of(Word{joined, n}, out.digit);
        if (row < 0) template_too_long_or_argument_names_no_operand();
        out.piece = kOperandNames[row].piece;
        return out;
    }
    int row = operand_name_of(w, out.digit);
    if (row >= 0) {
        out.piece = kOperandNames[row].piece;
        return out;
    }
    out.source = from.source;
    out.offset = static_cast<unsigned short>(w.text - from.text);
    out.length = static_cast<unsigned char>(w.length);
    return out;
}

// The mnemonic: OPwf, OPlw, or text as written.
constexpr TemplateWord compile_mnemonic(Word w, const TemplateSource& from) {
    TemplateWord out;
    if (starts_with_word(w, "OP")) {
        out.piece = w.is("OPwf") ? TemplatePiece::kOperatorWf : TemplatePiece::kOperatorLw;
        return out;
    }
    out.source = from.source;
    out.offset = static_cast<unsigned short>(w.text - from.text);
    out.length = static_cast<unsigned char>(w.length);
    return out;
}

constexpr void add_compiled_word(TemplateCode& code, TemplateLine& line, TemplateWord word) {
    if (code.words == kTemplateWords) template_too_long_or_argument_names_no_operand();
    code.word[code.words++] = word;
    line.words++;
}

constexpr void compile_instruction(TemplateCode& code, Word item, const TemplateSource& from, const char* after,
                                   bool outermost) {
    if (code.lines == kTemplateLines) template_too_long_or_argument_names_no_operand();
    TemplateLine& line = code.line[code.lines++];
    line.first = code.words;
    line.only_high = only_when_high(item);
    if (line.only_high) {
        constexpr size_t n = sizeof kOnlyWhenHigh - 1;
        item = Word{item.text + n, item.length - n};
        code.high++;
    } else {
        code.always++;
    }
    const char* p = item.text;
    const char* end = item.text + item.length;
    add_compiled_word(code, line, compile_mnemonic(next_template_word(p, end), from));
    for (Word w = next_template_word(p, end); w.length; w = next_template_word(p, end))
        add_compiled_word(code, line, compile_operand(w, from, after, outermost));
}

// The items of a text, building blocks expanded; outermost: the text is
// the template's own.
constexpr void compile_items(TemplateCode& code, const TemplateSource& from, bool outermost) {
    for (const char* p = from.text; *p;) {
        const char* end = item_end(p);
        Word item{p, static_cast<size_t>(end - p)};
        p = next_item(end);
        if (is_label_item(item)) continue;
        if (!is_block_item(item)) {
            compile_instruction(code, item, from, p, outermost);
            continue;
        }
        Word name = block_name(item);
        Word arg{nullptr, 0};
        if (name.length < item.length) {  // NAME(arg): up to ")" or the end
            size_t close = name.length + 1;
            while (close < item.length && item.text[close] != ')') close++;
            arg = Word{item.text + name.length + 1, close - name.length - 1};
        }
        for (size_t i = 0; i < std::size(kBuildingBlocks); i++)
            if (name.is(kBuildingBlocks[i].name))
                compile_items(code, TemplateSource{kBuildingBlocks[i].lines, static_cast<unsigned char>(i + 1), arg},
                              false);
    }
}

constexpr TemplateCode compile_template(const char* lines) {
    TemplateCode code;
    compile_items(code, TemplateSource{lines, 0, Word{nullptr, 0}}, true);
    return code;
}

// A template, checked and compiled when the program is built.
class Template {
public:
    consteval Template(const char* lines) : lines_(lines) {
        if (!template_is_valid(lines)) template_names_unknown_block_or_label();
        code_ = compile_template(lines);
    }
    const char* text() const { return lines_; }
    bool empty() const { return lines_[0] == 0; }
    const TemplateCode& code() const { return code_; }

private:
    const char* lines_;
    TemplateCode code_;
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
int write_template(const Template& lines, const ShapeInput& in);
// Writes templates one after another as one: their >end is the end of the
// last.
int write_templates(std::initializer_list<const Template*> pieces, const ShapeInput& in);

// The slot of the literal of the statement (its letter 'Y'), or -1.
int literal_slot(const char* kind);

// 'p' '+', 'm' '-', 'a' '&', 'x' '^', 'o' '|'; every other letter '?'.
char operator_symbol(char letter);

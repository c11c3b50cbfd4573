// Pass 4: every token of a statement gets a kind letter and a class letter
// (forms/letters.h).
#include <cstdio>
#include <cstring>

#include "base/arena.h"
#include "base/diag.h"
#include "base/text.h"
#include "defs/reserved.h"
#include "defs/word_index.h"
#include "forms/letters.h"
#include "forms/operand.h"
#include "forms/record.h"
#include "front/front.h"
#include "front/records.h"
#include "source/charcheck.h"

namespace {

struct WordKind {
    const char* word;
    char kind;
};

// Operators, matched as whole tokens.
constexpr WordKind kOperators[] = {
    {"=", kKindAssign},     {"==", kKindEqual},      {"+=", kKindAddAssign}, {"-=", kKindSubAssign},
    {"++", kKindIncrement}, {"--", kKindDecrement},  {">=", kKindAtLeast},   {"=>", kKindAtLeast},
    {"<=", kKindAtMost},    {"=<", kKindAtMost},     {"!=", kKindNotEqual},  {">", kKindGreater},
    {"<", kKindLess},       {"&=", kKindAndAssign},  {"^=", kKindXorAssign}, {"|=", kKindOrAssign},
    {"&", kKindBitAnd},     {"^", kKindBitXor},      {"|", kKindBitOr},      {"+", kKindPlus},
    {"-", kKindMinus},      {"&&", kKindAnd},        {"||", kKindOr},        {"->", kKindAssignTo},
    {"~", kKindComplement}, {">>", kKindShiftRight}, {"<<", kKindShiftLeft},
};

// Words of the statement language.
constexpr WordKind kKeywords[] = {
    {"w", kKindW},       {"do", kKindDo},       {"while", kKindWhile},       {"if", kKindIf},
    {"else", kKindElse}, {"break", kKindBreak}, {"continue", kKindContinue},
};

// Directive tokens; the last two end the letters of the statement.
constexpr WordKind kDirectives[] = {
    {"#cnf", kKindConfig}, {"#lbl", kKindLabel}, {"#print", kKindPrint}, {"#dat", kKindData}, {"#org", kKindOrigin},
};

// A token of the statement line, where it stands: the line is not copied.
using Token = TextToken;

constexpr WordIndex kOperatorTable(kOperators);
constexpr WordIndex kKeywordTable(kKeywords);
constexpr WordIndex kDirectiveTable(kDirectives);

// The kind letter of the token in the table, 0 where it has none.
template <class Index>
char find_kind(const Index& table, Token token) {
    const WordKind* row = table.find(token.p, token.n);
    return row ? row->kind : 0;
}

// Remembered operand tokens of one numbering scope.
struct OperandSlots {
    Token token[kNumberedOperands];
    int used;
};

struct Scope {
    OperandSlots reg, wide;
    void clear() { reg.used = wide.used = 0; }
};

bool same_bytes(Token a, Token b) { return a.n == b.n && memcmp(a.p, b.p, a.n) == 0; }

// The digit of an operand: its place in the table, remembered if new.
// Returns 0 when a fifth distinct operand does not fit.
char operand_digit(OperandSlots& slots, Token token, char first) {
    for (int i = 0; i < slots.used; i++)
        if (same_bytes(slots.token[i], token)) return static_cast<char>(first + i);
    if (slots.used == kNumberedOperands) return 0;
    slots.token[slots.used] = token;
    return static_cast<char>(first + slots.used++);
}

// The token as a zero-terminated text, for messages.
const char* token_text(Token token) {
    static char text[kLineBufferSize];
    size_t n = token.n < sizeof text ? token.n : sizeof text - 1;
    memcpy(text, token.p, n);
    text[n] = 0;
    return text;
}

enum TokenResult { kLetter, kStop, kFault };

// The kind letter of a resolved operand; kLetter with kind 0 for a token of
// no operand's shape.
TokenResult kind_of_operand(Token token, Scope& scope, char& kind) {
    OperandShape shape = operand_shape(token.p, token.n);
    bool wide = shape == kWideShape;
    switch (shape) {
    case kLiteralShape: kind = kKindLiteral; return kLetter;
    case kWideLiteralShape: kind = kKindWideLiteral; return kLetter;
    case kBitShape: kind = kKindBit; return kLetter;
    case kLiteralBitShape: report(Msg::kBitdefAsConstant); return kFault;
    case kRegisterShape:
    case kWideShape:
        kind = operand_digit(wide ? scope.wide : scope.reg, token, wide ? kKindWide : kKindRegister);
        if (kind) return kLetter;
        report(wide ? PlainMessage(Msg::kExpression1) : PlainMessage(Msg::kExpression2));
        return kFault;
    case kNotOperand: break;
    }
    kind = 0;
    return kLetter;
}

// An instruction's word: a mnemonic, or a pseudo-instruction as the first
// token of the line (where pass 3 took it for one, and only there).
bool is_instruction_word(Token token, bool first) {
    if (first && is_pseudo_word(token.p, token.n)) return true;
    return reserved_word(token.p, token.n).kind == kMnemonicWord;
}

// Decides the kind letter of one token; kStop ends the letters of the line.
TokenResult kind_of_token(Token token, bool first_token, Scope& scope, char& kind) {
    size_t len = token.n;
    unsigned char first = static_cast<unsigned char>(len ? token.p[0] : 0);
    if (first == '#') {
        kind = find_kind(kDirectiveTable, token);
        if (kind == kKindData || kind == kKindOrigin) return kStop;
        if (kind) return kLetter;
    }
    TokenResult operand = kind_of_operand(token, scope, kind);
    if (operand != kLetter || kind) return operand;
    if (pass2_class(first) & kBitOperator) {
        kind = find_kind(kOperatorTable, token);
        if (kind) return kLetter;
    }
    if (pass2_class(first) & kBitNameStart) {
        kind = find_kind(kKeywordTable, token);
        if (!kind) kind = is_instruction_word(token, first_token) ? kKindMnemonic : kKindName;
        return kLetter;
    }
    if ((pass2_class(first) & kBitBracket) && len == 1 && strchr("{}()", first)) {
        kind = static_cast<char>(first);
        if (first == kKindClose) scope.clear();
        return kLetter;
    }
    report(Msg::kUnreadableToken, token_text(token));
    return kFault;
}

// Writes the kind letters and the class letters of the statement, each line
// ended by a line feed; returns the number of letters.
int statement_letters(const char* text, char* kind, char* cls, bool& ok) {
    static Scope scope;
    scope.clear();
    int n = 0, open = 0, close = 0;
    ok = true;
    TextTokens walk = text_tokens(text);
    Token token;
    while (ok && next_text_token(walk, token)) {
        char letter = 0;
        TokenResult r = kind_of_token(token, n == 0, scope, letter);
        if (r == kFault) {
            ok = false;
            continue;
        }
        kind[n] = letter;
        cls[n++] = class_letter(letter);
        open += letter == kKindOpen;
        close += letter == kKindClose;
        if (r == kStop) break;
        // A table of retlw words: the mnemonic's letter only.
        if (n == 1 && letter == kKindMnemonic && is_retlw_table(text)) break;
    }
    kind[n] = cls[n] = '\n';
    kind[n + 1] = cls[n + 1] = 0;
    if (ok && open != close) {
        report(Msg::kBracketCount);
        ok = false;
    }
    return n;
}

}  // namespace

bool tokenize_statement(const char* text, char* kind, char* cls) {
    bool ok;
    statement_letters(text, kind, cls, ok);
    return ok;
}

void pass4_prepare(Run&) {}

int pass4_record(PassRecord& rec, bool&) {
    static auto& kind = work_buffer<char[kLineBufferSize]>();
    static auto& cls = work_buffer<char[kLineBufferSize]>();
    bool ok;
    size_t n = static_cast<size_t>(statement_letters(rec.line[kSourceText], kind, cls, ok)) + 1;
    write_line(rec.line[kSourceHeader]);
    write_line_n(kind, n);
    write_line_n(cls, n);
    write_line(rec.line[kSourceText]);
    return 1;
}

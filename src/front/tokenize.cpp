// Pass 4: every token of a statement gets a kind letter and a class letter.
#include <cstdio>
#include <iterator>
#include <cstring>

#include "defs/reserved.h"
#include "defs/tokens.h"
#include "driver/arena.h"
#include "driver/diag.h"
#include "driver/text.h"
#include "front/front.h"
#include "front/records.h"
#include "source/charcheck.h"

char g_class_map[256];

namespace {

struct ClassRow {
    char cls;
    const char* kinds;
};

// The class letter of each kind letter; '_' for every letter not listed.
const ClassRow kClassRows[] = {
    {'D', "0123456789BXYZw"},
    {'=', "=abdimopx"},
    {'?', "<>egln"},
    {'$', "&+-^|~Ss"},
    {'&', "q"},
    {'|', "Q"},
};
const char kSelfClass[] = "(){}@CEIKNOPRTVWf";

struct WordKind {
    const char* word;
    char kind;
};

// Operators, matched as whole tokens.
const WordKind kOperators[] = {
    {"=", '='},  {"==", 'e'}, {"+=", 'p'}, {"-=", 'm'}, {"++", 'i'}, {"--", 'd'}, {">=", 'l'},
    {"=>", 'l'}, {"<=", 'g'}, {"=<", 'g'}, {"!=", 'n'}, {">", '>'},  {"<", '<'},  {"&=", 'a'},
    {"^=", 'x'}, {"|=", 'o'}, {"&", '&'},  {"^", '^'},  {"|", '|'},  {"+", '+'},  {"-", '-'},
    {"&&", 'q'}, {"||", 'Q'}, {"->", 'b'}, {"~", '~'},  {">>", 'S'}, {"<<", 's'},
};

// Words of the statement language.
const WordKind kKeywords[] = {
    {"w", 'w'},  {"do", 'V'},    {"while", 'W'},    {"if", 'I'},
    {"else", 'E'}, {"break", 'K'}, {"continue", 'C'},
};

// Directive tokens; the last two end the letters of the statement.
const WordKind kDirectives[] = {
    {"#cnf", 'N'}, {"#lbl", '@'}, {"#print", 'P'}, {"#dat", 'T'}, {"#org", 'R'},
};

char find_kind(const WordKind* rows, size_t n, const char* token) {
    for (size_t i = 0; i < n; i++)
        if (same_word(token, rows[i].word)) return rows[i].kind;
    return 0;
}

// Remembered operand texts of one numbering scope.
struct OperandSlots {
    char text[4][16];
    int used;
};

struct Scope {
    OperandSlots reg, wide;
    void clear() { reg.used = wide.used = 0; }
};

// The digit of an operand: its place in the table, remembered if new.
// Returns 0 when a fifth distinct operand does not fit.
char operand_digit(OperandSlots& slots, const char* token, char first) {
    for (int i = 0; i < slots.used; i++)
        if (strcmp(slots.text[i], token) == 0) return static_cast<char>(first + i);
    if (slots.used == 4) return 0;
    copy_text(slots.text[slots.used], sizeof slots.text[0], token);
    return static_cast<char>(first + slots.used++);
}

enum TokenResult { kLetter, kStop, kFault };

// Decides the kind letter of one token; kStop ends the letters of the line.
TokenResult kind_of_token(const char* token, Scope& scope, char& kind) {
    size_t len = strlen(token);
    unsigned char first = static_cast<unsigned char>(token[0]);
    if (first == '#') {
        kind = find_kind(kDirectives, std::size(kDirectives), token);
        if (kind == 'T' || kind == 'R') return kStop;
        if (kind) return kLetter;
        if (len == 9 || len == 5) {
            kind = len == 9 ? 'X' : 'Y';
            return kLetter;
        }
        if (len == 7 && token[5] == '.') {
            set_error(kError, ":#bitdefで定義されたものは定数として使用できません\n");
            return kFault;
        }
    } else if (first == '%' && (len == 9 || len == 5)) {
        bool wide = len == 9;
        kind = operand_digit(wide ? scope.wide : scope.reg, token, wide ? '5' : '0');
        if (kind) return kLetter;
        set_error(kError, wide ? ":式が不正です(1)\n" : ":式が不正です(2)\n");
        return kFault;
    } else if (first == '%' && len == 7) {
        kind = 'B';
        return kLetter;
    }
    if (g_char_class[first] & kBitOperator) {
        kind = find_kind(kOperators, std::size(kOperators), token);
        if (kind) return kLetter;
    }
    if (g_char_class[first] & kBitNameStart) {
        kind = find_kind(kKeywords, std::size(kKeywords), token);
        if (!kind) kind = is_mnemonic_code(reserved_word_code(token)) ? 'O' : 'f';
        return kLetter;
    }
    if ((g_char_class[first] & kBitBracket) && len == 1 && strchr("{}()", first)) {
        kind = static_cast<char>(first);
        if (first == ')') scope.clear();
        return kLetter;
    }
    set_error(kError, ":解析不能な文字列 [ %s ] がありました\n", token);
    return kFault;
}

}  // namespace

void build_class_map() {
    memset(g_class_map, '_', sizeof g_class_map);
    for (const ClassRow& row : kClassRows)
        for (const char* k = row.kinds; *k; k++) g_class_map[static_cast<unsigned char>(*k)] = row.cls;
    for (const char* k = kSelfClass; *k; k++) g_class_map[static_cast<unsigned char>(*k)] = *k;
}

bool tokenize_statement(const char* text, char* kind, char* cls) {
    static TokenList& tokens = work_buffer<TokenList>();
    static Scope scope;
    split_tokens(text, '\t', 3, tokens);
    scope.clear();
    int n = 0, open = 0, close = 0;
    bool ok = true;
    kind[0] = cls[0] = 0;
    for (int i = 0; i < tokens.count && ok; i++) {
        char letter = 0;
        TokenResult r = kind_of_token(tokens.token[i], scope, letter);
        if (r == kFault) ok = false;
        else kind[n++] = letter;
        if (r == kStop) break;
    }
    for (int i = 0; i < n; i++) {
        open += kind[i] == '(';
        close += kind[i] == ')';
        cls[i] = g_class_map[static_cast<unsigned char>(kind[i])];
    }
    kind[n] = cls[n] = '\n';
    kind[n + 1] = cls[n + 1] = 0;
    if (ok && open != close) {
        set_error(kError, ":( と ) の数が合いません\n");
        ok = false;
    }
    return ok;
}

void pass4_prepare() {
    build_pass2_classes();
    build_class_map();
}

int pass4_record(PassRecord& rec, bool&) {
    static auto& kind = work_buffer<char[kLineBufferSize]>();
    static auto& cls = work_buffer<char[kLineBufferSize]>();
    tokenize_statement(rec.line[1], kind, cls);
    write_line(rec.line[0]);
    write_line(kind);
    write_line(cls);
    write_line(rec.line[1]);
    return 1;
}

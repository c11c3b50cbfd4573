// The statement translator of pass 9: decides from the ClassLine and the
// token count what a record is and hands it to the generator for that kind.
#include <cstring>

#include "assemble/pseudo.h"
#include "base/diag.h"
#include "base/text.h"
#include "codegen/codegen.h"
#include "forms/letters.h"
#include "forms/record.h"
#include "forms/record_kind.h"

Statement g_statement;

namespace {

// Reads up to `count` tokens of the TextLine, from its first on, into W0,
// W1, ... A token that does not fit a slot refuses the statement. (No token
// holds a blank: pass 1 writes every quoted character as a hex number, so
// the tokens are the statement's whitespace-separated words.)
bool read_words(int count) {
    TextTokens walk = text_tokens(g_statement.text_line);
    TextToken token;
    for (int i = 0; i < count && next_text_token(walk, token); i++) {
        if (token.n >= kCodeSlotSize) {
            report(Msg::kWordTooLong);
            return false;
        }
        memcpy(g_word[i], token.p, token.n);
        g_word[i][token.n] = 0;
    }
    return true;
}

int pass_on() { return kPassOn; }
int drop_record() { return kDropRecord; }

// A mnemonic written in the source: it sets the flags its instruction sets;
// return ( #k ) and return ( ) become real instructions, and so do the
// pseudo-instructions (whose bcf and bsf lines set no flag).
int mnemonic_line() {
    if (is_retlw_table(g_statement.text_line)) return generate_retlw_table();
    for (int i = 0; i < 4; i++) g_word[i][0] = 0;
    if (!read_words(4)) return kPassOn;
    reset_flags();
    note_flags(flag_pattern(flag_effect(g_word[0])));
    if (const PseudoRow* row = find_pseudo(g_word[0])) return generate_pseudo(*row);
    return generate_return_form();
}

int six_tokens(int tokens) {
    if (same_word(g_word[2], "swap")) return generate_swap();
    return generate_condition(tokens);
}

int one_token(int) {
    reset_flags();
    return generate_register_test();
}

int assignment(int tokens) {
    reset_flags();
    return generate_assignment(tokens);
}

// Statements recognised by their token count.
struct CountRow {
    int low, high;
    int (*generate)(int tokens);
};

const CountRow kByTokenCount[] = {
    {1, 1, one_token},
    {2, 5, assignment},
    {6, 6, six_tokens},
    {7, 8, generate_condition},
};

int by_token_count() {
    static char kind[kLineBufferSize];
    g_statement.kind_line = trimmed_copy(g_statement.kind_line, kind);
    int tokens = text_count(g_statement.text_line);
    for (const CountRow& row : kByTokenCount) {
        if (tokens < row.low || tokens > row.high) continue;
        if (!read_words(tokens)) return kPassOn;
        return row.generate(tokens);
    }
    return unrecognised_statement();
}

// A lone "}" and "} else {" have become label and jump records; a do-loop
// end is a condition.
int closing_brace() {
    RecordKind kind = record_kind(g_statement.class_line);
    if (kind == RecordKind::kBlockEnd || kind == RecordKind::kElse) return kDropRecord;
    return by_token_count();
}

// Records recognised by the first letter of their ClassLine (each of these
// letters is its own class).
struct LetterRow {
    char letter;
    int (*translate)();
};

const LetterRow kByFirstLetter[] = {
    {kKindLabel, pass_on},
    {kKindConfig, pass_on},
    {kKindPrint, pass_on},
    {kKindOrigin, pass_on},
    {kKindMnemonic, mnemonic_line},  // a PIC mnemonic
    {kKindData, generate_data_table},
    {kKindDo, drop_record},  // its loop label is a record of its own
    {kKindEnd, closing_brace},
};

}  // namespace

int translate_statement() {
    g_line_count = 0;
    g_line_too_long = false;
    static char cls[kLineBufferSize];
    g_statement.class_line = trimmed_copy(g_statement.class_line, cls);
    int result = -2;
    for (const LetterRow& row : kByFirstLetter)
        if (g_statement.class_line[0] == row.letter) {
            result = row.translate();
            break;
        }
    if (result == -2) result = by_token_count();
    if (g_line_too_long) {
        report(Msg::kExpandedLineTooLong);
        return kPassOn;
    }
    return result;
}

// The statement translator of pass 9: decides from the ClassLine and the
// token count what a record is and hands it to the generator for that kind.
#include <cstdlib>
#include <cstring>

#include "codegen/codegen.h"
#include "base/diag.h"
#include "base/text.h"

Statement g_statement;

namespace {

// isspace of the "C" locale, which the program keeps.
bool is_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Reads up to `count` whitespace-separated words of the TextLine, from its
// fourth character on, into W0, W1, ... A word that does not fit a slot
// refuses the statement.
bool read_words(int count) {
    const char* p = g_statement.text_line;
    for (int i = 0; i < 3 && *p; i++) p++;
    for (int i = 0; i < count; i++) {
        while (is_space(*p)) p++;
        if (!*p) break;
        size_t n = 0;
        while (p[n] && !is_space(p[n])) n++;
        if (n >= kSlotSize) {
            report(Msg::kWordTooLong);
            return false;
        }
        memcpy(g_word[i], p, n);
        g_word[i][n] = 0;
        p += n;
    }
    return true;
}

int pass_on() { return kPassOn; }
int drop_record() { return kDropRecord; }

// A mnemonic written in the source: it sets the flags its instruction sets;
// return ( #k ) and return ( ) become real instructions.
int mnemonic_line() {
    for (int i = 0; i < 4; i++) g_word[i][0] = 0;
    if (!read_words(4)) return kPassOn;
    reset_flags();
    note_flags(flag_pattern(flag_effect(g_word[0])));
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

// The token count at the front of the TextLine, as atoi reads it. The
// "%2d" field is read here; any other form is left to atoi.
int token_count(const char* text) {
    int i = 0;
    while (text[i] == ' ') i++;
    int value = 0;
    int digits = 0;
    for (; digits < 4 && text[i + digits] >= '0' && text[i + digits] <= '9'; digits++)
        value = value * 10 + (text[i + digits] - '0');
    bool more = text[i + digits] >= '0' && text[i + digits] <= '9';
    return digits > 0 && !more ? value : atoi(text);
}

int by_token_count() {
    trim_line(g_statement.kind_line);
    int tokens = token_count(g_statement.text_line);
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
    const char* c = g_statement.class_line;
    if (strcmp(c, "}") == 0 || strcmp(c, "}E{") == 0) return kDropRecord;
    return by_token_count();
}

// Records recognised by the first letter of their ClassLine.
struct LetterRow {
    char letter;
    int (*translate)();
};

const LetterRow kByFirstLetter[] = {
    {'@', pass_on},        // label record
    {'N', pass_on},        // #cnf
    {'P', pass_on},        // #print
    {'R', pass_on},        // #org
    {'O', mnemonic_line},  // a PIC mnemonic
    {'T', generate_data_table},
    {'V', drop_record},    // do: its loop label is a record of its own
    {'}', closing_brace},
};

}  // namespace

int translate_statement() {
    g_line_count = 0;
    g_line_too_long = false;
    trim_line(g_statement.class_line);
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

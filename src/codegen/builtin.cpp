// Statement forms expanded outside the general generators: a return that
// hands back a literal in W, the built-in swap of a register's halves, a
// "#dat" line that fills several bytes of the data EEPROM, and a retlw with
// a list of operands that makes a table of retlw words.
#include <cstring>

#include "base/diag.h"
#include "base/text.h"
#include "codegen/codegen.h"
#include "codegen/shape_template.h"
#include "defs/tokens.h"
#include "forms/operand.h"
#include "forms/record.h"

// return ( #k ) and return ( ); any other return goes on as a mnemonic line.
int generate_return_form() {
    if (!same_word(g_word[0], "return")) return kPassOn;
    if (strcmp(g_word[1], "(") == 0 && strcmp(g_word[3], ")") == 0 && g_word[2][0] == kLiteralPrefix)
        return emit_words("retlw", g_word[2]);
    if (strcmp(g_word[1], "(") == 0 && strcmp(g_word[2], ")") == 0) return emit_words("return");
    return kPassOn;
}

namespace {

// x = swap ( y ), by the whole KindLine.
// shape, operators, literal, lines, flags, warning
const ShapeRow kSwapForms[] = {
    {"0=f(1)", "", nullptr, "swapf r1 #0 / movwf r0", nullptr, kNoWarning},
    {"0=f(0)", "", nullptr, "swapf r0 #1", nullptr, kNoWarning},
    {"w=f(0)", "", nullptr, "swapf r0 #0", nullptr, kNoWarning},
};

}  // namespace

int generate_swap() {
    reset_flags();  // swapf changes no flag
    int lines = run_shapes(kSwapForms, rows_of(kSwapForms), ShapeInput{g_statement.kind_line, 0});
    return lines == kNoShape ? unrecognised_statement() : lines;
}

// "#dat" address data...: one "#dat" line per data token, at consecutive
// addresses starting with the address token.
int generate_data_table() {
    static TokenList fields;
    int data = text_count(g_statement.text_line) - 2;
    if (data > kMaxStatementLines) {
        report(Msg::kDataCount, kMaxStatementLines);
        return kPassOn;
    }
    split_tokens(g_statement.text_line, '\t', kTokensAt, fields);
    if (data > fields.count - 2) data = fields.count - 2;
    if (data <= 0) return kPassOn;
    unsigned address = static_cast<unsigned>(operand_number(fields.token[1]));
    for (int i = 0; i < data; i++) {
        LineText line = begin_line();
        add_text(line, "#dat ", 5);
        add_hex_operand(line, kRegisterPrefix, address + i);
        add_text(line, " ", 1);
        add_string(line, fields.token[2 + i]);
        end_line(line);
    }
    return g_line_count;
}

// retlw with more than one operand (the bytes of a string, characters,
// numbers, constants): one retlw word for each, in order, the table that a
// computed jump through PCL returns from. Each line is an ordinary retlw to
// pass 11, which refuses a value above FFh as it does for one retlw.
int generate_retlw_table() {
    static TokenList fields;
    split_tokens(g_statement.text_line, '\t', kTokensAt, fields);
    int words = fields.count - 1;
    if (words > kMaxStatementLines) {
        report(Msg::kRetlwTableCount, kMaxStatementLines);
        return kPassOn;
    }
    reset_flags();  // retlw changes no flag
    for (int i = 1; i < fields.count; i++) emit_words("retlw", fields.token[i]);
    return g_line_count;
}

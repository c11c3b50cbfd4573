// Statement forms expanded outside the general generators: a return that
// hands back a literal in W, the built-in swap of a register's halves, and a
// "#dat" line that fills several bytes of the data EEPROM.
#include <cstring>

#include "codegen/codegen.h"
#include "defs/tokens.h"
#include "base/diag.h"
#include "base/text.h"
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

// x = swap ( y ), by the whole KindLine. Slot 0 is the target, slot 4 the source.
struct SwapLine {
    const char* mnemonic;
    int slot;
    const char* destination;  // nullptr: none
};

struct SwapRow {
    const char* kinds;
    SwapLine first;
    SwapLine second;  // mnemonic nullptr: no second line
};

const SwapRow kSwapForms[] = {
    {"0=f(1)", {"swapf", 4, "#0"}, {"movwf", 0, nullptr}},
    {"0=f(0)", {"swapf", 0, "#1"}, {nullptr, 0, nullptr}},
    {"w=f(0)", {"swapf", 4, "#0"}, {nullptr, 0, nullptr}},
};

}  // namespace

int generate_swap() {
    reset_flags();  // swapf changes no flag
    for (const SwapRow& row : kSwapForms) {
        if (strcmp(g_statement.kind_line, row.kinds) != 0) continue;
        int lines = emit_words(row.first.mnemonic, g_word[row.first.slot], row.first.destination);
        if (row.second.mnemonic) lines = emit_words(row.second.mnemonic, g_word[row.second.slot]);
        return lines;
    }
    return unrecognised_statement();
}

// "#dat" address data...: one "#dat" line per data token, at consecutive
// addresses starting with the address token.
int generate_data_table() {
    static TokenList fields;
    int data = text_count(g_statement.text_line) - 2;
    if (data > kMaxStatementLines) {
        set_error(kError, ":#dat name data... で定義できる data の個数は %d 以下です\n", kMaxStatementLines);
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

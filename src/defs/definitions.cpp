// #DEF, #CHAR, #INT and #BITDEF: each line checks its name, works out the
// kind and value (taking RAM from the automatic range where asked) and adds
// one symbol. Allocation is only made once the symbol is added.
#include "defs/definitions.h"

#include <climits>
#include <cstring>

#include "base/diag.h"
#include "base/run.h"
#include "base/text.h"
#include "defs/number.h"
#include "defs/symbols.h"
#include "source/charcheck.h"

namespace {

// The name about to be defined must be neither reserved nor defined yet.
bool name_is_free(const char* name) {
    SymbolRecord s;
    int found = find_symbol(name, s);
    if (found == kSymbolReserved) {
        report(Msg::kReservedName);
        return false;
    }
    if (found == kSymbolFound) {
        duplicate_message(s, name);
        return false;
    }
    return true;
}

// The address the next automatic allocation of one byte gets.
bool next_byte(const Settings& settings, uint32_t& address) {
    if (settings.auto_next_address > settings.auto_max_address) {
        report(Msg::kNoMoreRam);
        return false;
    }
    address = static_cast<uint32_t>(settings.auto_next_address);
    return true;
}

// The address the next automatic allocation of two bytes gets.
bool next_two_bytes(const Settings& settings, uint32_t& address) {
    if (settings.auto_next_address == settings.auto_max_address) {
        report(Msg::kNoMoreIntRam);
        return false;
    }
    if (static_cast<long long>(settings.auto_next_address) + 1 > settings.auto_max_address) {
        report(Msg::kNoMoreRam);
        return false;
    }
    address = static_cast<uint32_t>(settings.auto_next_address);
    return true;
}

// Adds the symbol; on success the allocation of bytes is taken.
void add_allocated(Settings& settings, int kind, uint32_t address, const char* name, int bytes) {
    if (!add_symbol(kind, address, name)) return;
    settings.auto_next_address = setting_value(static_cast<long long>(settings.auto_next_address) + bytes);
}

// Whether the definition being read takes its value from a register address
// that a selector cut to one byte, here or in the name it names: the value
// then lies in bank 0 or 1 whatever bank the register was in, which the
// check of banks must know.
bool g_bankless;

uint32_t reduce(uint32_t value, Selector sel) {
    uint32_t cut = sel == kSelectLow ? value % 256 : sel == kSelectHigh ? value / 256 : value;
    if (cut != value) g_bankless = true;
    return cut;
}

// A value taken from a defined name keeps that name's loss of its bank.
void inherit_bank(const SymbolRecord& s) {
    if (s.bankless) g_bankless = true;
}

// An int's byte: the low selector keeps the address, the high one the next.
uint32_t int_byte(uint32_t address, Selector sel) { return sel == kSelectHigh ? address + 1 : address; }

// "(" selector ")" at position i; the selector, or kSelectNone when the three
// tokens are not of that shape.
Selector selector_at(const TokenList& t, int i) {
    if (strcmp(t.token[i], "(") != 0 || strcmp(t.token[i + 2], ")") != 0) return kSelectNone;
    return selector_of(t.token[i + 1]);
}

// The value token of #DEF: a defined name or a number, with its selector.
bool def_value(const char* v, Selector sel, uint32_t& value) {
    SymbolRecord s;
    int found = find_symbol(v, s);
    if (found == kSymbolReserved) {
        report(Msg::kReservedName);
        return false;
    }
    if (found == kSymbolFound && s.kind == kSymbolDef) {
        inherit_bank(s);
        value = reduce(s.value, sel);
        return true;
    }
    if (found == kSymbolFound && s.kind == kSymbolChar) {
        if (sel != kSelectNone) {
            report(Msg::kCharSelected);
            return false;
        }
        value = s.value;
        return true;
    }
    if (found == kSymbolFound && s.kind == kSymbolInt) {
        value = int_byte(s.value, sel);
        return true;
    }
    if (!parse_number(v, value)) return false;
    value = reduce(value, sel);
    return true;
}

// A bit number 0 to 7; false with the message bad when it is not a number,
// with above_seven when it is larger.
bool bit_number(const char* token, uint32_t& bit, PlainMessage bad, PlainMessage above_seven) {
    if (!is_number(token, bit)) {
        report(bad);
        return false;
    }
    if (bit > 7) {
        report(above_seven);
        return false;
    }
    return true;
}

// #BITDEF name1 t bit, with t not a defined name: "*+", "*" or a literal.
void bitdef_unnamed(Settings& settings, const char* name, const char* t, const char* bit_token, Selector sel) {
    uint32_t bit, address;
    if (strcmp(t, "*+") == 0 || strcmp(t, "*") == 0) {
        constexpr PlainMessage bad = Msg::kBitdefAutoBit;
        if (!bit_number(bit_token, bit, bad, bad) || !next_byte(settings, address)) return;
        add_allocated(settings, static_cast<int>(bit), address, name, t[1] == '+' ? 1 : 0);
        return;
    }
    if (!is_number(t, address)) {
        report(Msg::kBitdefLiteral);
        return;
    }
    address = reduce(address, sel);
    if (!bit_number(bit_token, bit, Msg::kBitdefLiteralBit, Msg::kBitdefLiteralBitAbove)) return;
    add_symbol(static_cast<int>(bit), address, name, g_bankless);
}

// #BITDEF name1 name2 bit, with name2 a def, char or int.
void bitdef_named(const char* name, const SymbolRecord& s, const char* bit_token, Selector sel) {
    if (s.kind != kSymbolDef && s.kind != kSymbolChar && s.kind != kSymbolInt) {
        report(Msg::kBadBitdef);
        return;
    }
    inherit_bank(s);
    uint32_t address = s.kind == kSymbolInt ? int_byte(s.value, sel) : reduce(s.value, sel), bit;
    if (!bit_number(bit_token, bit, Msg::kBitdefNamedBit, Msg::kBitdefNamedBitAbove)) return;
    add_symbol(static_cast<int>(bit), address, name, g_bankless);
}

// The first two checks of every definition: the name's first character,
// then the token count.
bool first_checks(const TokenList& t, PlainMessage first_message, bool count_ok, PlainMessage count_message) {
    if (t.count >= 2 && !is_name_start(t.token[1])) {
        report(first_message);
        return false;
    }
    if (!count_ok) {
        report(count_message);
        return false;
    }
    return true;
}

}  // namespace

bool is_name_start(const char* name) { return (pass2_class(static_cast<unsigned char>(name[0])) & kBitNameStart) != 0; }

Selector selector_of(const char* word) {
    if (same_word(word, "low") || same_word(word, "lo")) return kSelectLow;
    if (same_word(word, "high") || same_word(word, "hi")) return kSelectHigh;
    return kSelectNone;
}

// One below INT_MAX, so that the free-RAM count of the statistics (maximum
// minus next plus one) stays an int whatever the directives set.
int setting_value(long long v) {
    constexpr long long kSettingMax = INT_MAX - 1;
    return v > kSettingMax ? static_cast<int>(kSettingMax) : v < 0 ? 0 : static_cast<int>(v);
}

void define_def(const TokenList& t, Settings& settings) {
    g_bankless = false;
    Selector sel = t.count == 6 ? selector_at(t, 2) : kSelectNone;
    bool shape = t.count == 3 || (t.count == 6 && sel != kSelectNone);
    if (!first_checks(t, Msg::kDefFirst, shape, Msg::kDefCount)) return;
    const char* name = t.token[1];
    if (!name_is_free(name)) return;
    uint32_t value;
    if (t.count == 3 && strcmp(t.token[2], "*+") == 0) {
        if (next_byte(settings, value)) add_allocated(settings, kSymbolDef, value, name, 1);
        return;
    }
    if (t.count == 3 && strcmp(t.token[2], "*") == 0) {
        add_symbol(kSymbolDef, static_cast<uint32_t>(settings.auto_next_address), name);
        return;
    }
    if (def_value(t.token[t.count - 1], sel, value)) add_symbol(kSymbolDef, value, name, g_bankless);
}

void define_char(const TokenList& t, Settings& settings) {
    if (!first_checks(t, Msg::kCharFirst, t.count == 2, Msg::kCharCount)) return;
    uint32_t address;
    if (name_is_free(t.token[1]) && next_byte(settings, address))
        add_allocated(settings, kSymbolChar, address, t.token[1], 1);
}

void define_int(const TokenList& t, Settings& settings) {
    if (!first_checks(t, Msg::kIntFirst, t.count == 2, Msg::kIntCount)) return;
    uint32_t address;
    if (name_is_free(t.token[1]) && next_two_bytes(settings, address))
        add_allocated(settings, kSymbolInt, address, t.token[1], 2);
}

void define_bitdef(const TokenList& t, Settings& settings) {
    g_bankless = false;
    if (!first_checks(t, Msg::kBitdefFirst, t.count >= 2, Msg::kBadBitdef)) return;
    const char* name = t.token[1];
    if (!name_is_free(name)) return;
    Selector sel = t.count == 7 ? selector_at(t, 2) : kSelectNone;
    if (t.count != 3 && t.count != 4 && !(t.count == 7 && sel != kSelectNone)) {
        report(Msg::kBadBitdef);
        return;
    }
    const char* target = t.token[t.count == 7 ? 5 : 2];
    const char* bit_token = t.count == 3 ? nullptr : t.token[t.count - 1];
    SymbolRecord s;
    int found = find_symbol(target, s);
    if (found == kSymbolReserved) {
        report(Msg::kReservedName);
        return;
    }
    if (found == kSymbolFound && t.count == 3) {
        if (is_bit_kind(s.kind))
            add_symbol(s.kind, s.value, name, s.bankless);
        else
            report(Msg::kBadBitdef);
        return;
    }
    if (found == kSymbolFound) {
        bitdef_named(name, s, bit_token, sel);
        return;
    }
    if (t.count == 3) {
        report(Msg::kBadBitdef);
        return;
    }
    bitdef_unnamed(settings, name, target, bit_token, sel);
}

// Pass 2: every normalized line is split at its blanks; "#" directives are
// carried out (settings, definitions, printing) and consumed, or passed on
// for the later passes; every other line becomes a tab-separated token line.
#include <cstring>

#include "base/arena.h"
#include "base/bank_map.h"
#include "base/diag.h"
#include "base/digits.h"
#include "base/output.h"
#include "base/run.h"
#include "base/text.h"
#include "defs/config_options.h"
#include "defs/definitions.h"
#include "defs/defs.h"
#include "defs/number.h"
#include "defs/symbols.h"
#include "defs/tokens.h"
#include "forms/record.h"
#include "source/charcheck.h"

namespace {

enum DirectiveResult {
    kConsumed,   // carried out: the pass-2 line says nothing follows
    kPassedOn,   // written as a token line for the later passes
    kRewritten,  // the handler wrote the pass-2 line itself
};

// Each handler is given the run's settings, which the setting directives change.
using DirectiveHandler = DirectiveResult (*)(const TokenList& t, char* out, Settings& settings);

// A directive that needs exactly n tokens (the directive word included).
bool count_is(const TokenList& t, int n, PlainMessage message) {
    if (t.count == n) return true;
    report(message);
    return false;
}

DirectiveResult do_org(const TokenList& t, char*, Settings&) {
    count_is(t, 2, Msg::kOrgCount);
    return kPassedOn;
}

DirectiveResult do_war_level(const TokenList&, char*, Settings&) { return kConsumed; }

DirectiveResult do_check_sum(const TokenList& t, char*, Settings& settings) {
    if (count_is(t, 2, Msg::kCheckSumCount) && same_word(t.token[1], "1")) settings.check_sum = true;
    return kConsumed;
}

DirectiveResult do_config_end(const TokenList& t, char*, Settings& settings) {
    if (count_is(t, 2, Msg::kConfigEndCount) && same_word(t.token[1], "1")) settings.config_end = true;
    return kConsumed;
}

DirectiveResult do_dorg(const TokenList& t, char*, Settings& settings) {
    uint32_t v;
    if (count_is(t, 2, Msg::kDorgCount) && parse_number(t.token[1], v)) settings.data_mem_pointer = setting_value(v);
    return kConsumed;
}

DirectiveResult do_lbl(const TokenList& t, char*, Settings&) {
    count_is(t, 2, Msg::kLblCount);
    return kPassedOn;
}

// The address of a #cnf line that names options: a number or a name defined
// above it (the word must be known to tell its options from the others').
bool config_address(const char* a, uint32_t& address) {
    SymbolRecord s;
    if (is_number(a, address)) return true;
    if (find_symbol(a, s) == kSymbolFound) {
        address = s.value;
        return true;
    }
    report(Msg::kCnfUndefined);
    return false;
}

// Whether a #cnf line gives its value by option names (#cnf _CONFIG _XT_OSC
// & _WDT_OFF): its third token is an option, or it has more than three
// tokens while the device names options (without them the count is wrong,
// as ever).
bool names_config_value(const TokenList& t) {
    if (t.count == 3) return find_config_option(t.token[2]) != nullptr;
    return t.count > 3 && config_option_count() > 0;
}

// #cnf address value, or #cnf address NAME & NAME ...: the names become the
// word's value, and the later passes read the line as the first form.
DirectiveResult do_cnf(const TokenList& t, char* out, Settings&) {
    if (!names_config_value(t)) {
        count_is(t, 3, Msg::kCnfCount);
        return kPassedOn;
    }
    uint32_t address, value;
    if (!config_address(t.token[1], address) || !config_word_from_names(t, 2, address, value)) return kConsumed;
    char* p = put_token_count(out, 3);
    for (int i = 0; i < 2; i++) {
        *p++ = '\t';
        p = put_string(p, t.token[i]);
    }
    *p++ = '\t';
    p = put_hex(p, value, 4);
    memcpy(p, "h\n", 3);
    return kRewritten;
}

void print_symbol(const SymbolRecord& s, const char* name) {
    out_printf("%s = {", name);
    switch (s.kind) {
    case kSymbolDef: out_printf("def,"); break;
    case kSymbolChar: out_printf("char,"); break;
    case kSymbolInt: out_printf("int,"); break;
    default: out_printf("bitdef(%d),", s.kind); break;
    }
    out_printf("0x%04X}\n", s.value);
}

// #PRINT: the data-EEPROM pointer, a defined name, or characters given by
// their codes. A single argument that is none of these is left for pass 3.
DirectiveResult do_print(const TokenList& t, char*, Settings& settings) {
    if (t.count < 2) {
        report(Msg::kPrintCount);
        return kConsumed;
    }
    const char* a = t.token[1];
    if (strcmp(a, "DATA_MEM_POINTER") == 0) {
        out_printf("DATA_MEM_POINTER = %X\n", static_cast<unsigned>(settings.data_mem_pointer));
        return kConsumed;
    }
    SymbolRecord s;
    int found = find_symbol(a, s);
    if (found == kSymbolReserved) {
        report(Msg::kReservedName);
        return kConsumed;
    }
    if (found == kSymbolFound) {
        print_symbol(s, a);
        return kConsumed;
    }
    for (int i = 1; i < t.count; i++) {
        uint32_t v;
        if (!is_number(t.token[i], v)) {
            if (t.count == 2) return kPassedOn;
            report(Msg::kPrintCharacter);
            return kConsumed;
        }
        char c = static_cast<char>(v & 0xFF);
        out_bytes(&c, 1);
    }
    return kConsumed;
}

// The head of a rewritten #DAT line: the token count, the directive word and
// the address as "%Xh", each behind a tab.
void put_data_head(char* out, const TokenList& t, uint32_t address) {
    char* p = put_token_count(out, t.count);
    *p++ = '\t';
    p = put_string(p, t.token[0]);
    *p++ = '\t';
    p = put_hex(p, address, 1);
    memcpy(p, "h\t", 3);
}

// Appends "\t" and each token from first on; the last one ends the line.
void append_tokens(const TokenList& t, int first, char* out, size_t cap) {
    size_t n = strlen(out);
    for (int i = first; i < t.count; i++) {
        size_t k = strlen(t.token[i]);
        if (n + k + 3 > cap) {
            report(Msg::kLineTooLong, static_cast<int>(cap) - 1);
            return;
        }
        memcpy(out + n, t.token[i], k);
        n += k;
        out[n++] = i + 1 < t.count ? '\t' : '\n';
    }
    out[n] = 0;
}

// #DAT address data, or #DAT name data...: the address or the name becomes the
// data-EEPROM address in hexadecimal; the name form defines the name as that
// address and moves the pointer past its data.
DirectiveResult do_dat(const TokenList& t, char* out, Settings& settings) {
    if (t.count < 3) {
        report(Msg::kDatCount);
        return kConsumed;
    }
    const char* a = t.token[1];
    if (!is_name_start(a)) {
        report(Msg::kDatFirst);
        return kConsumed;
    }
    SymbolRecord s;
    int found = find_symbol(a, s);
    if (found == kSymbolReserved) {
        report(Msg::kReservedName);
        return kConsumed;
    }
    if (found == kSymbolFound) {
        report(Msg::kDatNameDefined);
        return kConsumed;
    }
    uint32_t address;
    if (is_number(a, address)) {
        if (t.count != 3) {
            report(Msg::kDatAddressCount);
            return kConsumed;
        }
        if (address >= static_cast<uint32_t>(settings.data_mem_size)) {
            report(Msg::kDatAddressBeyond, settings.data_mem_size);
            return kConsumed;
        }
        put_data_head(out, t, address);
        append_tokens(t, 2, out, kLineBufferSize);
        return kRewritten;
    }
    long long next = static_cast<long long>(settings.data_mem_pointer) + (t.count - 2);
    if (next > settings.data_mem_size) {
        report(Msg::kDatPointerBeyond, settings.data_mem_size);
        return kConsumed;
    }
    put_data_head(out, t, static_cast<uint32_t>(settings.data_mem_pointer));
    append_tokens(t, 2, out, kLineBufferSize);
    if (record_failed()) return kConsumed;
    if (!add_symbol(kSymbolDef, static_cast<uint32_t>(settings.data_mem_pointer), a)) return kConsumed;
    settings.data_mem_pointer = setting_value(next);
    return kRewritten;
}

DirectiveResult do_def(const TokenList& t, char*, Settings& settings) {
    define_def(t, settings);
    return kConsumed;
}

DirectiveResult do_char(const TokenList& t, char*, Settings& settings) {
    define_char(t, settings);
    return kConsumed;
}

DirectiveResult do_int(const TokenList& t, char*, Settings& settings) {
    define_int(t, settings);
    return kConsumed;
}

DirectiveResult do_bitdef(const TokenList& t, char*, Settings& settings) {
    define_bitdef(t, settings);
    return kConsumed;
}

// The once-only setting directives: the count, the mark, then the value.
bool once_value(const TokenList& t, bool mark, PlainMessage count_message, PlainMessage multiple_message, uint32_t& v) {
    if (!count_is(t, 2, count_message)) return false;
    if (mark) {
        report(multiple_message);
        return false;
    }
    return parse_number(t.token[1], v);
}

DirectiveResult do_maxromsize(const TokenList& t, char*, Settings& settings) {
    constexpr uint32_t kRomLimit = 4096;
    uint32_t v;
    if (!once_value(t, settings.set_maxromsize, Msg::kMaxromsizeCount, Msg::kMaxromsizeTwice, v)) return kConsumed;
    if (v > kRomLimit) {
        settings.maxromsize = kRomLimit;
        report(Msg::kRomSizeLimit, kRomLimit);
        return kConsumed;
    }
    settings.maxromsize = setting_value(v);
    settings.set_maxromsize = true;
    return kConsumed;
}

DirectiveResult do_extern(const TokenList& t, char*, Settings&) {
    if (!count_is(t, 2, Msg::kExternCount)) return kConsumed;
    if (!is_name_start(t.token[1])) {
        report(Msg::kExternFirst);
        return kConsumed;
    }
    SymbolRecord s;
    int found = find_symbol(t.token[1], s);
    if (found == kSymbolReserved)
        report(Msg::kReservedName);
    else if (found == kSymbolNone)
        report(Msg::kExternUndefined);
    return kConsumed;
}

DirectiveResult do_auto_min_address(const TokenList& t, char*, Settings& settings) {
    uint32_t v;
    if (!once_value(t, settings.set_auto_min, Msg::kAutoMinCount, Msg::kAutoMinTwice, v)) return kConsumed;
    settings.auto_min_address = settings.auto_next_address = setting_value(v);
    settings.set_auto_min = true;
    return kConsumed;
}

DirectiveResult do_auto_max_address(const TokenList& t, char*, Settings& settings) {
    uint32_t v;
    if (!once_value(t, settings.set_auto_max, Msg::kAutoMaxCount, Msg::kAutoMaxTwice, v)) return kConsumed;
    settings.auto_max_address = setting_value(v);
    if (settings.auto_max_address < settings.auto_min_address) {
        report(Msg::kAutoRangeReversed);
        return kConsumed;
    }
    settings.set_auto_max = true;
    return kConsumed;
}

DirectiveResult do_data_mem_size(const TokenList& t, char*, Settings& settings) {
    constexpr uint32_t kEepromLimit = 256;
    uint32_t v;
    if (!once_value(t, settings.set_data_mem_size, Msg::kDataMemSizeCount, Msg::kDataMemSizeTwice, v)) return kConsumed;
    if (v > kEepromLimit) {
        settings.data_mem_size = kEepromLimit;
        report(Msg::kEepromSizeLimit, kEepromLimit);
        return kConsumed;
    }
    settings.data_mem_size = setting_value(v);
    settings.set_data_mem_size = true;
    return kConsumed;
}

// #MIRROR n a1 a2 [a3 [a4]]: for each i below n, the addresses a1+i, a2+i
// ... are one register seen from several banks (the device file's map of
// the data memory, which the check of banks reads).
DirectiveResult do_mirror(const TokenList& t, char*, Settings&) {
    constexpr int kFirstAddress = 2, kMaxAddresses = 4;
    if (t.count < kFirstAddress + 2 || t.count > kFirstAddress + kMaxAddresses) {
        report(Msg::kMirrorCount);
        return kConsumed;
    }
    uint32_t n, address[kMaxAddresses];
    if (!parse_number(t.token[1], n)) return kConsumed;
    int count = t.count - kFirstAddress;
    for (int k = 0; k < count; k++) {
        if (!parse_number(t.token[kFirstAddress + k], address[k])) return kConsumed;
        if (n == 0 || address[k] >= kDataAddresses || n > kDataAddresses - address[k]) {
            report(Msg::kMirrorAddress);
            return kConsumed;
        }
    }
    for (int k = 1; k < count; k++)
        for (uint32_t i = 0; i < n; i++)
            bank_map_join(static_cast<int>(address[0] + i), static_cast<int>(address[k] + i));
    return kConsumed;
}

// #CNF_OPTION word mask name value: gpasm's name for one setting of a field
// of a configuration word, for #cnf (the device file's table of them).
DirectiveResult do_cnf_option(const TokenList& t, char*, Settings&) {
    define_config_option(t);
    return kConsumed;
}

struct Directive {
    const char* word;
    DirectiveHandler handler;
};

// Compared in this order with same_word; the first match is carried out.
const Directive kDirectives[] = {
    {"#ORG", do_org},
    {"#WAR_LEVEL", do_war_level},
    {"#CHECK_SUM", do_check_sum},
    {"#CONFIG_END", do_config_end},
    {"#DORG", do_dorg},
    {"#LBL", do_lbl},
    {"#CNF", do_cnf},
    {"#print", do_print},
    {"#DAT", do_dat},
    {"#DEF", do_def},
    {"#CHAR", do_char},
    {"#INT", do_int},
    {"#BITDEF", do_bitdef},
    {"#MAXROMSIZE", do_maxromsize},
    {"#EXTERN", do_extern},
    {"#AUTO_MIN_ADDRESS", do_auto_min_address},
    {"#AUTO_MAX_ADDRESS", do_auto_max_address},
    {"#DATA_MEM_SIZE", do_data_mem_size},
    {"#MIRROR", do_mirror},
    {"#CNF_OPTION", do_cnf_option},
};

void token_line(const TokenList& t, char* out) {
    if (!tokens_to_line(t, out, kLineBufferSize)) report(Msg::kLineTooLong, static_cast<int>(kLineBufferSize) - 1);
}

TokenList& g_tokens = work_buffer<TokenList>();

// A line that is no directive: its tokens behind their count, written
// straight from the line without splitting it.
void plain_line(const char* line, char* out) {
    int count;
    bool fits = line_to_text_line(line, ' ', out, kLineBufferSize, count);
    if (count >= kMaxLineTokens) {
        out[0] = 0;
        report(Msg::kTooManyTokens, kMaxLineTokens - 1);
    } else if (!fits) {
        out[0] = 0;
        report(Msg::kLineTooLong, static_cast<int>(kLineBufferSize) - 1);
    }
}

}  // namespace

void process_directive(const char* line, char* out, Settings& settings) {
    if (line[0] != '#') {
        plain_line(line, out);
        return;
    }
    TokenList& t = g_tokens;
    split_tokens(line, ' ', 0, t);
    out[0] = 0;
    if (t.count >= kMaxLineTokens) {
        report(Msg::kTooManyTokens, kMaxLineTokens - 1);
        return;
    }
    for (const Directive& d : kDirectives) {
        if (!same_word(t.token[0], d.word)) continue;
        DirectiveResult r = d.handler(t, out, settings);
        if (r == kConsumed) copy_text(out, kLineBufferSize, kConsumedDirective);
        if (r == kPassedOn) token_line(t, out);
        return;
    }
    token_line(t, out);
}

namespace {
Settings* g_settings;  // the run's, which pass 2 was handed
}  // namespace

void pass2_prepare(Run& run) {
    g_settings = &run.settings;
    settings_default(run.settings);
    clear_symbols();
    bank_map_reset();
    clear_config_options();
}

int pass2_record(PassRecord& rec, bool&) {
    static char out[kLineBufferSize];
    write_line(rec.line[kSourceHeader]);
    process_directive(rec.line[kSourceText], out, *g_settings);
    const char* message = record_error_text();
    write_line(message ? message : out);
    return 1;
}

// The settings before any directive of the program changes them.
void settings_default(Settings& settings) {
    settings.maxromsize = 1024;
    settings.auto_min_address = 0x0C;
    settings.auto_next_address = 0x0C;
    settings.auto_max_address = 0x2F;
    settings.data_mem_size = 64;
    settings.data_mem_pointer = 0;
    settings.set_maxromsize = settings.set_auto_min = settings.set_auto_max = settings.set_data_mem_size = false;
}

// The settings block of the statistics, printed after pass 2.
void print_settings(const Run& run) {
    const Settings& settings = run.settings;
    out_printf("MAXROMSIZE       = %d (word)\n", settings.maxromsize);
    out_printf("AUTO_MIN_ADDRESS = %02xh\n", settings.auto_min_address);
    out_printf("AUTO_MAX_ADDRESS = %02xh\n", settings.auto_max_address);
    out_printf("自動割付Ram残り  = %d\n", settings.auto_max_address - settings.auto_next_address + 1);
    out_printf("Data EEPROM size = %d\n", settings.data_mem_size);
    out_printf("Mojiretu adr.tbl.= %d (%%)\n", symbol_count() * 100 / kSymbolSlots);
    out_printf("Mojiretu buf.    = %d (%%)\n", symbol_bytes() * 100 / static_cast<int>(kSymbolRecordsSize));
}

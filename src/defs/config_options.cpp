// The configuration options of the device and the #cnf lines that name
// them: the table the device file's #CNF_OPTION lines fill, and the value of
// a configuration word given as NAME & NAME & ...
#include "defs/config_options.h"

#include <cstring>

#include "base/diag.h"
#include "base/text.h"
#include "defs/definitions.h"
#include "defs/number.h"

namespace {

ConfigOption g_options[kMaxConfigOptions];
int g_count;

// The configuration words: 2000 to 200F (ID locations, configuration words).
constexpr uint32_t kFirstConfigAddress = 0x2000, kLastConfigAddress = 0x200F;
constexpr uint32_t kWordBits = 0x3FFF;

// The fields of #CNF_OPTION word mask name value.
enum { kOptionWord = 1, kOptionMask, kOptionName, kOptionValue, kOptionTokens };

bool option_numbers(const TokenList& t, uint32_t& word, uint32_t& mask, uint32_t& value) {
    if (!parse_number(t.token[kOptionWord], word) || !parse_number(t.token[kOptionMask], mask) ||
        !parse_number(t.token[kOptionValue], value))
        return false;
    // A field has bits; they and the value lie in the 14 bits of a word.
    if (word < kFirstConfigAddress || word > kLastConfigAddress || mask == 0 || mask > kWordBits || value > kWordBits) {
        report(Msg::kCnfOptionValue);
        return false;
    }
    return true;
}

// A name begins as a defined name does, is no number (a #cnf value could
// not be told from it) and fits its row.
bool option_name_fits(const char* name) {
    uint32_t v;
    if (!is_name_start(name) || is_number(name, v) || strlen(name) > static_cast<size_t>(kMaxConfigName)) {
        report(Msg::kCnfOptionName, name);
        return false;
    }
    if (find_config_option(name)) {
        report(Msg::kCnfOptionTwice, name);
        return false;
    }
    return true;
}

// The names of one #cnf line read so far: their options, for the test that
// no field is named twice.
const ConfigOption* g_named[kMaxTokens];

// Whether the option's field is named already; reports it by the name.
bool field_named(const ConfigOption* o, int named) {
    for (int k = 0; k < named; k++) {
        if (g_named[k] == o) {
            report(Msg::kCnfNameTwice, o->name);
            return true;
        }
        if (g_named[k]->word == o->word && g_named[k]->mask == o->mask) {
            report(Msg::kCnfFieldTwice, o->name);
            return true;
        }
    }
    return false;
}

// One name of the list: an option of the word whose field is not named yet.
const ConfigOption* option_of_word(const char* name, uint32_t word, int named) {
    const ConfigOption* o = find_config_option(name);
    if (!o) {
        report(Msg::kCnfUnknownName, name);
        return nullptr;
    }
    if (o->word != word) {
        report(Msg::kCnfOtherWord, name);
        return nullptr;
    }
    return field_named(o, named) ? nullptr : o;
}

bool is_and(const char* token) { return token[0] == '&' && token[1] == 0; }

}  // namespace

void clear_config_options() { g_count = 0; }

void define_config_option(const TokenList& t) {
    if (t.count != kOptionTokens) {
        report(Msg::kCnfOptionCount);
        return;
    }
    uint32_t word, mask, value;
    const char* name = t.token[kOptionName];
    if (!option_numbers(t, word, mask, value) || !option_name_fits(name)) return;
    if (g_count == kMaxConfigOptions) {
        report(Msg::kCnfOptionsFull, kMaxConfigOptions);
        return;
    }
    ConfigOption& o = g_options[g_count++];
    o.word = static_cast<uint16_t>(word);
    o.mask = static_cast<uint16_t>(mask);
    o.value = static_cast<uint16_t>(value);
    copy_text(o.name, sizeof o.name, name);
}

const ConfigOption* find_config_option(const char* name) {
    for (int k = 0; k < g_count; k++)
        if (strcmp(g_options[k].name, name) == 0) return &g_options[k];
    return nullptr;
}

int config_option_count() { return g_count; }

bool config_word_from_names(const TokenList& t, int first, uint32_t word, uint32_t& value) {
    value = kWordBits;
    int named = 0;
    for (int i = first; i < t.count; i++) {
        const char* w = t.token[i];
        bool name_here = (i - first) % 2 == 0;
        // Names stand at even places, "&" at odd ones, and the line ends
        // with a name.
        if (name_here == is_and(w) || (!name_here && i + 1 == t.count)) {
            report(Msg::kCnfNameOrder, w);
            return false;
        }
        if (!name_here) continue;
        const ConfigOption* o = option_of_word(w, word, named);
        if (!o) return false;
        g_named[named++] = o;
        value &= o->value;
    }
    return named > 0;
}

// The configuration options of the device (#CNF_OPTION lines of its device
// file): gpasm's names for the settings of the fields of each configuration
// word, as `#cnf _CONFIG _XT_OSC & _WDT_OFF` takes them.
//
// A table of its own, apart from the symbol table: the names are read only
// on #cnf lines and take no room there. It is filled in pass 2 and emptied
// when pass 2 starts; names are compared with regard to case, as every
// defined name is.
#pragma once
#include <cstdint>

#include "defs/tokens.h"

// Capacity: the device files with the most options (PIC16F722 to PIC16F727)
// name 58.
constexpr int kMaxConfigOptions = 256;
constexpr int kMaxConfigName = 31;  // characters of a name

struct ConfigOption {
    uint16_t word;   // the configuration word's address (2000 to 200F)
    uint16_t mask;   // the bits of the option's field
    uint16_t value;  // the word with the field set to the option, the other bits as the device has them (1)
    char name[kMaxConfigName + 1];
};

void clear_config_options();

// #CNF_OPTION word mask name value: adds the option, or reports why not (a
// count, a value out of range, a name too long or given twice, a full table).
void define_config_option(const TokenList& t);

// The option of that name; nullptr when the device names none.
const ConfigOption* find_config_option(const char* name);
int config_option_count();

// The value of the configuration word at `word` that the tokens from first
// on name: NAME & NAME & ..., each name an option of that word, no field
// named twice; the value is the AND of theirs (bits of no named field stay
// 1). Returns false after reporting the message that names the token at
// fault: the first one, read from the left.
bool config_word_from_names(const TokenList& t, int first, uint32_t word, uint32_t& value);

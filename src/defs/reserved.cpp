/*
 * Classifies a word, given as n bytes of a line, in a fixed order: the instruction table first,
 * then a compile-time index of directive and selector words, then a trailing colon that makes a
 * label definition. A mnemonic's table row is returned with it, so callers need not look it up
 * again. Pseudo-instruction names are tested apart, against their own table.
 */
#include "defs/reserved.h"

#include <cstring>

#include "assemble/opcodes.h"
#include "assemble/pseudo.h"
#include "defs/word_index.h"

namespace {

struct WordRow {
    const char* word;
    ReservedKind kind;
};

// The reserved words besides the mnemonics, which the instruction table holds.
constexpr WordRow kWords[] = {
    {"DEF", kDirectiveWord},
    {"CHAR", kDirectiveWord},
    {"INT", kDirectiveWord},
    {"DAT", kDirectiveWord},
    {"LBL", kDirectiveWord},
    {"BITDEF", kDirectiveWord},
    {"MAXROMSIZE", kDirectiveWord},
    {"AUTO_MIN_ADDRESS", kDirectiveWord},
    {"AUTO_MAX_ADDRESS", kDirectiveWord},
    {"EXTERN", kDirectiveWord},
    {"ORG", kDirectiveWord},
    {"CNF", kDirectiveWord},
    {"PRINT", kDirectiveWord},
    {"DATA_MEM_SIZE", kDirectiveWord},
    {"DORG", kDirectiveWord},
    {"low", kSelectorWord},
    {"lo", kSelectorWord},
    {"high", kSelectorWord},
    {"hi", kSelectorWord},
};
// Built at compile time from kWords; a look-up matches letters in either case and compares only
// rows with the same first letter and length.
constexpr WordIndex kWordIndex(kWords);

}  // namespace

Reserved reserved_word(const char* word, size_t n) {
    // Mnemonics are tried first, so a word found in both tables counts as a mnemonic.
    if (const OpcodeRow* row = find_opcode(word, n)) return Reserved{kMnemonicWord, row};
    if (const WordRow* row = kWordIndex.find(word, n)) return Reserved{row->kind, nullptr};
    // The n >= 2 test keeps a lone ":" from being a label: "loop:" (n = 5) gives kLabelWord, while
    // ":" gives kNotReserved.
    return Reserved{n >= 2 && word[n - 1] == ':' ? kLabelWord : kNotReserved, nullptr};
}

Reserved reserved_word(const char* word) { return reserved_word(word, strlen(word)); }

bool is_pseudo_word(const char* word, size_t n) { return find_pseudo(word, n) != nullptr; }

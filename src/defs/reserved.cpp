#include "defs/reserved.h"

#include <cstring>

#include "assemble/opcodes.h"
#include "assemble/pseudo.h"
#include "base/text.h"

namespace {

struct WordRow {
    const char* word;
    ReservedKind kind;
};

// The reserved words besides the mnemonics, which the instruction table holds.
const WordRow kWords[] = {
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

}  // namespace

Reserved reserved_word(const char* word) {
    if (const OpcodeRow* row = find_opcode(word)) return Reserved{kMnemonicWord, row};
    for (const WordRow& row : kWords)
        if (same_word(word, row.word)) return Reserved{row.kind, nullptr};
    size_t n = strlen(word);
    return Reserved{n >= 2 && word[n - 1] == ':' ? kLabelWord : kNotReserved, nullptr};
}

bool is_pseudo_word(const char* word, size_t n) { return find_pseudo(word, n) != nullptr; }

// Reserved words: the PIC mnemonics (the instruction table's own rows), the
// directive words and the byte selectors, and a word ending in ":" that
// defines a label. None of them may be a name; letter case is ignored.
#pragma once
#include <cstddef>

struct OpcodeRow;

enum ReservedKind {
    kNotReserved,
    kMnemonicWord,   // an instruction: `opcode` is its row
    kDirectiveWord,  // DEF, CHAR, INT ... written without its "#"
    kSelectorWord,   // low, lo, high, hi
    kLabelWord,      // two or more characters ending in ":"
};

struct Reserved {
    ReservedKind kind;
    const OpcodeRow* opcode;  // for kMnemonicWord
};

Reserved reserved_word(const char* word);
// The same for the word n bytes at word (a view into a line).
Reserved reserved_word(const char* word, size_t n);
inline bool is_reserved(const char* word) { return reserved_word(word).kind != kNotReserved; }

// The name of a pseudo-instruction (banksel, pagesel: assemble/pseudo.h), n
// bytes at word, in any letter case. It is no reserved word, for a program
// may define such a name; as the first word of a line that no definition
// took, it is an instruction's word.
bool is_pseudo_word(const char* word, size_t n);

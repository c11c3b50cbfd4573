// A fixed table of words, indexed for look-up: its rows chained by the
// upper-case form of their first byte, each with its length, so that a word
// is compared only with the rows that start like it and are as long. Letters
// a to z match in either case; every other byte must be equal. Where two
// rows hold the same word, the first in table order is found.
//
// The passes look up every token of the program in such tables (reserved
// words, directives, operators and keywords): built at compile time from
// the table itself, so the rows stay the one place that names the words.
#pragma once
#include <cstddef>

#include "base/text.h"

template <class Row, size_t N>
struct WordIndex {
    static_assert(N < 128, "the chains are kept in signed chars");
    const Row* rows;
    signed char first[256];  // the first row of each first byte, -1 for none
    signed char next[N];     // the next row with the same first byte, -1 for none
    size_t length[N];        // the length of each row's word

    // Row must have a `word` member, a zero-terminated text.
    constexpr explicit WordIndex(const Row (&table)[N]) : rows(table), first{}, next{}, length{} {
        for (signed char& f : first) f = -1;
        for (int k = static_cast<int>(N) - 1; k >= 0; k--) {  // backwards, so each chain keeps the table order
            while (table[k].word[length[k]]) length[k]++;
            unsigned char c = kUpperCase.of[static_cast<unsigned char>(table[k].word[0])];
            next[k] = first[c];
            first[c] = static_cast<signed char>(k);
        }
    }

    // The row of the word n bytes at p, or nullptr.
    const Row* find(const char* p, size_t n) const {
        if (n == 0) return nullptr;
        for (int k = first[kUpperCase.of[static_cast<unsigned char>(p[0])]]; k >= 0; k = next[k])
            if (length[k] == n && same_word_n(p, n, rows[k].word)) return &rows[k];
        return nullptr;
    }
};

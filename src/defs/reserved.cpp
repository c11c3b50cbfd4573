#include "defs/reserved.h"

#include <cstring>

#include "base/text.h"

namespace {

struct ReservedWord {
    const char* word;
    int code;
};

// Compared in this order; the first match gives the code.
const ReservedWord kReservedWords[] = {
    {"CLRF", 1},     {"MOVWF", 2},   {"ADDLW", 4},  {"ANDLW", 5},   {"IORLW", 6},   {"MOVLW", 7},
    {"RETLW", 8},    {"SUBLW", 9},   {"XORLW", 10}, {"CALL", 11},   {"GOTO", 12},   {"ADDWF", 13},
    {"ANDWF", 14},   {"COMF", 15},   {"DECF", 16},  {"DECFSZ", 17}, {"INCF", 18},   {"INCFSZ", 19},
    {"IORWF", 20},   {"MOVF", 21},   {"RLF", 22},   {"RRF", 23},    {"SUBWF", 24},  {"SWAPF", 25},
    {"XORWF", 26},   {"BCF", 27},    {"BSF", 28},   {"BTFSC", 29},  {"BTFSS", 30},  {"CLRW", 31},
    {"NOP", 32},     {"CLRWDT", 33}, {"RETFIE", 34}, {"RETURN", 35}, {"SLEEP", 36},
    {"DEF", 101},    {"CHAR", 102},  {"INT", 103},  {"DAT", 104},   {"LBL", 105},   {"BITDEF", 106},
    {"MAXROMSIZE", 107}, {"AUTO_MIN_ADDRESS", 108}, {"AUTO_MAX_ADDRESS", 109}, {"EXTERN", 110},
    {"ORG", 111},    {"CNF", 112},   {"PRINT", 113}, {"DATA_MEM_SIZE", 114}, {"DORG", 115},
    {"low", 150},    {"lo", 150},    {"high", 151}, {"hi", 151},
};

}  // namespace

namespace {

// The table rows by the upper-case form of their first letter, each list in
// table order, so that a word is compared only with the rows it can match.
constexpr int kRows = sizeof kReservedWords / sizeof kReservedWords[0];
struct LetterIndex {
    signed char first[256];
    signed char next[kRows];
};

unsigned char upper(unsigned char c) { return c >= 'a' && c <= 'z' ? c - 32 : c; }

const LetterIndex& letter_index() {
    static const LetterIndex index = [] {
        LetterIndex x;
        for (signed char& f : x.first) f = -1;
        signed char last[256];
        for (int k = 0; k < kRows; k++) {
            unsigned char c = upper(static_cast<unsigned char>(kReservedWords[k].word[0]));
            x.next[k] = -1;
            if (x.first[c] < 0)
                x.first[c] = static_cast<signed char>(k);
            else
                x.next[last[c]] = static_cast<signed char>(k);
            last[c] = static_cast<signed char>(k);
        }
        return x;
    }();
    return index;
}

}  // namespace

int reserved_word_code(const char* word) {
    const LetterIndex& index = letter_index();
    for (int k = index.first[upper(static_cast<unsigned char>(word[0]))]; k >= 0; k = index.next[k])
        if (same_word(word, kReservedWords[k].word)) return kReservedWords[k].code;
    size_t n = strlen(word);
    return n >= 2 && word[n - 1] == ':' ? 255 : 0;
}

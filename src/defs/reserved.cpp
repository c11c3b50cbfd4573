#include "defs/reserved.h"

#include <cstring>

#include "driver/text.h"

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

int reserved_word_code(const char* word) {
    // The first letters are compared before the whole words: most tokens
    // are names that differ from every table word at once.
    unsigned char first = static_cast<unsigned char>(word[0]);
    if (first >= 'a' && first <= 'z') first -= 32;
    for (const ReservedWord& r : kReservedWords) {
        unsigned char c = static_cast<unsigned char>(r.word[0]);
        if (c >= 'a' && c <= 'z') c -= 32;
        if (c == first && same_word(word, r.word)) return r.code;
    }
    size_t n = strlen(word);
    return n >= 2 && word[n - 1] == ':' ? 255 : 0;
}

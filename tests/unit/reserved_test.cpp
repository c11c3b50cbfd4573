#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "defs/reserved.h"

namespace {

struct Row {
    const char* word;
    int code;
};

// Every reserved word with its code.
const Row kTable[] = {
    {"CLRF", 1},     {"MOVWF", 2},   {"ADDLW", 4},   {"ANDLW", 5},  {"IORLW", 6},   {"MOVLW", 7},
    {"RETLW", 8},    {"SUBLW", 9},   {"XORLW", 10},  {"CALL", 11},  {"GOTO", 12},   {"ADDWF", 13},
    {"ANDWF", 14},   {"COMF", 15},   {"DECF", 16},   {"DECFSZ", 17}, {"INCF", 18},  {"INCFSZ", 19},
    {"IORWF", 20},   {"MOVF", 21},   {"RLF", 22},    {"RRF", 23},   {"SUBWF", 24},  {"SWAPF", 25},
    {"XORWF", 26},   {"BCF", 27},    {"BSF", 28},    {"BTFSC", 29}, {"BTFSS", 30},  {"CLRW", 31},
    {"NOP", 32},     {"CLRWDT", 33}, {"RETFIE", 34}, {"RETURN", 35}, {"SLEEP", 36},
    {"DEF", 101},    {"CHAR", 102},  {"INT", 103},   {"DAT", 104},  {"LBL", 105},   {"BITDEF", 106},
    {"MAXROMSIZE", 107}, {"AUTO_MIN_ADDRESS", 108}, {"AUTO_MAX_ADDRESS", 109}, {"EXTERN", 110},
    {"ORG", 111},    {"CNF", 112},   {"PRINT", 113}, {"DATA_MEM_SIZE", 114}, {"DORG", 115},
    {"low", 150},    {"lo", 150},    {"high", 151},  {"hi", 151},
};

std::string flip_case(const char* w) {
    std::string s(w);
    for (char& c : s) c = isupper(static_cast<unsigned char>(c)) ? static_cast<char>(tolower(c)) : static_cast<char>(toupper(c));
    return s;
}

TEST(ReservedWordCode, WholeTableInBothCases) {
    for (const Row& r : kTable) {
        EXPECT_EQ(reserved_word_code(r.word), r.code) << r.word;
        EXPECT_EQ(reserved_word_code(flip_case(r.word).c_str()), r.code) << r.word;
        EXPECT_EQ(reserved_word_code((std::string(r.word) + ":").c_str()), 255) << r.word;
        EXPECT_EQ(reserved_word_code((std::string("#") + r.word).c_str()), 0) << r.word;
    }
}

TEST(ReservedWordCode, OtherWords) {
    const Row cases[] = {
        {"goto:", 255}, {"a:", 255}, {":", 0}, {"::", 255}, {"LOWx", 0}, {"hig", 0},
        {"CLRFF", 0},   {"if", 0},   {"w", 0}, {"\x82\xa0:", 255}, {"\x82\xa0", 0},
    };
    for (const Row& r : cases) EXPECT_EQ(reserved_word_code(r.word), r.code) << r.word;
}

}  // namespace

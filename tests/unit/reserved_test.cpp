/*
 * Checks reserved_word, which sorts a word into mnemonic, directive, selector, label or not
 * reserved. Every reserved spelling must match in either letter case. A trailing ':' turns any
 * word, reserved or not, into a label word, while a leading '#' makes it not reserved. Mnemonic
 * results carry the same opcode row that find_opcode returns. A pointer-and-length form classifies
 * only the first n bytes of a longer line.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "assemble/opcodes.h"
#include "defs/reserved.h"

namespace {

// One expected result: a word and the kind reserved_word should give it, shared by the table below
// and the odd-word cases.
struct Row {
    const char* word;
    ReservedKind kind;
};

// Reserved words besides the mnemonics: the first and the last directive
// word, the longest, and every selector spelling.
const Row kWords[] = {
    {"DEF", kDirectiveWord}, {"DORG", kDirectiveWord}, {"AUTO_MIN_ADDRESS", kDirectiveWord},
    {"low", kSelectorWord},  {"lo", kSelectorWord},    {"high", kSelectorWord},
    {"hi", kSelectorWord},
};

// Written in upper case so the test can look each one up flipped to lower case while find_opcode
// gets the spelling as written.
const char* const kMnemonics[] = {
    "ADDWF", "ANDWF",  "CLRF", "CLRW",  "COMF",  "DECF",   "DECFSZ", "INCF",   "INCFSZ", "IORWF", "MOVF",  "MOVWF",
    "NOP",   "RLF",    "RRF",  "SUBWF", "SWAPF", "XORWF",  "BCF",    "BSF",    "BTFSC",  "BTFSS", "ADDLW", "ANDLW",
    "CALL",  "CLRWDT", "GOTO", "IORLW", "MOVLW", "RETFIE", "RETLW",  "RETURN", "SLEEP",  "SUBLW", "XORLW",
};

// Swaps the case of every ASCII letter, so "DEF" becomes "def" and "low" becomes "LOW"; the cast
// to unsigned char keeps bytes above 0x7F from reaching isupper as negative values.
std::string flip_case(const char* w) {
    std::string s(w);
    for (char& c : s)
        c = isupper(static_cast<unsigned char>(c)) ? static_cast<char>(tolower(c)) : static_cast<char>(toupper(c));
    return s;
}

TEST(ReservedWord, WholeTableInBothCases) {
    for (const Row& r : kWords) {
        EXPECT_EQ(reserved_word(r.word).kind, r.kind) << r.word;
        EXPECT_EQ(reserved_word(flip_case(r.word).c_str()).kind, r.kind) << r.word;
        // Even a reserved word becomes a label once a colon follows it, so "DEF:" is kLabelWord.
        EXPECT_EQ(reserved_word((std::string(r.word) + ":").c_str()).kind, kLabelWord) << r.word;
        EXPECT_EQ(reserved_word((std::string("#") + r.word).c_str()).kind, kNotReserved) << r.word;
    }
}

// The 35 instructions are reserved through the instruction table's rows.
TEST(ReservedWord, MnemonicsAreTheInstructionTable) {
    for (const char* m : kMnemonics) {
        Reserved r = reserved_word(flip_case(m).c_str());
        EXPECT_EQ(r.kind, kMnemonicWord) << m;
        // The lookup used the flipped spelling but find_opcode gets the original, so equality
        // shows that case folding still reaches the same opcode row.
        EXPECT_EQ(r.opcode, find_opcode(m)) << m;
        EXPECT_EQ(reserved_word((std::string(m) + ":").c_str()).kind, kLabelWord) << m;
    }
}

TEST(ReservedWord, OtherWords) {
    // A lone ':' is no label, but "::" is one; words one letter short of or longer than a reserved
    // word are not reserved; non-ASCII bytes before a colon still form a label.
    const Row cases[] = {
        {"goto:", kLabelWord},  {"a:", kLabelWord},        {":", kNotReserved},        {"::", kLabelWord},
        {"LOWx", kNotReserved}, {"hig", kNotReserved},     {"CLRFF", kNotReserved},    {"if", kNotReserved},
        {"w", kNotReserved},    {"\x82\xa0:", kLabelWord}, {"\x82\xa0", kNotReserved},
    };
    for (const Row& r : cases) EXPECT_EQ(reserved_word(r.word).kind, r.kind) << r.word;
}

}  // namespace

// The view form reads n bytes of a longer line and no further.
TEST(ReservedWord, ViewIntoALine) {
    // Tab-separated fields start at offsets 0 ("movwf"), 6 ("low"), 10 ("DEF:") and 15 ("x").
    const char* line = "movwf\tlow\tDEF:\tx";
    EXPECT_EQ(reserved_word(line, 5).kind, kMnemonicWord);
    // Four bytes give "movw", a prefix of a mnemonic, which is not reserved.
    EXPECT_EQ(reserved_word(line, 4).kind, kNotReserved);
    EXPECT_EQ(reserved_word(line + 6, 3).kind, kSelectorWord);
    EXPECT_EQ(reserved_word(line + 6, 2).kind, kSelectorWord);  // "lo"
    // Four bytes take in the colon and make a label; three bytes stop before it and leave the
    // directive.
    EXPECT_EQ(reserved_word(line + 10, 4).kind, kLabelWord);
    EXPECT_EQ(reserved_word(line + 10, 3).kind, kDirectiveWord);
    EXPECT_EQ(reserved_word(line + 15, 1).kind, kNotReserved);
    // A zero length is an empty word and never reserved.
    EXPECT_EQ(reserved_word(line, 0).kind, kNotReserved);
}

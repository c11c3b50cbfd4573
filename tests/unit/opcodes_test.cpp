// The instruction table's look-up: every mnemonic in any letter case, and
// the words that come near one without being it.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "assemble/opcodes.h"

namespace {

// Each row's name in lower case and in mixed case finds that row, by both
// look-ups.
TEST(FindOpcode, EveryRowInAnyCase) {
    for (int k = 0; k < kOpcodeCount; k++) {
        const OpcodeRow& row = opcode_row(static_cast<OpcodeId>(k));
        std::string lower, mixed;
        for (size_t c = 0; row.name[c]; c++) {
            char up = row.name[c];
            lower += static_cast<char>(up + 32);
            mixed += c % 2 ? up : static_cast<char>(up + 32);
        }
        for (const std::string& word : {std::string(row.name), lower, mixed}) {
            EXPECT_EQ(find_opcode(word.c_str()), &row) << word;
            EXPECT_EQ(find_opcode(word.c_str(), word.size()), &row) << word;
        }
    }
}

struct Miss {
    const char* word;
    size_t n;  // the length given to the sized look-up
};

// Words that are no mnemonic: prefixes and extensions of one, a name one
// letter away, letters that only upper-casing bytes outside a to z would
// match, a zero inside the given length, and the empty word.
const Miss kMisses[] = {
    {"", 0},
    {"M", 1},
    {"MOV", 3},
    {"MOVWFX", 6},
    {"RETURNS", 7},
    {"RETURNX1", 8},
    {"NOPX", 4},
    {"GOT", 3},
    {"GOTO_", 5},
    {"CALLS", 5},
    {"BCFF", 4},
    {"BTFSZ", 5},
    {"CLRWDTT", 7},
    {"MOV\xC6", 4},
    {"#lbl", 4},
    {"_000_iF", 7},
    {"1", 1},
    {"banksel", 7},
    {"pagesel", 7},
    {"mOvWf ", 6},
    {"NOP\0", 4},
    {"CLRW\0DT", 7},
    {"\xCD"
     "OP",
     3},
    {"ZZZ", 3},
    {"sleep1", 6},
};

TEST(FindOpcode, NearMisses) {
    for (const Miss& m : kMisses) {
        EXPECT_EQ(find_opcode(m.word, m.n), nullptr) << m.word;
        // The zero-terminated look-up sees the word to its zero, which for
        // the rows with a zero inside is a mnemonic: those are left out.
        if (strlen(m.word) == m.n) {
            EXPECT_EQ(find_opcode(m.word), nullptr) << m.word;
        }
    }
}

// The sized look-up reads only n bytes: a mnemonic in front of more text.
TEST(FindOpcode, WordInsideLonger) {
    EXPECT_EQ(find_opcode("movwf %0020", 5), &opcode_row(kMovwf));
    EXPECT_EQ(find_opcode("movwf %0020", 4), nullptr);
    EXPECT_EQ(find_opcode("goto\tlabel", 4), &opcode_row(kGoto));
    EXPECT_EQ(find_opcode("btfsc%", 5), &opcode_row(kBtfsc));
}

}  // namespace

#include <gtest/gtest.h>

#include <cstring>

#include "defs/word_index.h"

namespace {

struct Row {
    const char* word;
    int id;
};

// Two rows of one word (the first is found), words of one first byte and
// different lengths, a word of no letter, and a lower-case row.
constexpr Row kRows[] = {
    {"DEF", 1}, {"DAT", 2}, {"DEF", 3}, {"DORG", 4}, {"D", 5}, {"#lbl", 6}, {"low", 7}, {"==", 8}, {"=", 9},
};
constexpr WordIndex kIndex(kRows);

int id_of(const char* p, size_t n) {
    const Row* row = kIndex.find(p, n);
    return row ? row->id : 0;
}

TEST(WordIndex, FindsByCaseFreeWordAndLength) {
    const struct {
        const char* text;
        size_t n;  // bytes of text looked up
        int id;
    } cases[] = {
        {"DEF", 3, 1}, {"def", 3, 1},  {"dAt", 3, 2}, {"DORG", 4, 4}, {"dorgx", 4, 4},    {"DORGX", 5, 0}, {"D", 1, 5},
        {"DE", 2, 0},  {"#LBL", 4, 6}, {"#lb", 3, 0}, {"LOW", 3, 7},  {"Low ", 3, 7},     {"==", 2, 8},    {"==", 1, 9},
        {"=>", 2, 0},  {"", 0, 0},     {"DEF", 0, 0}, {"EF", 2, 0},   {"\x82\xa0", 2, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(id_of(c.text, c.n), c.id) << c.text << " " << c.n;
}

}  // namespace

#include <gtest/gtest.h>

#include "base/output.h"
#include "base/text.h"

TEST(SameWord, FoldsOnlyAsciiLetters) {
    EXPECT_TRUE(same_word("movwf", "MOVWF"));
    EXPECT_TRUE(same_word("Pass2_Out", "pass2_out"));
    EXPECT_FALSE(same_word("movwf", "movwf2"));
    EXPECT_FALSE(same_word("", "a"));
    EXPECT_TRUE(same_word("", ""));
    // Shift-JIS bytes are compared unchanged: 0x82 0x60 is not 0x82 0x80.
    EXPECT_FALSE(same_word("\x82\x60", "\x82\x80"));
    EXPECT_TRUE(same_word("\x82\xa0x", "\x82\xa0X"));
    // '@' and '[' lie next to the letters and must not be folded onto them.
    EXPECT_FALSE(same_word("@", "`"));
    EXPECT_FALSE(same_word("[", "{"));
}

TEST(Cp932, ConvertsMessageCharacters) {
    char out[64];
    EXPECT_EQ(utf8_to_cp932("～", out, sizeof out), 2u);
    EXPECT_EQ(std::string(out), "\x81\x60");
    utf8_to_cp932(":不正な文字", out, sizeof out);
    EXPECT_EQ(std::string(out), ":\x95\x73\x90\xb3\x82\xc8\x95\xb6\x8e\x9a");
    // A character outside the table becomes '?', never garbage.
    utf8_to_cp932(
        "a\xF0\x9F\x98\x80"
        "b",
        out, sizeof out);
    EXPECT_EQ(std::string(out), "a?b");
}

TEST(Cp932, StopsAtCapacity) {
    char out[4];
    EXPECT_EQ(utf8_to_cp932("abcdef", out, sizeof out), 3u);
    EXPECT_EQ(std::string(out), "abc");
    // A two-byte character that does not fit is left out whole.
    EXPECT_EQ(utf8_to_cp932("ab～", out, sizeof out), 2u);
}

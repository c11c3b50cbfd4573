/*
 * Runs parse_number over a table of tokens. For each accepted token it checks the value; for each
 * refused token it checks a zero result, an error level and the exact message after cp932
 * conversion. Each token is then given to is_number, which must agree on acceptance and record no
 * diagnostic. Diagnostics are cleared before each check and at the end.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/diag.h"
#include "cp932_text.h"
#include "defs/number.h"
#include "diag_helpers.h"

namespace {

struct Case {
    const char* token;
    long long value;      // -1: refused
    const char* message;  // for refused tokens
};

// "0010" reads as hex 0x10, while eight binary digits "00000010" read as 2. "101b" and "0b" are
// hex, and a decimal past 0xFFFFFFFF stays at 0xFFFFFFFF.
const Case kCases[] = {
    {"10", 0x10, nullptr},
    {".10", 10, nullptr},
    {".100", 100, nullptr},
    {"00000010", 2, nullptr},
    {"0010", 0x10, nullptr},
    {"10000000", 128, nullptr},
    {"1111111111111111", 0xFFFF, nullptr},
    {"11111111111111111", -1, ":16進数の記述方法に誤り(2)\n"},
    {"0b00010010", 18, nullptr},
    {"0B00010010", 18, nullptr},
    {"00010010b", 18, nullptr},
    {"00010010B", 18, nullptr},
    {"0b1111111111111111", 0xFFFF, nullptr},
    {"101b", 0x101B, nullptr},
    {"0b", 0x0B, nullptr},
    {"0FFh", 255, nullptr},
    {"FFFFh", 0xFFFF, nullptr},
    {"0x1F", 31, nullptr},
    {"0XFFFF", 0xFFFF, nullptr},
    {"add", 0xADD, nullptr},
    {"beef", 0xBEEF, nullptr},
    {"0", 0, nullptr},
    {".4294967295", 0xFFFFFFFFLL, nullptr},
    {".4294967296", 0xFFFFFFFFLL, nullptr},  // saturates, never wraps
    {".99999999999999999999999", 0xFFFFFFFFLL, nullptr},
    {"0x", -1, ":16進数の記述方法に誤り(3)\n"},
    {"FFFFFh", -1, ":16進数の記述方法に誤り(1)\n"},
    {"h", -1, ":16進数の記述方法に誤り(1)\n"},
    {"12345", -1, ":16進数の記述方法に誤り(2)\n"},
    {"0x12345", -1, ":16進数の記述方法に誤り(2)\n"},
    {"", -1, ":16進数の記述方法に誤り(2)\n"},
    {"1G", -1, ":16進数の記述方法に誤り(4)\n"},
    {"-1", -1, ":16進数の記述方法に誤り(4)\n"},
    {"0xG", -1, ":16進数の記述方法に誤り(4)\n"},
    {"xyzh", -1, ":16進数の記述方法に誤り(4)\n"},
    {".1A", -1, ":10進数の記述方法に誤り(2)\n"},
    {".", -1, ":10進数の記述方法に誤り(1)\n"},
    {"..", -1, ":10進数の記述方法に誤り(2)\n"},
    {"0b00000002", -1, ":2進数の記述方法に誤り\n"},
    {"0000000Fb", -1, ":2進数の記述方法に誤り\n"},
    {"V.3", -1, ":16進数の記述方法に誤り(4)\n"},
};

TEST(ParseNumber, Cases) {
    for (const Case& c : kCases) {
        clear_record_diagnostics();
        // A start value other than zero shows that a refused token sets v to 0 and that an
        // accepted one overwrites it.
        uint32_t v = 12345;
        bool ok = parse_number(c.token, v);
        if (c.value >= 0) {
            EXPECT_TRUE(ok) << c.token;
            EXPECT_EQ(v, static_cast<uint32_t>(c.value)) << c.token;
            EXPECT_EQ(record_level(), kNoError) << c.token;
        } else {
            EXPECT_FALSE(ok) << c.token;
            EXPECT_EQ(v, 0u) << c.token;
            EXPECT_EQ(record_level(), kError) << c.token;
            EXPECT_EQ(record_error(), cp932(c.message)) << c.token;
        }
        // The test alone reports nothing.
        clear_record_diagnostics();
        EXPECT_EQ(is_number(c.token, v), c.value >= 0) << c.token;
        EXPECT_EQ(record_diagnostic_count(), 0) << c.token;
    }
    // Leaves no diagnostics behind for the tests that follow.
    clear_record_diagnostics();
}

}  // namespace

// The result lines of pass 11 for lines as they may lie in the stream: with
// one line feed at their end (as pass 10 writes them), with none, with one
// inside, and at the lengths where a result line stops fitting its slot.
#include <gtest/gtest.h>

#include <string>

#include "assemble/assemble.h"
#include "cp932_text.h"
#include "encoder_helpers.h"
#include "test_run.h"

namespace {

struct LineCase {
    std::string line;    // exactly as it lies in the stream
    std::string result;  // the ResultLine; kTooLong for the slot's message
};

const char* const kTooLong = "too long";

// Pass 11 over one group of the line as given (no room and no line feed
// added): its ResultLine, or kTooLong for the too-long message.
std::string result_of(const std::string& line) {
    pass11_prepare(test_run());
    const char* lines[] = {line.c_str()};
    EXPECT_TRUE(define_labels(lines, 1));
    pass11_encode_prepare();
    assemble_group(lines, 1);
    std::string r = result_line(0);
    return r == cp932(":この行は長すぎて処理できません\n") ? kTooLong : r;
}

TEST(Pass11Lines, LineAsRead) {
    default_settings();
    // "XXXX " and 74 bytes (the line feed counted) fill 79: the last that fits.
    const std::string b70(70, ' '), b71(71, ' '), b72(72, ' '), b73(73, ' '), b76(76, ' ');
    const LineCase cases[] = {
        {"nop\n", "0000 nop\n"},
        {"nop", "0000 nop\n"},
        {"nop          \n", "0000 nop          \n"},
        {"nop\nmovlw #1\n", "0000 nop\n"},
        {"nop\n\n", "0000 nop\n"},
        {"movlw #1\t\n", "0000 movlw #1\t\n"},
        {"-----\n", "     -----\n"},
        {"-----", "     -----\n"},
        {"--\n--\n", "     --\n"},
        {"nop" + b70 + "\n", "0000 nop" + b70 + "\n"},
        {"nop" + b71 + "\n", kTooLong},
        {"nop" + b70, "0000 nop" + b70 + "\n"},
        {"nop" + b71, kTooLong},
        {"nop" + b76, kTooLong},
        {"-" + b72 + "\n", "     -" + b72 + "\n"},
        {"-" + b73 + "\n", kTooLong},
        {"-" + b72, "     -" + b72 + "\n"},
    };
    for (const LineCase& c : cases) EXPECT_EQ(result_of(c.line), c.result) << c.line;
}

}  // namespace

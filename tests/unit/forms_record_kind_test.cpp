// The kinds of record that passes 6 to 9 tell apart by their ClassLine, with
// its line feed (passes 6 to 8) or trimmed (pass 9).
#include <gtest/gtest.h>

#include <string>

#include "forms/record_kind.h"

namespace {

struct Case {
    const char* class_line;
    RecordKind kind;
    bool condition;
    bool opens;
};

const Case kCases[] = {
    {"I(D?D){", RecordKind::kIf, true, true},
    {"W(D?D){", RecordKind::kWhile, true, true},
    {"V{", RecordKind::kDo, false, true},
    {"}W(D?D)", RecordKind::kDoEnd, true, false},
    {"}E{", RecordKind::kElse, false, false},
    {"}", RecordKind::kBlockEnd, false, false},
    {"K", RecordKind::kBreak, false, false},
    {"C", RecordKind::kContinue, false, false},
    // Only the whole line makes these kinds.
    {"}E{D", RecordKind::kOther, false, false},
    {"}D", RecordKind::kOther, false, false},
    {"KD", RecordKind::kOther, false, false},
    {"D=D", RecordKind::kOther, false, false},
    {"@D", RecordKind::kOther, false, false},
    {"", RecordKind::kOther, false, false},
};

}  // namespace

TEST(RecordKinds, ByTheClassLine) {
    for (const Case& c : kCases)
        for (const std::string& line : {std::string(c.class_line), std::string(c.class_line) + "\n"}) {
            RecordKind kind = record_kind(line.c_str());
            EXPECT_EQ(kind, c.kind) << line;
            EXPECT_EQ(is_condition(kind), c.condition) << line;
            EXPECT_EQ(opens_block(kind), c.opens) << line;
        }
}

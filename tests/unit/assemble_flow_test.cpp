#include <gtest/gtest.h>

#include <cstring>

#include "assemble/flow.h"

namespace {

// Where control goes after each flow class of the instruction table, at
// address 0x7FE (the last words of a page: the next ones are not wrapped).
TEST(InstructionFlow, OneRowPerFlowClass) {
    struct Row {
        OpcodeId op;
        FlowKind kind;
        int first, last, target;
    };
    const Row rows[] = {
        {kNop, kFlowGoesOn, 0x7FF, 0x7FF, 0},   {kIncf, kFlowGoesOn, 0x7FF, 0x7FF, 0},
        {kBtfss, kFlowGoesOn, 0x7FF, 0x800, 0}, {kIncfsz, kFlowGoesOn, 0x7FF, 0x800, 0},
        {kGoto, kFlowJumps, 0, 0, 0x123},       {kCall, kFlowCalls, 0x7FF, 0x7FF, 0x123},
        {kReturn, kFlowReturns, 0, 0, 0},       {kRetlw, kFlowReturns, 0, 0, 0},
        {kRetfie, kFlowReturns, 0, 0, 0},
    };
    for (const Row& r : rows) {
        FlowStep s = instruction_flow(opcode_row(r.op), 0x7FE, 0x123);
        EXPECT_EQ(s.kind, r.kind) << opcode_row(r.op).name;
        EXPECT_EQ(s.first, r.first) << opcode_row(r.op).name;
        EXPECT_EQ(s.last, r.last) << opcode_row(r.op).name;
        EXPECT_EQ(s.target, r.target) << opcode_row(r.op).name;
    }
}

TEST(RelativeJump, Distance) {
    struct Row {
        const char* operand;
        bool relative;
        int distance;
    };
    const Row rows[] = {
        {"+3", true, 3},   {"+0", true, 0},       {"+12", true, 12}, {"+99999999", true, 0xFFFFF},
        {"+", false, 0},   {"+3a", false, 0},     {"-3", false, 0},  {"3", false, 0},
        {"+ 3", false, 0}, {"_001_iN", false, 0},
    };
    for (const Row& r : rows) {
        int distance = -1;
        EXPECT_EQ(relative_distance(r.operand, strlen(r.operand), distance), r.relative) << r.operand;
        if (r.relative) {
            EXPECT_EQ(distance, r.distance) << r.operand;
        }
    }
    // The operand is n bytes: what follows them is not read.
    int distance = 0;
    EXPECT_TRUE(relative_distance("+4\tnext", 2, distance));
    EXPECT_EQ(distance, 4);
}

// The lines of the group behind the jump: "-" starts a marker line.
TEST(RelativeJump, MarkersPassedOverTakeNoWord) {
    const char* group[] = {"---", "nop ", "---", "nop ", "nop "};
    struct Row {
        int distance, count, words;
    };
    const Row rows[] = {
        {1, 5, 1},  // lands on the line after it: nothing passed over
        {2, 5, 1},  // passes the first marker
        {3, 5, 2},  // a marker lowers the count, so the line it reaches is checked no more
        {4, 5, 3},  // the bound falls with the count: the second marker is not reached
        {6, 5, 4},  // beyond the group: words
        {4, 0, 4},  // no lines behind it in its group
        {0, 5, 0},
    };
    for (const Row& r : rows)
        EXPECT_EQ(relative_words(r.distance, group, r.count), r.words) << r.distance << " " << r.count;
}

TEST(LocalReference, Forms) {
    struct Row {
        const char* operand;
        bool local, forward;
    };
    const Row rows[] = {
        {"1f", true, true},   {"0F", true, true},   {"9b", true, false},   {"3B", true, false}, {"1x", false, false},
        {"12", false, false}, {"af", false, false}, {"1fb", false, false}, {"1", false, false},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(is_local_reference(r.operand, strlen(r.operand)), r.local) << r.operand;
        if (r.local) {
            EXPECT_EQ(is_forward_reference(r.operand), r.forward) << r.operand;
        }
    }
}

}  // namespace

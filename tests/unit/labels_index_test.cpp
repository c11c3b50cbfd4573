/*
 * Tests the label table. add_label records a kind, an address and a name, and find_label returns
 * the first definition of a name. find_local_label searches for a digit label forward or backward
 * from an address. label_table_reset empties both the records and the index, so each test starts
 * with one.
 */
#include <gtest/gtest.h>

#include <string>

#include "assemble/labels.h"

namespace {

// The lookups against a full table: every name is found with the address of
// its first definition, whatever other names share its hash bucket.
TEST(LabelIndex, FirstDefinitionOfEveryName) {
    label_table_reset();
    // kMaxLabels - 47 distinct names plus the 47 repeats below fill the table to exactly
    // kMaxLabels records.
    for (int k = 0; k < kMaxLabels - 47; k++) ASSERT_TRUE(add_label(kLabelNomal, k, ("n" + std::to_string(k)).c_str()));
    for (int k = 0; k < 47; k++)  // later records of names already defined
        ASSERT_TRUE(add_label(kLabelNomal, 0x800 + k, ("n" + std::to_string(k * 40)).c_str()));
    for (int k = 0; k < kMaxLabels - 47; k++) {
        int kind = 0, address = -1;
        ASSERT_TRUE(find_label(("n" + std::to_string(k)).c_str(), kind, address));
        // Repeats stored at 0x800 and up never replace the address of the first definition.
        EXPECT_EQ(address, k);
        EXPECT_EQ(kind, kLabelNomal);
    }
    int kind, address;
    EXPECT_FALSE(find_label("n2000", kind, address));
    EXPECT_FALSE(find_label("", kind, address));
}

// Local labels: "1" three times, "2" once, in definition order.
TEST(LabelIndex, LocalLabelsForwardAndBackward) {
    label_table_reset();
    ASSERT_TRUE(add_label(kLabelLocal, 0x10, "1"));
    ASSERT_TRUE(add_label(kLabelLocal, 0x14, "2"));
    ASSERT_TRUE(add_label(kLabelLocal, 0x20, "1"));
    ASSERT_TRUE(add_label(kLabelNomal, 0x28, "x1"));
    ASSERT_TRUE(add_label(kLabelLocal, 0x30, "1"));
    struct Case {
        char digit;
        int address;
        bool forward;
        bool found;
        int target;
    };
    const Case kCases[] = {
        {'1', 0x00, true, true, 0x10},  {'1', 0x10, true, true, 0x20},  {'1', 0x18, true, true, 0x20},
        {'1', 0x30, true, false, 0},    {'1', 0x0F, false, false, 0},   {'1', 0x10, false, true, 0x10},
        {'1', 0x2F, false, true, 0x20}, {'1', 0x40, false, true, 0x30}, {'2', 0x14, false, true, 0x14},
        {'2', 0x14, true, false, 0},    {'3', 0x00, true, false, 0},    {'3', 0x40, false, false, 0},
    };
    for (const Case& c : kCases) {
        int target = 0;
        // Forward finds the next definition strictly after the address, and backward finds the
        // last one at or before it. From 0x10, forward gives 0x20 and backward gives 0x10. The
        // normal label "x1" is never taken for local "1".
        EXPECT_EQ(find_local_label(c.digit, c.address, c.forward, target), c.found)
            << c.digit << " " << c.address << " " << c.forward;
        if (c.found) {
            EXPECT_EQ(target, c.target) << c.digit << " " << c.address << " " << c.forward;
        }
    }
    int kind = 0, address = 0;
    // find_label also finds local labels, at their first definition.
    ASSERT_TRUE(find_label("1", kind, address));
    EXPECT_EQ(address, 0x10);
    EXPECT_EQ(kind, kLabelLocal);
}

// A reset forgets the index with the records.
TEST(LabelIndex, ResetEmptiesTheIndex) {
    label_table_reset();
    ASSERT_TRUE(add_label(kLabelNomal, 5, "name"));
    ASSERT_TRUE(add_label(kLabelLocal, 6, "4"));
    label_table_reset();
    int kind, address;
    EXPECT_FALSE(find_label("name", kind, address));
    EXPECT_FALSE(find_local_label('4', 0, true, address));
}

}  // namespace

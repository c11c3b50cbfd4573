/*
 * Checks the label table: how label_kind_of sorts a name by its form, adding and finding labels,
 * label_bytes and the dump, and the two limits that make add_label refuse a label. Each test
 * starts from label_table_reset and clears the record's list where a refusal reports into it.
 */
#include <gtest/gtest.h>

#include <string>

#include "assemble/labels.h"
#include "base/diag.h"
#include "diag_helpers.h"
#include "encoder_helpers.h"

namespace {

TEST(LabelTable, KindsByForm) {
    // A single digit is local. The form of "_005_iF" is system, and one more character makes the
    // same name nomal.
    EXPECT_EQ(label_kind_of("1"), kLabelLocal);
    EXPECT_EQ(label_kind_of("12"), kLabelNomal);
    EXPECT_EQ(label_kind_of("_005_iF"), kLabelSystem);
    EXPECT_EQ(label_kind_of("_005_iFx"), kLabelNomal);
    EXPECT_EQ(label_kind_of("loop"), kLabelNomal);
}

TEST(LabelTable, DumpAndLookups) {
    label_table_reset();
    ASSERT_TRUE(add_label(kLabelNomal, 0x12, "Loop"));
    ASSERT_TRUE(add_label(kLabelSystem, 0x20, "_001_bR"));
    ASSERT_TRUE(add_label(kLabelLocal, 0x21, "1"));
    ASSERT_TRUE(add_label(kLabelNomal, 0x1234, "loop"));
    int kind = 0, address = 0;
    ASSERT_TRUE(find_label("loop", kind, address));
    EXPECT_EQ(address, 0x1234);
    // Lookup is case-sensitive: "LOOP" matches neither "Loop" nor "loop".
    EXPECT_FALSE(find_label("LOOP", kind, address));
    // Each label here adds its name length plus 5: Loop 4+5=9, _001_bR 7+5=12, 1 1+5=6, loop
    // 4+5=9.
    EXPECT_EQ(label_bytes(), 9 + 12 + 6 + 9);
    Captured out;
    dump_labels();
    EXPECT_EQ(out.take(),
              "No.  Type      Data   Name\n"
              "   1 nomal     0x0012 Loop\n"
              "   2 system    0x0020 _001_bR\n"
              "   3 local     0x0021 1\n"
              "   4 nomal     0x1234 loop\n");
}

TEST(LabelTable, AddressTableFull) {
    label_table_reset();
    char name[16];
    // 2047 labels fit in the address table, and the one after them is refused with a fatal error.
    for (int k = 0; k < 2047; k++) {
        snprintf(name, sizeof name, "L%d", k);
        ASSERT_TRUE(add_label(kLabelNomal, k, name)) << k;
    }
    clear_record_diagnostics();
    EXPECT_FALSE(add_label(kLabelNomal, 0, "one_more"));
    EXPECT_EQ(record_level(), kFatal);
    EXPECT_EQ(record_error(), cp932(":ラベル・アドレスバッファが一杯です\n"));
    clear_record_diagnostics();
}

TEST(LabelTable, RecordAreaFull) {
    label_table_reset();
    std::string name(70, 'x');
    int added = 0;
    clear_record_diagnostics();
    while (add_label(kLabelNomal, 0, (name + std::to_string(added)).c_str())) added++;
    EXPECT_EQ(record_error(), cp932(":ラベル・バッファが一杯です\n"));
    EXPECT_LE(label_bytes(), 0x8000);
    EXPECT_GT(added, 400);
    clear_record_diagnostics();
}

}  // namespace

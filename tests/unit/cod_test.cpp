#include <gtest/gtest.h>

#include <cstring>

#include "output/cod.h"

// The processor field from an include file's name: a device file's name
// gives its chip in lower case (gpsim's model name where that differs);
// anything else gives none.
TEST(DebugFileProcessor, FromTheDeviceFileName) {
    struct Case {
        const char* path;
        const char* chip;  // null: no device file
    } cases[] = {
        {"devices/p16f628a.src", "16f628a"},
        {"p16f877a.src", "16f877a"},
        {"/usr/share/tarsel/devices/p12f675.src", "12f675"},
        {"P16F690.SRC", "16f690"},
        {"devices/p16f84a.src", "16f84"},  // gpsim models the 16F84A as the 16F84
        {"../p10f320.src", "10f320"},
        {"lib/count.src", nullptr},
        {"p.src", nullptr},
        {"pic16f84a.src", nullptr},
        {"p16f84a.inc", nullptr},
        {"p16f-84.src", nullptr},
        {"p16f877aa9.src", nullptr},  // longer than the field's 8 characters
        {"devices.p16f84a/main.src", nullptr},
    };
    for (const Case& c : cases) {
        char chip[9] = "x";
        bool found = chip_of_device_file(c.path, chip, sizeof chip);
        EXPECT_EQ(found, c.chip != nullptr) << c.path;
        if (c.chip && found) {
            EXPECT_STREQ(chip, c.chip) << c.path;
        }
    }
}

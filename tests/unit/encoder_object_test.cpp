/*
 * Checks the object writer: the hex record lines write_object produces from the program, EEPROM
 * and configuration images, their order, the MAXROMSIZE limit, the checksum line and writing to a
 * file. Each test starts from default settings and cleared images and marks entries through use.
 * Only entries marked used appear in the output.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "encoder_helpers.h"
#include "output/object.h"
#include "test_run.h"

namespace {

// Writes the object records to standard output, as the option "non" does.
std::string object_text() {
    Captured out;
    // false sends the records to standard output, so the file name goes unused.
    EXPECT_TRUE(write_object(test_run(), false, ""));
    return out.take();
}

void use(ImageEntry* image, int k, int value) { image[k] = ImageEntry{value, true}; }

TEST(ObjectWriter, EmptyImagesGiveTheEndRecordOnly) {
    default_settings();
    clear_images(test_run().images);
    EXPECT_EQ(object_text(), ":00000001FF\n");
}

TEST(ObjectWriter, RecordsAndChecksums) {
    default_settings();
    clear_images(test_run().images);
    use(test_run().images.program, 0, 0x3041);
    // One word, 0x3041, at address 0 is written low byte first, as 4130. The checksum is 0x100
    // minus the byte sum: 02+00+00+00+41+30 = 0x73, and 0x100-0x73 = 0x8D.
    EXPECT_EQ(object_text(), ":0200000041308D\n:00000001FF\n");
}

TEST(ObjectWriter, RunsOfEightAndGaps) {
    default_settings();
    clear_images(test_run().images);
    // Nine consecutive words: the first record carries eight of them (0x10 bytes, 32 hex digits).
    // The ninth starts a record at byte address 0x10, and entry 10 follows a gap, so it starts a
    // new record at 0x14.
    for (int k = 0; k < 9; k++) use(test_run().images.program, k, k);
    use(test_run().images.program, 10, 0x2805);
    std::string text = object_text();
    std::istringstream lines(text);
    std::string a, b, c, end;
    std::getline(lines, a);
    std::getline(lines, b);
    std::getline(lines, c);
    std::getline(lines, end);
    EXPECT_EQ(a.substr(0, 9), ":10000000");
    EXPECT_EQ(a.size(), 1u + 8 + 32 + 2);
    EXPECT_EQ(b, ":020010000800E6");  // entry 8 at byte address 0x10
    EXPECT_EQ(c, ":020014000528BD");
    EXPECT_EQ(end, ":00000001FF");
}

TEST(ObjectWriter, OrderOfConfigAndEeprom) {
    default_settings();
    clear_images(test_run().images);
    use(test_run().images.config, 7, 0x3FFB);
    use(test_run().images.eeprom, 0x10, 0x5A);
    // Byte addresses are twice the entry: the last program entry, 0x3FF under the default
    // MAXROMSIZE, goes to 0x07FE. EEPROM entry 0x10 goes to 0x4220 and 0xFF to 0x43FE, config
    // entry 7 to 0x400E and 15 to 0x401E. An EEPROM byte is written as a word, 5A00.
    use(test_run().images.program, test_run().settings.maxromsize - 1, 0x0008);
    use(test_run().images.eeprom, 0xFF, 0x01);
    use(test_run().images.config, 15, 0x0001);
    std::string program = ":0207FE000800F1\n";
    std::string eeprom = ":024220005A0042\n:0243FE000100BC\n";
    std::string config = ":02400E00FB3F76\n:02401E0001009F\n";
    EXPECT_EQ(object_text(), program + eeprom + config + ":00000001FF\n");
    // config_end moves the configuration records ahead of the EEPROM records; the program records
    // still come first.
    test_run().settings.config_end = true;
    EXPECT_EQ(object_text(), program + config + eeprom + ":00000001FF\n");
    // Entries beyond MAXROMSIZE are not written.
    test_run().settings.maxromsize = 0x3FF;
    test_run().settings.config_end = false;
    EXPECT_EQ(object_text(), eeprom + config + ":00000001FF\n");
}

TEST(ObjectWriter, Checksum) {
    default_settings();
    clear_images(test_run().images);
    test_run().settings.check_sum = true;
    Captured out;
    print_checksum(test_run());
    EXPECT_EQ(out.take(), "Check Sum = 1003BFF\n");
    use(test_run().images.program, 0, 0x0000);
    use(test_run().images.config, 7, 0x3FFB);
    use(test_run().images.eeprom, 0, 0x12);
    print_checksum(test_run());
    EXPECT_EQ(out.take(), "Check Sum = FFFBFC\n");  // EEPROM data does not count
}

TEST(ObjectWriter, FileAndFailure) {
    default_settings();
    clear_images(test_run().images);
    use(test_run().images.program, 0, 0x3041);
    std::string name = ::testing::TempDir() + "tarsel_object_test.obj";
    // An older, longer object file is replaced by the new one, whole.
    std::ofstream(name) << std::string(5000, 'x') << "\n";
    Captured out;
    ASSERT_TRUE(write_object(test_run(), true, name.c_str()));
    EXPECT_EQ(out.take(), "");
    std::ifstream f(name);
    std::stringstream s;
    s << f.rdbuf();
    EXPECT_EQ(s.str(), ":0200000041308D\n:00000001FF\n");
    std::remove(name.c_str());
    // When the file cannot be created, write_object returns false and prints the catalogue message
    // with the name to standard output.
    EXPECT_FALSE(write_object(test_run(), true, "/nonexistent-dir/x.obj"));
    EXPECT_EQ(out.take(), cp932("\nFile [ /nonexistent-dir/x.obj ] が作れません\n"));
}

}  // namespace

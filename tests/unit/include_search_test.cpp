#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "base/file_table.h"
#include "source/source.h"

namespace {

namespace fs = std::filesystem;

// A folder with proj/main.src, proj/beside.inc, lib/lib.inc and
// dev/dev.inc, removed again at the end of the test.
struct Folder {
    fs::path root;
    Folder() {
        char tmpl[] = "/tmp/tarsel-include-XXXXXX";
        root = mkdtemp(tmpl);
        for (const char* name : {"proj/main.src", "proj/beside.inc", "lib/lib.inc", "dev/dev.inc"}) {
            fs::create_directories((root / name).parent_path());
            std::ofstream(root / name) << "a = 1\n";
        }
    }
    ~Folder() { fs::remove_all(root); }
    std::string at(const char* name) const { return (root / name).string(); }
};

// The path the search opens name by; empty when it finds nothing.
std::string search(const char* name) {
    char path[kMaxPathSize];
    FILE* f = open_include_file(name, nullptr, path);
    if (!f) return "";
    fclose(f);
    return path;
}

// Each place the search looks in, in the order it looks: the name as
// written (the working directory), the main file's folder, the folders of
// TARSEL_INCLUDE in their order, the device directory. The folders are
// relative to the working directory the case runs in.
struct Place {
    const char* name;
    const char* dir;  // "" for the working directory itself
};
constexpr Place kPlaces[] = {
    {"working directory", ""},
    {"main file's folder", "proj"},
    {"first TARSEL_INCLUDE folder", "lib1"},
    {"second TARSEL_INCLUDE folder", "lib2"},
    {"device directory", "dev"},
};

std::string read_all(const char* path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Runs in a folder of its own and returns to the old working directory.
struct InFolder {
    fs::path old = fs::current_path();
    explicit InFolder(const fs::path& to) { fs::current_path(to); }
    ~InFolder() { fs::current_path(old); }
};

}  // namespace

TEST(IncludeSearch, Steps) {
    Folder folder;
    file_table_reset();
    file_table_add(folder.at("proj/main.src").c_str());
    std::string too_long = "/" + std::string(kMaxPathSize, 'x');
    struct Case {
        std::string include_path, device_dir, name, found;
    } cases[] = {
        {"", "", "beside.inc", folder.at("proj/beside.inc")},
        {folder.at("none") + "::" + too_long + ":" + folder.at("lib"), "", "lib.inc", folder.at("lib/lib.inc")},
        {folder.at("lib"), folder.at("dev") + "/", "dev.inc", folder.at("dev/dev.inc")},
        {folder.at("lib"), too_long, "dev.inc", ""},
        {folder.at("lib"), folder.at("dev"), "absent.inc", ""},
        {folder.at("lib"), "", folder.at("proj/beside.inc"), folder.at("proj/beside.inc")},
    };
    for (const Case& c : cases) {
        setenv("TARSEL_INCLUDE", c.include_path.c_str(), 1);
        setenv("TARSEL_DEVICE_DIR", c.device_dir.c_str(), 1);
        errno = 0;
        EXPECT_EQ(search(c.name.c_str()), c.found) << c.name << " with " << c.include_path;
        if (c.found.empty()) {
            EXPECT_EQ(errno, ENOENT) << c.name;
        }
    }
    unsetenv("TARSEL_INCLUDE");
    unsetenv("TARSEL_DEVICE_DIR");
}

// For every pair of places a file of the same name lies in both, each with
// a text of its own; the search opens the one of the earlier place. Names
// with a folder part ("sub/x.inc") are searched the same way.
TEST(IncludeSearch, EarlierPlaceWins) {
    for (const char* name : {"x.inc", "sub/x.inc"}) {
        for (size_t first = 0; first < std::size(kPlaces); first++) {
            for (size_t second = first + 1; second < std::size(kPlaces); second++) {
                Folder folder;
                InFolder in(folder.root);
                for (size_t k : {first, second}) {
                    fs::path file = fs::path(kPlaces[k].dir) / name;
                    fs::create_directories(file.parent_path().empty() ? "." : file.parent_path());
                    std::ofstream(file) << kPlaces[k].name << "\n";
                }
                file_table_reset();
                file_table_add("proj/main.src");
                setenv("TARSEL_INCLUDE", "lib1:lib2", 1);
                setenv("TARSEL_DEVICE_DIR", "dev", 1);
                std::string path = search(name);
                EXPECT_EQ(read_all(path.c_str()), std::string(kPlaces[first].name) + "\n")
                    << name << " in the " << kPlaces[first].name << " and the " << kPlaces[second].name << ": opened "
                    << path;
            }
        }
    }
    unsetenv("TARSEL_INCLUDE");
    unsetenv("TARSEL_DEVICE_DIR");
}

TEST(IncludeSearch, RecordedPath) {
    file_table_reset();
    file_table_add("main.src");
    int k = file_table_add("x.inc");
    EXPECT_STREQ(source_file_path(k), "x.inc");
    file_table_set_path(k, "lib/x.inc");
    EXPECT_STREQ(source_file_name(k), "x.inc");
    EXPECT_STREQ(source_file_path(k), "lib/x.inc");
    EXPECT_STREQ(source_file_path(0), "main.src");
}

// The installed device directory the build names, when it names one.
TEST(IncludeSearch, InstalledDeviceDirectory) {
    unsetenv("TARSEL_DEVICE_DIR");
    const char* dir = device_directory();
    if (!dir) GTEST_SKIP() << "this build names no installed device directory";
    EXPECT_TRUE(std::string(dir).ends_with("/share/tarsel/devices")) << dir;
    setenv("TARSEL_DEVICE_DIR", "/moved/devices", 1);
    EXPECT_STREQ(device_directory(), "/moved/devices");
    unsetenv("TARSEL_DEVICE_DIR");
}

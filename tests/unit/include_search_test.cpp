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
#include "base/output.h"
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

void ignore_output(void*, const char*, size_t) {}
void collect_note(void* ctx, const char* line) { *static_cast<std::string*>(ctx) += line; }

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

// How the device directory is chosen: TARSEL_DEVICE_DIR alone when set,
// else the directory beside the program when it is one, else the one the
// build names when that is one; every candidate considered is kept with
// the reason it was passed over. The folder holds opt/share/tarsel/devices
// (an installed tree), usr/share/tarsel/devices (the build's) and
// file/share/tarsel/devices, a plain file.
TEST(DeviceDirectory, Choice) {
    Folder folder;
    std::string root = folder.root.string();
    for (const char* dir : {"opt/share/tarsel/devices", "usr/share/tarsel/devices", "file/share/tarsel"})
        fs::create_directories(folder.root / dir);
    std::ofstream(folder.root / "file/share/tarsel/devices") << "x\n";
    std::string usr = root + "/usr/share/tarsel/devices";
    std::string long_program = root + "/" + std::string(kMaxPathSize, 'x') + "/bin/tarsel";
    using S = DeviceSource;
    const char* up = "../share/tarsel/devices";
    // The candidates expected, at most two (an empty path is none); the
    // last one without a reason is the choice.
    struct Case {
        const char* what;
        const char* env;
        std::string program;
        int program_err;
        const char* rel;
        std::string configured;
        std::string path1;
        DeviceSource from1;
        int err1;
        std::string path2;
        DeviceSource from2;
        int err2;
    } cases[] = {
        {"the environment decides alone", "/nowhere", root + "/opt/bin/tarsel", 0, up, usr, "/nowhere", S::kEnvironment,
         0, "", S::kBuild, 0},
        {"an installed tree", "", root + "/opt/bin/tarsel", 0, up, usr, root + "/opt/share/tarsel/devices",
         S::kBesideProgram, 0, "", S::kBuild, 0},
        {"a tree without device files", nullptr, root + "/moved/bin/tarsel", 0, up, usr,
         root + "/moved/share/tarsel/devices", S::kBesideProgram, ENOENT, usr, S::kBuild, 0},
        {"nothing anywhere", nullptr, root + "/moved/bin/tarsel", 0, up, root + "/none",
         root + "/moved/share/tarsel/devices", S::kBesideProgram, ENOENT, root + "/none", S::kBuild, ENOENT},
        {"the build's own tree, missing", nullptr, root + "/moved/bin/tarsel", 0, up,
         root + "/moved/share/tarsel/devices", root + "/moved/share/tarsel/devices", S::kBesideProgram, ENOENT, "",
         S::kBuild, 0},
        {"a plain file beside the program", nullptr, root + "/file/bin/tarsel", 0, up, usr,
         root + "/file/share/tarsel/devices", S::kBesideProgram, ENOTDIR, usr, S::kBuild, 0},
        {"the program's path unreadable", nullptr, "/proc/self/exe", ENOENT, up, usr, "/proc/self/exe",
         S::kBesideProgram, ENOENT, usr, S::kBuild, 0},
        {"the program's folder too long", nullptr, long_program, 0, up, usr, long_program, S::kBesideProgram,
         kReasonPathTooLong, usr, S::kBuild, 0},
        {"two steps up", nullptr, root + "/opt/x/bin/tarsel", 0, "../../share/tarsel/devices", usr,
         root + "/opt/share/tarsel/devices", S::kBesideProgram, 0, "", S::kBuild, 0},
        {"a program in the root folder", nullptr, "/tarsel", 0, "../tarsel-absent/devices", usr,
         "/tarsel-absent/devices", S::kBesideProgram, ENOENT, usr, S::kBuild, 0},
        {"a program one folder below the root", nullptr, "/bin/tarsel", 0, "../tarsel-absent/devices", usr,
         "/tarsel-absent/devices", S::kBesideProgram, ENOENT, usr, S::kBuild, 0},
        {"a build that names none", nullptr, root + "/opt/bin/tarsel", 0, nullptr, "", "", S::kBuild, 0, "", S::kBuild,
         0},
    };
    for (const Case& c : cases) {
        DeviceChoice choice;
        char beside[kMaxPathSize];
        const char* configured = c.configured.empty() ? nullptr : c.configured.c_str();
        choose_device_directory(c.env, c.program.c_str(), c.program_err, c.rel, configured, choice, beside);
        DeviceCandidate expected[] = {{c.path1.c_str(), c.from1, c.err1}, {c.path2.c_str(), c.from2, c.err2}};
        int count = c.path1.empty() ? 0 : c.path2.empty() ? 1 : 2;
        ASSERT_EQ(choice.count, count) << c.what;
        for (int i = 0; i < count; i++) {
            EXPECT_STREQ(choice.tried[i].path, expected[i].path) << c.what << " " << i;
            EXPECT_EQ(choice.tried[i].from, expected[i].from) << c.what << " " << i;
            EXPECT_EQ(choice.tried[i].err, expected[i].err) << c.what << " " << i;
        }
        const DeviceCandidate* taken = count > 0 && expected[count - 1].err == 0 ? &expected[count - 1] : nullptr;
        EXPECT_STREQ(choice.dir ? choice.dir : "", taken ? taken->path : "") << c.what;
        if (taken) {
            EXPECT_EQ(choice.from, taken->from) << c.what;
        }
    }
}

// For this program: TARSEL_DEVICE_DIR when set; else the directory beside
// the test program, which a build tree does not have, or the build's.
TEST(DeviceDirectory, ThisProgram) {
    setenv("TARSEL_DEVICE_DIR", "/moved/devices", 1);
    EXPECT_STREQ(device_directory(), "/moved/devices");
    unsetenv("TARSEL_DEVICE_DIR");
    const DeviceChoice& c = device_choice();
    ASSERT_GE(c.count, 1);
    EXPECT_EQ(c.tried[0].from, DeviceSource::kBesideProgram);
    std::string beside =
        (fs::canonical("/proc/self/exe").parent_path() / TARSEL_DEVICE_DIR_FROM_PROGRAM).lexically_normal().string();
    EXPECT_EQ(std::string(c.tried[0].path), beside);
    EXPECT_EQ(std::string(c.tried[c.count - 1].path), fs::is_directory(beside) ? beside : TARSEL_DEVICE_DIR);
}

// The notes of an include found nowhere: every place after the name as
// written, in order, each with its reason; of a TARSEL_INCLUDE too long
// for the table the directories past its room are counted in one line,
// and the device directory is still told.
TEST(IncludeSearch, NotesOfEveryPlace) {
    Folder folder;
    InFolder in(folder.root);
    file_table_reset();
    file_table_add("proj/main.src");
    setenv("TARSEL_DEVICE_DIR", "dev", 1);
    std::string notes;
    struct Case {
        int dirs;    // of TARSEL_INCLUDE: d0:d1:...
        int listed;  // of them told one by one
    } cases[] = {{0, 0}, {3, 3}, {29, 29}, {30, 29}, {100, 29}};
    for (const Case& c : cases) {
        std::string list,
            expected = "tarsel:   tried proj/gone.inc (folder of the main file): No such file or directory\n";
        for (int i = 0; i < c.dirs; i++) {
            list += (i ? ":d" : "d") + std::to_string(i);
            if (i < c.listed)
                expected +=
                    "tarsel:   tried d" + std::to_string(i) + "/gone.inc (TARSEL_INCLUDE): No such file or directory\n";
        }
        if (c.dirs > c.listed)
            expected += "tarsel:   ... " + std::to_string(c.dirs - c.listed) +
                        " more directories of TARSEL_INCLUDE tried, not shown\n";
        expected +=
            "tarsel:   tried dev/gone.inc (device directory set by TARSEL_DEVICE_DIR): No such file or directory\n";
        setenv("TARSEL_INCLUDE", list.c_str(), 1);
        EXPECT_EQ(search("gone.inc"), "");
        notes.clear();
        output_begin(OutputSink{ignore_output, &notes, nullptr, collect_note});
        note_include_search();
        EXPECT_EQ(notes, expected) << c.dirs << " directories";
    }
    output_begin(OutputSink{nullptr, nullptr});
    unsetenv("TARSEL_INCLUDE");
    unsetenv("TARSEL_DEVICE_DIR");
}

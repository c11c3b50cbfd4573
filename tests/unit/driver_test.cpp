#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "driver/driver.h"
#include "version.h"

TEST(ObjectFileName, KeepsTheDirectoryAndCutsAtTheFirstDotOfTheName) {
    struct Case {
        const char* source;
        const char* object;
    } cases[] = {
        {"prog.src", "prog.obj"},     {"prog", "prog.obj"},
        {"a.b.src", "a.obj"},         {"old.dir/prog.src", "old.dir/prog.obj"},
        {"./prog.src", "./prog.obj"}, {"../x/y.z/p", "../x/y.z/p.obj"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(object_file_name(c.source), c.object) << c.source;
        // The debug file sits beside the object file under the same rule.
        std::string debug = c.object;
        EXPECT_EQ(debug_file_name(c.source), debug.replace(debug.size() - 4, 4, ".cod")) << c.source;
    }
}

namespace {

void collect(void* ctx, const char* data, size_t n) { static_cast<std::string*>(ctx)->append(data, n); }

int run(std::vector<const char*> args, std::string& out) {
    out.clear();
    args.insert(args.begin(), "tarsel");
    return run_tarsel(static_cast<int>(args.size()), args.data(), OutputSink{collect, &out});
}

std::string write_temp(const char* name, const char* text) {
    std::string path = ::testing::TempDir() + name;
    FILE* f = fopen(path.c_str(), "wb");
    fputs(text, f);
    fclose(f);
    return path;
}

}  // namespace

// The run is a function: a failing run leaves nothing behind for the next one.
TEST(RunTarsel, RepeatedRunsStartClean) {
    std::string bad = write_temp("bad.src", "#WAR_LEVEL 1\na = `\nb = `\n");
    std::string good = write_temp("good.src", "x=1\n");
    std::string first, out;
    ASSERT_EQ(run({good.c_str(), "pass1_out"}, first), 0);
    EXPECT_EQ(first, "0 1\nx = 1\n");
    EXPECT_EQ(run({bad.c_str(), "pass1_out"}, out), 1);
    EXPECT_NE(out.find(" 2 :"), std::string::npos);
    EXPECT_EQ(run({good.c_str(), "pass1_out"}, out), 0);
    EXPECT_EQ(out, first);  // no statistics: #WAR_LEVEL of the last run is gone
    EXPECT_EQ(run({}, out), 1);
    EXPECT_EQ(out, "\ntarsel filename [option] !!\n");
}

namespace {

// A standard output that takes everything and then reports that it could
// not write it, as a full disk does.
struct LostOutput {
    std::string text, notes;
    static void write(void* ctx, const char* data, size_t n) { static_cast<LostOutput*>(ctx)->text.append(data, n); }
    static bool finish(void*) {
        errno = ENOSPC;
        return false;
    }
    static void note(void* ctx, const char* line) { static_cast<LostOutput*>(ctx)->notes += line; }
};

bool exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

}  // namespace

// Output that did not arrive fails every kind of run, once noted; a full run
// then leaves no object file, neither a new one nor the one an earlier run wrote.
TEST(RunTarsel, LostOutputFailsTheRun) {
    std::string good = write_temp("lost.src",
                                  "#BITDEF STATUS.ZERO 3 2\n#BITDEF STATUS.CARY 3 0\n"
                                  "#BITDEF STATUS.RP0 3 5\n\tnop\n");
    std::string object = ::testing::TempDir() + "lost.obj";
    std::string out;
    ASSERT_EQ(run({good.c_str()}, out), 0);
    ASSERT_TRUE(exists(object));
    const char* options[] = {"", "non", "pass1_out", "asm_list"};
    for (const char* option : options) {
        LostOutput lost;
        const char* args[] = {"tarsel", good.c_str(), option};
        int argc = option[0] ? 3 : 2;
        EXPECT_EQ(run_tarsel(argc, args, OutputSink{LostOutput::write, &lost, LostOutput::finish, LostOutput::note}), 1)
            << option;
        EXPECT_EQ(lost.notes, "tarsel: standard output: No space left on device\n") << option;
    }
    EXPECT_FALSE(exists(object));
}

namespace {

void note(void* ctx, const char* line) { *static_cast<std::string*>(ctx) += line; }

// A run that keeps standard output and standard error apart.
struct Streams {
    std::string out, err;
};

void collect_out(void* ctx, const char* data, size_t n) { static_cast<Streams*>(ctx)->out.append(data, n); }
void collect_err(void* ctx, const char* line) { note(&static_cast<Streams*>(ctx)->err, line); }

int run_streams(std::vector<const char*> args, Streams& s) {
    s = Streams{};
    args.insert(args.begin(), "tarsel");
    return run_tarsel(static_cast<int>(args.size()), args.data(), OutputSink{collect_out, &s, nullptr, collect_err});
}

}  // namespace

// --help, -h, --version and -V alone print and succeed; with a second word
// the first is a file name again.
TEST(RunTarsel, HelpAndVersionWords) {
    std::string version = std::string("tarsel ") + TARSEL_VERSION;
    if (*TARSEL_COMMIT) version += std::string(" (git ") + TARSEL_COMMIT + ")";
    version += "\n";
    Streams s;
    for (const char* word : {"--version", "-V"}) {
        EXPECT_EQ(run_streams({word}, s), 0) << word;
        EXPECT_EQ(s.out, version) << word;
        EXPECT_EQ(s.err, "") << word;
    }
    Streams help;
    ASSERT_EQ(run_streams({"--help"}, help), 0);
    EXPECT_EQ(run_streams({"-h"}, s), 0);
    EXPECT_EQ(s.out, help.out);
    EXPECT_EQ(help.out.rfind("Usage: tarsel filename [option]\n", 0), 0u);
    for (const char* needle : {"  pass1_out ", "  pass11_out ", "  org_list ", "  obj_list ", "  non ",
                               "TARSEL_ENCODING", "TARSEL_INCLUDE", "prog.cod"})
        EXPECT_NE(help.out.find(needle), std::string::npos) << needle;
    // The device directory the run would use: here the one TARSEL_DEVICE_DIR names.
    setenv("TARSEL_DEVICE_DIR", "/moved/dev\tices", 1);
    EXPECT_EQ(run_streams({"--help"}, s), 0);
    EXPECT_NE(s.out.find("\nDevice directory: /moved/dev\\x09ices (set by TARSEL_DEVICE_DIR)\n"), std::string::npos)
        << s.out;
    unsetenv("TARSEL_DEVICE_DIR");
    for (const char* word : {"--help", "-V", "--Help", "-hh"}) {
        EXPECT_EQ(run_streams({word, "pass1_out"}, s), 1) << word;
        EXPECT_NE(s.out.find("not found"), std::string::npos) << word;
    }
}

// An unknown option word: a full run as without it, and one line on
// standard error naming the word and listing the option words.
TEST(RunTarsel, UnknownOptionWordIsNoted) {
    std::string src =
        write_temp("unknown.src", "#BITDEF STATUS.ZERO 3 2\n#BITDEF STATUS.CARY 3 0\n#BITDEF STATUS.RP0 3 5\n nop\n");
    struct Case {
        const char* word;
        const char* err;
    } cases[] = {
        {"pass12_out",
         "tarsel: unknown option word \"pass12_out\" ignored; the option words are pass1_out pass2_out pass3_out "
         "pass4_out pass5_out pass6_out pass7_out pass8_out pass9_out pass10_out pass11_out org_list opt_list "
         "asm_list obj_list non\n"},
        {"", ""},
        {"NON", ""},
    };
    Streams plain, s;
    ASSERT_EQ(run_streams({src.c_str()}, plain), 0);
    for (const Case& c : cases) {
        int status = run_streams({src.c_str(), c.word}, s);
        EXPECT_EQ(s.err, c.err) << c.word;
        if (*c.err || !*c.word) {
            EXPECT_EQ(status, 0) << c.word;
            EXPECT_EQ(s.out, plain.out) << c.word;
        }
    }
}

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "driver/driver.h"

TEST(ObjectFileName, KeepsTheDirectoryAndCutsAtTheFirstDotOfTheName) {
    struct Case {
        const char* source;
        const char* object;
    } cases[] = {
        {"prog.src", "prog.obj"},
        {"prog", "prog.obj"},
        {"a.b.src", "a.obj"},
        {"old.dir/prog.src", "old.dir/prog.obj"},
        {"./prog.src", "./prog.obj"},
        {"../x/y.z/p", "../x/y.z/p.obj"},
    };
    for (const Case& c : cases) EXPECT_EQ(object_file_name(c.source), c.object) << c.source;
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

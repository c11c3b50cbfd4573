#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "base/arena.h"
#include "source/source.h"

namespace {

// Reads every line of the bytes the way pass 1 does; each entry is the line
// as returned, its length checked against the returned count.
std::vector<std::string> read_lines(const std::string& bytes) {
    FILE* f = tmpfile();
    fwrite(bytes.data(), 1, bytes.size(), f);
    rewind(f);
    static LineReader reader;
    line_reader_open(reader, f);
    std::vector<std::string> lines;
    char line[kLineBufferSize];
    int n;
    while ((n = line_reader_next(reader, line)) >= 0) {
        EXPECT_EQ(static_cast<size_t>(n), std::string(line).size());
        lines.push_back(line);
    }
    EXPECT_EQ(reader.error, 0);
    fclose(f);
    return lines;
}

using Lines = std::vector<std::string>;

}  // namespace

TEST(LineReader, LineEnds) {
    struct Case {
        std::string in;
        Lines out;
    } cases[] = {
        {"", {}},
        {"a\nb\r\nc", {"a\n", "b\n", "c\n"}},
        {"\r\n\n", {"\n", "\n"}},
        {"abc\r", {"abc\r\n"}},
        // 1023 bytes without their line feed, then the rest of the line.
        {std::string(1500, 'x') + "\n", {std::string(1023, 'x'), std::string(477, 'x') + "\n"}},
        {std::string(1023, 'x'), {std::string(1023, 'x')}},
        {std::string(1022, 'x'), {std::string(1022, 'x') + "\n"}},
    };
    for (const Case& c : cases) EXPECT_EQ(read_lines(c.in), c.out) << c.in.size();
}

TEST(LineReader, LinesAcrossTheReadBuffer) {
    // Sixteen lines of 1000 bytes, then one whose CR LF straddles the end of
    // the 16 KiB read buffer, then one across nothing.
    std::string line(999, 'k');
    std::string in;
    for (int i = 0; i < 16; i++) in += line + "\n";
    in += std::string(383, 'q') + "\r\n" + "z\n";
    Lines expect(16, line + "\n");
    expect.push_back(std::string(383, 'q') + "\n");
    expect.push_back("z\n");
    EXPECT_EQ(read_lines(in), expect);
}

// A read that fails is not the end of the file: no line is returned and the
// reader keeps the error for its caller (a stream open for writing only
// fails every read).
TEST(LineReader, FailedReadIsKept) {
    std::string path = ::testing::TempDir() + "line_reader_write_only";
    FILE* f = fopen(path.c_str(), "w");
    ASSERT_NE(f, nullptr);
    fputs("a\n", f);
    fflush(f);
    static LineReader reader;
    line_reader_open(reader, f);
    char line[kLineBufferSize];
    EXPECT_EQ(line_reader_next(reader, line), -1);
    EXPECT_EQ(reader.error, EBADF);
    EXPECT_EQ(line_reader_next(reader, line), -1);
    fclose(f);
    std::remove(path.c_str());
}

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "base/arena.h"

TEST(PassStream, PercentTruncatesJustBelowAQuarter) {
    arena_reset();
    PassStream s = g_odd_stream;
    struct Case {
        uint32_t used;
        int percent;
    } cases[] = {{0, 0}, {1966, 0}, {1967, 1}, {49152, 24}, {49153, 25}, {98304, 49}, {196608, 99}};
    for (const Case& c : cases) {
        s.cursor = s.mark + c.used;
        EXPECT_EQ(stream_percent(s), c.percent) << c.used;
    }
}

TEST(PassStream, FullFromTheReserveOn) {
    arena_reset();
    PassStream s = g_even_stream;
    s.cursor = s.start + kStreamFullAt - 1;
    EXPECT_FALSE(stream_is_full(s));
    s.cursor = s.start + kStreamFullAt;
    EXPECT_TRUE(stream_is_full(s));
}

TEST(PassStream, AppendNeverWritesPastTheRegion) {
    arena_reset();
    PassStream s = g_odd_stream;
    s.cursor = s.start + kStreamSize - 4;
    EXPECT_TRUE(stream_append_n(s, "abc", 3));  // three bytes and the zero fill it exactly
    EXPECT_EQ(s.cursor, s.start + kStreamSize);
    EXPECT_FALSE(stream_append_n(s, "", 0));
    s.cursor = s.start + kStreamSize - 4;
    EXPECT_FALSE(stream_append_n(s, "abcd", 4));
    EXPECT_EQ(s.cursor, s.start + kStreamSize - 4);
}

TEST(PassStream, ReadBackWhatWasWritten) {
    arena_reset();
    PassStream& s = g_odd_stream;
    ASSERT_TRUE(stream_append_n(s, "0 1\n", 4));
    ASSERT_TRUE(stream_append_n(s, "x = 1\n", 6));
    stream_reset(s);
    char buf[kLineBufferSize];
    EXPECT_EQ(stream_read(s, buf), 4u);
    EXPECT_STREQ(buf, "0 1\n");
    stream_read(s, buf);
    EXPECT_STREQ(buf, "x = 1\n");
}

// The first zero byte is found wherever it stands among 64 bytes of a
// stream, whatever bytes stand around it: 01 behind a zero (which
// the borrow of the word test also marks), bytes with the top bit set, and
// further zeros. No zero gives the length.
TEST(PassStream, FirstZeroByteAtEveryOffset) {
    const unsigned char kFill[] = {'a', 0x01, 0x80, 0xFF, 0x7F};
    for (unsigned char fill : kFill)
        for (size_t at = 0; at <= 64; at++) {
            char bytes[64];
            memset(bytes, static_cast<char>(fill), sizeof bytes);
            if (at < 64) bytes[at] = 0;
            if (at + 1 < 64) bytes[at + 1] = 0x01;
            if (at + 9 < 64) bytes[at + 9] = 0;
            EXPECT_EQ(zero_byte_at(bytes, sizeof bytes), at) << "fill " << int(fill);
            EXPECT_EQ(zero_byte_in_words(bytes, sizeof bytes), at) << "fill " << int(fill);
        }
}

// A line is found where it lies, wherever its zero stands against the
// eight-byte steps, also in the last bytes of the region (fewer than eight);
// a region whose rest holds no zero gives no line and leaves the cursor.
TEST(PassStream, LineInPlaceUpToTheRegionEnd) {
    arena_reset();
    PassStream& s = g_odd_stream;
    const uint32_t end = s.start + kStreamSize;
    for (size_t n : {0, 1, 7, 8, 9, 22}) {
        std::string text(n, 'x');
        for (uint32_t room : {64u, 12u, 9u, static_cast<uint32_t>(n + 1)}) {
            if (room < n + 1) continue;
            s.cursor = end - room;
            memset(g_arena + s.cursor, 'y', room);
            ASSERT_TRUE(stream_append_n(s, text.c_str(), n));
            s.cursor = end - room;
            size_t len = 99;
            const char* p = stream_line(s, len);
            ASSERT_EQ(p, reinterpret_cast<const char*>(g_arena + end - room)) << n << " " << room;
            EXPECT_EQ(len, n) << room;
            EXPECT_EQ(s.cursor, end - room + n + 1) << room;
        }
    }
    s.cursor = end - 11;
    memset(g_arena + s.cursor, 'z', 11);
    size_t len;
    EXPECT_EQ(stream_line(s, len), nullptr);
    EXPECT_EQ(s.cursor, end - 11);
}

#if defined(__has_include)
#if __has_include(<sanitizer/asan_interface.h>)
#include <sanitizer/asan_interface.h>
#endif
#endif

// The pass buffers share the work block behind the arena: each part must lie
// outside the arena regions, keep its alignment and overlap no other part;
// sanitizer builds must still see an overrun past a part.
TEST(WorkBlock, PartsLieBehindTheArenaApartAndAligned) {
    auto* a = static_cast<unsigned char*>(work_part(100, 8));
    auto* b = static_cast<unsigned char*>(work_part(10, 64));
    auto& c = work_buffer<char[3][5]>();
    EXPECT_GE(a, g_arena + kArenaSize);
    EXPECT_GE(b, a + 100);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(a) % 8, 0u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(b) % 64, 0u);
    EXPECT_GE(reinterpret_cast<unsigned char*>(&c[0][0]), b + 10);
    EXPECT_LE(reinterpret_cast<unsigned char*>(&c[2][4]), g_arena + kWorkBlockSize - 1);
    EXPECT_EQ(c[2][4], 0);
#if defined(__SANITIZE_ADDRESS__)
    EXPECT_TRUE(__asan_address_is_poisoned(a + 100));
    EXPECT_FALSE(__asan_address_is_poisoned(a + 99));
#endif
}

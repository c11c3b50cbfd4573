#include <gtest/gtest.h>

#include "driver/arena.h"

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
    EXPECT_TRUE(stream_append(s, "abc"));  // three bytes and the zero fill it exactly
    EXPECT_EQ(s.cursor, s.start + kStreamSize);
    EXPECT_FALSE(stream_append(s, ""));
    s.cursor = s.start + kStreamSize - 4;
    EXPECT_FALSE(stream_append(s, "abcd"));
    EXPECT_EQ(s.cursor, s.start + kStreamSize - 4);
}

TEST(PassStream, ReadBackWhatWasWritten) {
    arena_reset();
    PassStream& s = g_odd_stream;
    ASSERT_TRUE(stream_append(s, "0 1\n"));
    ASSERT_TRUE(stream_append(s, "x = 1\n"));
    stream_reset(s);
    char buf[kLineBufferSize];
    EXPECT_EQ(stream_read(s, buf), 4u);
    EXPECT_STREQ(buf, "0 1\n");
    stream_read(s, buf);
    EXPECT_STREQ(buf, "x = 1\n");
}

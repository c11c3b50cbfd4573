#include "base/pass.h"

#include <cstring>

namespace {

// The pass being run and the record it was last given.
struct CurrentPass {
    int pass;
    PassStream* out;  // the stream it writes
    bool test_each_line;
    const char* const* lines;  // the record's lines
    int count;
    uint32_t start, end;  // its bytes in the stream it was read from
    bool whole;           // no line of it was cut
};

// Before the first pass begins, pass 0 (unit tests write there).
CurrentPass g_current{0, &g_even_stream, false, nullptr, 0, 0, 0, false};

}  // namespace

void begin_pass_output(int pass, bool test_each_line) {
    g_current.pass = pass;
    g_current.out = &stream_of_pass(pass);
    g_current.test_each_line = test_each_line;
}

void note_record_read(const char* const* lines, int count, uint32_t start, uint32_t end, bool whole) {
    g_current.lines = lines;
    g_current.count = count;
    g_current.start = start;
    g_current.end = end;
    g_current.whole = whole;
}

int current_pass() { return g_current.pass; }

void set_current_pass_for_test(int pass) { begin_pass_output(pass, false); }

void stop_stream_full(int pass) {
    print_message(Msg::kStreamFull, pass);
    stop_run(1);
}

void write_line_n(const char* text, size_t n) {
    PassStream& s = *g_current.out;
    if (g_current.test_each_line && stream_is_full(s)) stop_stream_full(g_current.pass);
    if (!stream_append_n(s, text, n)) stop_stream_full(g_current.pass);
}

void write_line(const char* text) { write_line_n(text, strlen(text)); }

bool write_record_unchanged(const char* const* lines, int count) {
    const CurrentPass& c = g_current;
    if (!c.lines || lines != c.lines || count != c.count || !c.whole) return false;
    PassStream& s = stream_of_pass(c.pass);
    uint32_t n = c.end - c.start;
    // Only where the stream cannot become full on the way: then the bytes
    // are those that writing the lines one by one would give.
    if (s.cursor - s.start + n >= kStreamFullAt) return false;
    memcpy(g_arena + s.cursor, g_arena + c.start, n);
    s.cursor += n;
    return true;
}

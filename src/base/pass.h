// What a pass routine sees of the driver: the record it is given and the
// means to write its output into the stream of the current pass.
#pragma once
#include "base/arena.h"
#include "base/diag.h"

// Lines of one input record or line group, header included.
constexpr int kMaxGroupLines = 128;

struct PassRecord {
    SourcePos pos;  // from the header line
    int nlines;     // lines read, header included
    // line[0] is the header. Each points at the line where it lies in the
    // stream (a line too long for kLineBufferSize is a cut copy): read-only.
    const char* line[kMaxGroupLines];
};

// Appends one line to the stream the current pass writes. A line that would
// not fit ends the run with the pass's full-stream message.
void write_line(const char* text);
void write_line_n(const char* text, size_t n);

// Writes the record just read, unchanged, by copying its bytes: `lines` must
// be the record's own lines as the driver gave them (count of them).
// Returns false, writing nothing, where it cannot; the caller then writes
// the lines one by one.
bool write_record_unchanged(const char* const* lines, int count);

// The pass being run (1 to 11).
int current_pass();
// Unit tests: the pass whose stream write_line appends to.
void set_current_pass_for_test(int pass);

// Prints the full-stream message of the pass and ends the run.
[[noreturn]] void stop_stream_full(int pass);

// ---- Set by the driver ----

// The pass whose stream write_line appends to from now on, and whether that
// stream is tested for fullness before every line.
void begin_pass_output(int pass, bool test_each_line);

// The record just read, for write_record_unchanged: its lines (count of
// them), the bytes it came from in the stream read (start to end), and
// whether every line is there whole (none was cut).
void note_record_read(const char* const* lines, int count, uint32_t start, uint32_t end, bool whole);

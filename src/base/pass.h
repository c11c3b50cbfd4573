// What a pass routine sees of the driver: the record it is given and the
// means to write its output into the stream of the current pass.
#pragma once
#include "base/arena.h"
#include "base/diag.h"

// Lines of one input record or line group, header included.
constexpr int kMaxGroupLines = 128;

struct PassRecord {
    SourcePos pos;               // from the header line
    int nlines;                  // lines read, header included
    char* line[kMaxGroupLines];  // line[0] is the header; each a 1024-byte buffer
};

// Appends one line to the stream the current pass writes. A line that would
// not fit ends the run with the pass's full-stream message.
void write_line(const char* text);
void write_line_n(const char* text, size_t n);

// Writes the record just read, unchanged, by copying its bytes: `lines` must
// be the driver's buffers of it (count of them), not changed since the read.
// Returns false, writing nothing, where it cannot; the caller then writes
// the lines one by one.
bool write_record_unchanged(const char* const* lines, int count);

// The pass being run (1 to 11).
int current_pass();
// Unit tests: the pass whose stream write_line appends to.
void set_current_pass_for_test(int pass);

// Prints the full-stream message of the pass and ends the run.
[[noreturn]] void stop_stream_full(int pass);

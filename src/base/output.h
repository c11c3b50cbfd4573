// Standard output of a run: every message, statistic, dump and listing goes
// through here. Text written by the compiler is kept as UTF-8 in the code and
// converted to code page 932 bytes on the way out; bytes that come from the
// user (names, file names, source lines) pass through unchanged.
#pragma once
#include <cstddef>

// Where a run's standard output goes: main() writes to stdout, tests collect it.
struct OutputSink {
    void (*write)(void* ctx, const char* data, size_t n);
    void* ctx;
    // Optional: pushes what was written on to its destination; false, with
    // errno set, when any of it could not be written.
    bool (*finish)(void* ctx) = nullptr;
    // Optional: one line for standard error, the reason of a file error.
    void (*note)(void* ctx, const char* line) = nullptr;
};

void output_begin(OutputSink sink);  // start of a run
void output_flush();                 // hand what is buffered to the sink
// Flushes and asks the sink whether everything reached its destination.
// A failure is noted on standard error once and stays for the run.
bool output_finish();

// The reason of a file error, "tarsel: NAME: <system text for err>" (with
// "WHAT: " before the reason when what is given), as one line on standard
// error; standard output is not touched.
void out_note(const char* name, int err, const char* what = nullptr);

// Raw bytes, printed exactly as given (stream lines, user text).
void out_bytes(const char* data, size_t n);
void out_text(const char* text);

// printf into the output. The format is UTF-8 and is converted to code page
// 932 first; the arguments are inserted unchanged, so user bytes stay as they are.
void out_printf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// Converts UTF-8 text to code page 932 into out (capacity cap, always
// terminated). Characters outside the table become '?'. Returns the length.
size_t utf8_to_cp932(const char* utf8, char* out, size_t cap);

// snprintf with a UTF-8 format converted to code page 932 first.
int format_cp932(char* out, size_t cap, const char* fmt, ...) __attribute__((format(printf, 3, 4)));

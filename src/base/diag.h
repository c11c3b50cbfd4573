// Diagnostics: pass routines leave one message per record in the message
// buffer and set the error state; the driver prints it behind the record's
// position, counts it and decides whether the run goes on.
#pragma once
#include <cstddef>

struct SourcePos {
    int file;  // 0 the main file, 1..31 the include files
    int line;  // counted from 1 in that file
};

enum ErrorLevel { kNoError = 0, kError = 1, kFatal = 2 };

constexpr size_t kMessageSize = 1024;

extern int g_error_state;            // set by a pass routine for the current record
extern char g_message[kMessageSize];  // its message, code page 932, ":" ... "\n"
extern int g_error_count;            // errors reported in the run
extern bool g_error_flag;            // an error was reported in the current pass
extern bool g_warning_pending;
extern char g_warning[kMessageSize];

// Sets the error state and formats the message (UTF-8 format, converted).
void set_error(int level, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
// Sets the error state with a fixed message (UTF-8, converted).
void set_error_text(int level, const char* message);
// Sets the warning-pending flag and formats the warning text.
void set_warning(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// The run ends here: unwinds to the run entry, which returns the status.
struct RunStop {
    int status;
};
[[noreturn]] void stop_run(int status);

// Prints "%s %d " with the file name as written and the line number.
void print_prefix(SourcePos pos);

// Applies the error state of the record just handled: an error is printed
// and counted (the tenth stops the run), a fatal error stops the run.
void report_record(SourcePos pos);

// Applies the error state like report_record, printing the message alone.
void report_unplaced();

// Prints a pending warning behind the position when warnings are on.
void report_warning(SourcePos pos);

// An error found in a generated line: printed behind the position, counted.
void report_line_error(SourcePos pos, const char* message);

// Start-of-run and start-of-pass resets.
void diag_reset();

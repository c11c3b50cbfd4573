// Diagnostics: a pass routine reports what it finds wrong with its record
// into the record's list; the driver prints the list behind the record's
// position, counts the errors and decides whether the run goes on.
#pragma once
#include <cstddef>

#include "base/messages.h"

struct SourcePos {
    int file;  // 0 the main file, 1..31 the include files
    int line;  // counted from 1 in that file
};

constexpr size_t kMessageSize = 1024;

// One diagnostic of the current record: its level, its own position when it
// was reported at one (report_at), and its formatted text in the run's output
// encoding, ":" ... "\n".
struct Diagnostic {
    Level level;
    bool placed;  // printed at pos instead of the record's position
    SourcePos pos;
    char text[kMessageSize];
};

extern int g_error_count;  // errors reported in the run
extern bool g_error_flag;  // an error was reported in the current pass

// Report a message of the catalogue for the current record, at the level
// its row gives.
void report(PlainMessage m);
void report(TextMessage m, const char* text);
void report(NumberMessage m, int number);
// The same at a position of its own, printed there whatever record the list
// is printed behind: a step after the last record reports where the fault is.
void report_at(SourcePos pos, PlainMessage m);
void report_at(SourcePos pos, TextMessage m, const char* text);
void report_at(SourcePos pos, NumberMessage m, int number);
// The message at its position as a fatal error, whatever level its row gives.
void report_fatal_at(SourcePos pos, PlainMessage m);
// The message ahead of what the record has reported so far.
void report_first(TextMessage m, const char* text);
// An error whose text is formatted already (in the run's encoding): a message
// pass 11 has put in place of a line.
void report_formatted(const char* text);

// The worst level the current record has reported: kNoError, kError or
// kFatal (warnings are not counted).
Level record_level();
inline bool record_failed() { return record_level() != kNoError; }
// The text of the record's last error, which passes 1 to 3 write into their
// stream in place of the line; nullptr when it has none.
const char* record_error_text();
// The record's diagnostics in the order reported (read by the unit tests).
int record_diagnostic_count();
const Diagnostic& record_diagnostic(int k);
void clear_record_diagnostics();

// Print a message at once, for a fault that ends the run.
void print_message(PlainMessage m);
void print_message(TextMessage m, const char* text);
void print_message(NumberMessage m, int number);
// A file that cannot be opened, read or written: the message that names it,
// then on standard error the reason the system gave (errno err).
void print_file_fault(TextMessage m, const char* name, int err);
// Prints "%s %d " with the file name as written and the line number.
void print_prefix(SourcePos pos);

// The run ends here: unwinds to the run entry, which returns the status.
struct RunStop {
    int status;
};
[[noreturn]] void stop_run(int status);

// Where a record's warnings are printed: pass 9 gives them before its
// errors, the other passes after.
enum WarningPlace { kWarningsAfter, kWarningsFirst };

// Prints the current record's diagnostics behind the position and empties
// the list: an error is counted (the tenth stops the run), a fatal error
// stops the run, a warning is printed only with #WAR_LEVEL 1.
void report_record(SourcePos pos, WarningPlace place = kWarningsAfter);
// The same for diagnostics that belong to no record: those reported at a
// position are printed behind it, the others alone.
void report_unplaced();

// Called with the line of each error printed behind a position, after the
// error's text: the hints for words of other assemblers hang here (set by
// the driver; none by default).
void set_error_line_hook(void (*hook)(SourcePos pos));

// Start-of-run reset; warnings are printed as the run's settings say.
struct Settings;
void diag_reset(const Settings& settings);

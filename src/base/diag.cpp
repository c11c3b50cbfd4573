/*
 * Collects the current record's diagnostics in a fixed list of eleven entries, each formatted when
 * it is reported, and prints them behind a position when the driver calls report_record or
 * report_unplaced. Printing empties the list, prints warnings and the other levels in two rounds
 * in the order the place asks, counts each error and ends the run by throwing RunStop at a fatal
 * error or at the tenth error. record_level and record_error_text read the list before it is
 * printed. diag_reset must come first, because printing a warning reads the settings it stores.
 */
#include "base/diag.h"

#include <cstring>

#include "base/file_table.h"
#include "base/output.h"
#include "base/run.h"

int g_error_count;
bool g_error_flag;

namespace {

constexpr int kErrorLimit = 10;

// The list of the current record, eleven entries: the tenth error printed
// ends the run, so that ten errors and a warning are the most a record can
// print; what is reported behind them is not kept.
constexpr int kMaxDiagnostics = kErrorLimit + 1;

struct RecordList {
    int count;
    Diagnostic entry[kMaxDiagnostics];
};

RecordList g_list;
const Settings* g_settings;  // the run's: whether warnings are printed
void (*g_error_line_hook)(SourcePos);

// The next free entry at the end of the list, or nullptr when it is full;
// it belongs to the record the list is printed behind.
Diagnostic* next_entry(Level level) {
    // A full list drops the report: add and report_formatted see nullptr and write nothing.
    if (g_list.count == kMaxDiagnostics) return nullptr;
    Diagnostic& d = g_list.entry[g_list.count++];
    d.level = level;
    // Unplaced means printed at the position handed to print_entries, unless add records a
    // position of its own.
    d.placed = false;
    return &d;
}

// Every report goes through here; pos is null for the record's own position.
void add(Level level, const SourcePos* pos, Msg m, const char* text, int number) {
    Diagnostic* d = next_entry(level);
    if (!d) return;
    if (pos) {
        d->placed = true;
        d->pos = *pos;
    }
    format_message(d->text, sizeof d->text, m, text, number);
}

void count_error() {
    g_error_flag = true;
    // With kErrorLimit 10, the tenth counted error prints the limit message and throws, after that
    // error's own text is printed.
    if (++g_error_count >= kErrorLimit) {
        print_message(Msg::kTooManyErrors, kErrorLimit);
        stop_run(1);
    }
}

void print_entry(const SourcePos* pos, const Diagnostic& d) {
    // A warning skipped here also never reaches the error-line hook.
    if (d.level == kWarning && !g_settings->war_level) return;
    // An entry's own position wins over the record's; when both are missing, no prefix is printed.
    if (d.placed) pos = &d.pos;
    if (pos) print_prefix(*pos);
    out_text(d.text);
    if (pos && d.level != kWarning && g_error_line_hook) g_error_line_hook(*pos);
    // stop_run throws, so no entry after a fatal one is printed.
    if (d.level == kFatal) stop_run(1);
    if (d.level == kError) count_error();
}

[[gnu::noinline]] void print_entries(const SourcePos* pos, WarningPlace place) {
    int n = g_list.count;
    // The list is emptied before the loop, so a RunStop thrown partway through still leaves it
    // empty.
    g_list.count = 0;  // the entries stay readable while they are printed
    bool warnings_first = place == kWarningsFirst;
    for (int round = 0; round < 2; round++) {
        // With kWarningsFirst, round 0 prints the warnings and round 1 the rest; with
        // kWarningsAfter it is the other way round. Each round keeps the order the entries were
        // reported in.
        bool warnings = (round == 0) == warnings_first;
        for (int k = 0; k < n; k++)
            if ((g_list.entry[k].level == kWarning) == warnings) print_entry(pos, g_list.entry[k]);
    }
}

// After every record: most report nothing, and cost no more than the test.
void print_list(const SourcePos* pos, WarningPlace place) {
    if (g_list.count) print_entries(pos, place);
}

}  // namespace

// The argument the row's text takes decides what is passed on; a text without '%' is only encoded
// and never used as a printf format.
int format_message(char* out, size_t cap, Msg m, const char* text, int number) {
    const char* fmt = message_row(m).text;
    switch (argument_of(fmt)) {
    case MessageArgument::kText: return format_text(out, cap, fmt, text);
    case MessageArgument::kNumber: return format_text(out, cap, fmt, number);
    default: return static_cast<int>(encode_text(fmt, out, cap));
    }
}

int format_message(char* out, size_t cap, TextsMessage m, const char* a, const char* b, const char* c) {
    return format_text(out, cap, message_row(m.id).text, a, b, c);
}

void report(PlainMessage m) { add(message_row(m.id).level, nullptr, m.id, nullptr, 0); }
void report(TextMessage m, const char* text) { add(message_row(m.id).level, nullptr, m.id, text, 0); }
void report(NumberMessage m, int number) { add(message_row(m.id).level, nullptr, m.id, nullptr, number); }
void report_at(SourcePos pos, PlainMessage m) { add(message_row(m.id).level, &pos, m.id, nullptr, 0); }
void report_at(SourcePos pos, TextMessage m, const char* text) { add(message_row(m.id).level, &pos, m.id, text, 0); }
void report_at(SourcePos pos, NumberMessage m, int number) {
    add(message_row(m.id).level, &pos, m.id, nullptr, number);
}
void report_fatal_at(SourcePos pos, PlainMessage m) { add(kFatal, &pos, m.id, nullptr, 0); }

void report_first(TextMessage m, const char* text) {
    // A full list loses its last entry to make room; the rest shift up by one and keep their
    // order.
    if (g_list.count == kMaxDiagnostics) g_list.count--;
    memmove(&g_list.entry[1], &g_list.entry[0], static_cast<size_t>(g_list.count) * sizeof(Diagnostic));
    g_list.count++;
    Diagnostic& d = g_list.entry[0];
    d.level = message_row(m.id).level;
    d.placed = false;
    format_message(d.text, sizeof d.text, m.id, text, 0);
}

void report_formatted(const char* text) {
    Diagnostic* d = next_entry(kError);
    if (!d) return;
    // The text is cut to kMessageSize less one byte for the zero, which is at most 1023 bytes.
    size_t n = strnlen(text, sizeof d->text - 1);
    memcpy(d->text, text, n);
    d->text[n] = 0;
}

Level record_level() {
    Level worst = kNoError;
    for (int k = 0; k < g_list.count; k++)
        if (g_list.entry[k].level != kWarning && g_list.entry[k].level > worst) worst = g_list.entry[k].level;
    return worst;
}

const char* record_error_text() {
    // Scanning from the end makes the last error or fatal entry the one returned.
    for (int k = g_list.count - 1; k >= 0; k--)
        if (g_list.entry[k].level != kWarning) return g_list.entry[k].text;
    return nullptr;
}

int record_diagnostic_count() { return g_list.count; }
const Diagnostic& record_diagnostic(int k) { return g_list.entry[k]; }
void clear_record_diagnostics() { g_list.count = 0; }

void print_message(PlainMessage m) {
    char text[kMessageSize];
    format_message(text, sizeof text, m.id, nullptr, 0);
    out_text(text);
}
// The catalogue text is the format here, and out_printf encodes it itself, so long texts are not
// cut to kMessageSize.
void print_message(TextMessage m, const char* text) { out_printf(message_row(m.id).text, text); }
void print_message(NumberMessage m, int number) { out_printf(message_row(m.id).text, number); }

void print_file_fault(TextMessage m, const char* name, int err) {
    print_message(m, name);
    out_note(name, err);
}

void print_prefix(SourcePos pos) { out_printf("%s %d ", source_file_name(pos.file), pos.line); }

// The throw unwinds through every caller; nothing after a call to this runs.
void stop_run(int status) { throw RunStop{status}; }

void report_record(SourcePos pos, WarningPlace place) { print_list(&pos, place); }

void report_unplaced() { print_list(nullptr, kWarningsAfter); }

void set_error_line_hook(void (*hook)(SourcePos pos)) { g_error_line_hook = hook; }

// Only a pointer is kept, so the settings must outlive the printing of the run's diagnostics.
void diag_reset(const Settings& settings) {
    g_settings = &settings;
    g_list.count = 0;
    g_error_count = 0;
    g_error_flag = false;
}

// Standard output of a run: every message, statistic, dump and listing goes
// through here. Text written by the compiler is kept as UTF-8 in the code and
// printed in the run's output encoding: converted to code page 932 bytes (the
// default), or left as UTF-8 for a UTF-8 terminal. Bytes that come from the
// user (names, file names, source lines) pass through unchanged either way.
#pragma once
#include <cstddef>
#include <string>
#include <type_traits>

#include "base/messages.h"

// The encoding of the compiler's own texts in a run's output.
enum class Encoding : unsigned char { kCp932, kUtf8 };

// Where a run's standard output goes: main() writes to stdout, tests collect it.
struct OutputSink {
    void (*write)(void* ctx, const char* data, size_t n);
    void* ctx;
    // Optional: pushes what was written on to its destination; false, with
    // errno set, when any of it could not be written.
    bool (*finish)(void* ctx) = nullptr;
    // Optional: one line for standard error, the reason of a file error.
    void (*note)(void* ctx, const char* line) = nullptr;
    // The encoding of the compiler's texts; code page 932 unless the caller
    // asks for UTF-8 (main() does for a UTF-8 terminal).
    Encoding encoding = Encoding::kCp932;
};

// The encoding a standard output gets. `forced` is TARSEL_ENCODING (null
// when unset): "utf-8", "utf8" or "cp932" in any case decides alone, any
// other value is ignored and sets `unknown`. Otherwise a terminal gets UTF-8
// when the locale's character set is UTF-8, anything else code page 932.
Encoding choose_encoding(const char* forced, bool terminal, const char* lc_all, const char* lc_ctype, const char* lang,
                         bool& unknown);

void output_begin(OutputSink sink);  // start of a run
void output_flush();                 // hand what is buffered to the sink
// Flushes and asks the sink whether everything reached its destination.
// A failure is noted on standard error once and stays for the run.
bool output_finish();

// Reasons of file errors that have no errno, passed where an errno goes.
enum : int {
    kReasonNoWriter = -1,      // a FIFO that nobody writes
    kReasonNotPlainFile = -2,  // a FIFO or device where a search takes plain files only
    kReasonPathTooLong = -3,   // a path the include search cannot hold (kMaxPathSize)
};

// The text of a reason: the system's for an errno, or one of the above.
const char* reason_text(int err);

// A line of its own on standard error, its line feed included: a note, or a
// message of the catalogue printed there (the check of banks and pages).
void out_note_line(const char* line);

// A note of the catalogue (the NOTE rows of base/messages.def) with its
// values, as the line it prints: note_text(Note::kUnknownEncoding, v).
std::string format_note(Note n, ...);
template <class... V>
std::string note_text(NoteOf<std::type_identity_t<V>...> n, V... values) {
    return format_note(n.id, values...);
}

// A note as one line on standard error; standard output is not touched.
template <class... V>
void out_note(NoteOf<std::type_identity_t<V>...> n, V... values) {
    out_note_line(format_note(n.id, values...).c_str());
}

// The reason of a file error as a note of a name and a reason: by default
// "tarsel: NAME: <system text for err>", the name through shown().
void out_note(const char* name, int err, NoteOf<const char*, const char*> n = Note::kFileReason);

// A value for a note (a file name, an environment variable, an option word)
// with every control character shown as \xHH, so that a note cannot move the
// cursor or change a terminal's colours; other bytes are kept.
std::string shown(const char* value);

// Raw bytes, printed exactly as given (stream lines, user text).
void out_bytes(const char* data, size_t n);
void out_text(const char* text);

// printf into the output. The format is UTF-8 and is converted to the run's
// encoding first; the arguments are inserted unchanged, so user bytes stay as they are.
void out_printf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// Converts UTF-8 text to code page 932 into out (capacity cap, always
// terminated). Characters outside the table become '?'. Returns the length.
size_t utf8_to_cp932(const char* utf8, char* out, size_t cap);

// A text of the compiler (UTF-8) in the run's encoding into out (capacity
// cap, always terminated): converted as utf8_to_cp932 does, or copied as it
// stands in UTF-8. Returns the length.
size_t encode_text(const char* utf8, char* out, size_t cap);

// How many bytes more a text of the compiler (UTF-8) takes in the run's
// encoding than in code page 932: 0 in code page 932.
size_t encoding_growth(const char* utf8);

// snprintf with a UTF-8 format put in the run's encoding first.
int format_text(char* out, size_t cap, const char* fmt, ...) __attribute__((format(printf, 3, 4)));

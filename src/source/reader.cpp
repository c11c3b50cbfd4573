#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/arena.h"
#include "base/diag.h"
#include "base/file_table.h"
#include "base/line_marks.h"
#include "base/output.h"
#include "base/pass.h"
#include "base/run.h"
#include "base/text.h"
#include "forms/header.h"
#include "source/charcheck.h"
#include "source/source.h"

namespace {

// Whether a FIFO, opened without waiting, has a writer: data is there, a
// writer has come and gone (the end of its data), or a read would wait for
// one that holds it open. A FIFO that nobody writes is not read: opening it
// the usual way would wait for a writer for ever. A byte read on the way
// is left in `first` (-1 when none).
bool fifo_has_writer(int fd, int& first) {
    first = -1;
    struct pollfd p = {fd, POLLIN, 0};
    if (poll(&p, 1, 0) > 0) return true;
    unsigned char c;
    ssize_t n = read(fd, &c, 1);
    if (n == 1) first = c;
    return n == 1 || (n < 0 && errno == EAGAIN);
}

// Opens a file as open_source_file does; with `plain_only`, a file that is
// not a plain file is refused before anything is read from it.
FILE* open_reading(const char* name, struct stat* st, bool plain_only) {
    int fd = open(name, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat own;
    if (!st) st = &own;
    int err = 0, first = -1;
    if (fstat(fd, st) != 0)
        err = errno;
    else if (S_ISDIR(st->st_mode))
        err = EISDIR;
    else if (plain_only && !S_ISREG(st->st_mode))
        err = kReasonNotPlainFile;
    else if (S_ISFIFO(st->st_mode) && !fifo_has_writer(fd, first))
        err = kReasonNoWriter;
    else if (fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0)
        err = errno;
    FILE* f = err ? nullptr : fdopen(fd, "rb");
    if (!f) {
        if (!err) err = errno;
        close(fd);
        errno = err;
        return nullptr;
    }
    if (first >= 0) ungetc(first, f);
    return f;
}

}  // namespace

FILE* open_source_file(const char* name, struct stat* st) { return open_reading(name, st, false); }

namespace {

// The places the last include search tried after the name as written, each
// with the reason it took no file there, for the notes of a name not found.
// The table has room for every place unless TARSEL_INCLUDE names dozens of
// directories; those past its room are only counted.
struct Tried {
    const char* dir;  // the place's directory, its first n bytes
    size_t n;
    const char* where;  // what the note calls the place
    bool device;        // a device directory: where is device_source_text's
    bool whole;         // dir itself was passed over (a device directory), not dir/name
    int err;
};
constexpr int kMaxTried = 32;
struct SearchTrail {
    const char* name;
    Tried tried[kMaxTried];
    int count;
    int untold, untold_at;  // places of TARSEL_INCLUDE left out, and where
};
SearchTrail& g_trail = work_buffer<SearchTrail>();

constexpr char kMainFolder[] = "folder of the main file";
constexpr char kIncludePath[] = "TARSEL_INCLUDE";

// Records a place the search took nothing from; the device directory's
// places (two at most) always find room.
void record_tried(const char* dir, size_t n, const char* where, bool device, bool whole, int err) {
    SearchTrail& t = g_trail;
    if (where == kIncludePath && t.count >= kMaxTried - 2) {
        if (t.untold++ == 0) t.untold_at = t.count;
        return;
    }
    t.tried[t.count++] = Tried{dir, n, where, device, whole, err};
}

// Opens name inside the directory dir (its first n bytes, not empty) and
// leaves the joined path in path; null, with the place recorded, when it
// cannot be opened or the path would not fit.
FILE* open_in(const char* dir, size_t n, const char* name, struct stat* st, char* path, const char* where,
              bool device = false) {
    size_t m = strlen(name);
    size_t slash = dir[n - 1] != '/' ? 1 : 0;
    FILE* f = nullptr;
    if (n + slash + m + 1 > kMaxPathSize) {
        errno = kReasonPathTooLong;
    } else {
        memcpy(path, dir, n);
        if (slash) path[n] = '/';
        memcpy(path + n + slash, name, m + 1);
        f = open_reading(path, st, true);
    }
    if (!f) record_tried(dir, n, where, device, false, errno);
    return f;
}

// Tries each directory of a ':'-separated list in turn; empty entries are no places.
FILE* open_in_list(const char* list, const char* name, struct stat* st, char* path) {
    while (list && *list) {
        const char* end = strchr(list, ':');
        size_t n = end ? static_cast<size_t>(end - list) : strlen(list);
        FILE* f = n > 0 ? open_in(list, n, name, st, path, kIncludePath) : nullptr;
        if (f) return f;
        list = end ? end + 1 : list + n;
    }
    return nullptr;
}

// Looks in the device directory; the candidates passed over on the way to
// it (or for want of one) are recorded as places of their own.
FILE* open_in_device_directory(const char* name, struct stat* st, char* path) {
    const DeviceChoice& c = device_choice();
    for (int i = 0; i < c.count; i++) {
        const DeviceCandidate& d = c.tried[i];
        const char* where = device_source_text(d.from);
        if (d.err)
            record_tried(d.path, strlen(d.path), where, true, true, d.err);
        else
            return open_in(d.path, strlen(d.path), name, st, path, where, true);
    }
    return nullptr;
}

}  // namespace

FILE* open_include_file(const char* name, struct stat* st, char* path) {
    struct stat own;
    if (!st) st = &own;
    g_trail.name = name;
    g_trail.count = g_trail.untold = 0;
    // A relative name is looked for: at every place only a plain file is
    // taken, anything else (a FIFO, a device) is passed over for the next.
    bool named = name[0] == '/' || name[0] == 0 || strlen(name) >= kMaxPathSize;
    FILE* f = open_reading(name, st, !named);
    if (f || named) {
        if (f) memcpy(path, name, strlen(name) + 1);
        return f;
    }
    int err = errno;
    // The main file's directory; a name without '/' lies in the working directory, tried already.
    const char* main = source_file_name(0);
    if (const char* slash = strrchr(main, '/'))
        f = open_in(main, static_cast<size_t>(slash - main) + 1, name, st, path, kMainFolder);
    if (!f) f = open_in_list(getenv("TARSEL_INCLUDE"), name, st, path);
    if (!f) f = open_in_device_directory(name, st, path);
    if (!f) errno = err;
    return f;
}

void note_include_search() {
    const SearchTrail& t = g_trail;
    for (int i = 0; i <= t.count; i++) {
        if (t.untold && i == t.untold_at) {
            out_note(Note::kIncludeTriedUntold, t.untold);
        }
        if (i == t.count) break;
        const Tried& p = t.tried[i];
        std::string place(p.dir, p.n);
        if (!p.whole) {
            if (p.dir[p.n - 1] != '/') place += '/';
            place += t.name;
        }
        using Tried = NoteOf<const char*, const char*, const char*>;
        Tried tried = p.device ? Tried(Note::kIncludeTriedDevice) : Tried(Note::kIncludeTried);
        out_note(tried, shown(place.c_str()).c_str(), p.where, reason_text(p.err));
    }
}

void line_reader_open(LineReader& r, FILE* f) {
    r.file = f;
    r.pos = r.len = 0;
    r.eof = false;
    r.error = 0;
}

// Refills the buffer. A read that fails ends the reading like the end of the
// file does, but is kept in error: what came before it is not the whole file.
static bool fill(LineReader& r) {
    if (r.eof) return false;
    r.len = fread(r.buf, 1, sizeof r.buf, r.file);
    r.pos = 0;
    if (ferror(r.file)) {
        r.error = errno ? errno : EIO;
        r.len = 0;
    }
    if (r.len == 0) r.eof = true;
    return r.len > 0;
}

// Moves the bytes of the buffer up to and including the first line feed, at
// most room of them, to line; returns how many, and whether a line feed ended them.
static size_t take_bytes(LineReader& r, char* line, size_t room, bool& ended) {
    size_t avail = r.len - r.pos;
    size_t take = avail < room ? avail : room;
    const char* from = r.buf + r.pos;
    const void* feed = memchr(from, '\n', take);
    ended = feed != nullptr;
    if (ended) take = static_cast<size_t>(static_cast<const char*>(feed) - from) + 1;
    memcpy(line, from, take);
    r.pos += take;
    return take;
}

int line_reader_next(LineReader& r, char* line) {
    constexpr int kMax = static_cast<int>(kLineBufferSize) - 1;
    int n = 0;
    bool any = false, ended = false;
    while (n < kMax && !ended) {
        if (r.pos == r.len && !fill(r)) {
            if (r.error) return -1;  // no part line taken for a whole one
            break;
        }
        any = true;
        n += static_cast<int>(take_bytes(r, line + n, static_cast<size_t>(kMax - n), ended));
    }
    if (!any) return -1;
    if (n > 0 && line[n - 1] == '\n') {
        // A CR LF line end reads as a line feed.
        if (n > 1 && line[n - 2] == '\r') {
            line[n - 2] = '\n';
            n--;
        }
    } else if (n < kMax) {
        // The last line of a file without a line feed reads as if it had one.
        line[n++] = '\n';
    }
    line[n] = 0;
    return n;
}

namespace {

constexpr int kMaxLineLength = 255;  // line feed included: refused at this length

struct Pass1State {
    bool comment_mode;
    int include_count;
    int records;
    char line[kLineBufferSize];
    char normalized[kNormalizedSize];
    LineReader reader;   // the include file being read
    Settings* settings;  // the run's: #WAR_LEVEL, a main file that could not be read
};

Pass1State& g_p1 = work_buffer<Pass1State>();

// A word of the line where it stands: a run of characters other than space,
// tab and the line end.
struct Word {
    const char* p;
    size_t n;
};

// The word that starts at or after p (behind blanks and tabs); empty at the line end.
Word word_from(const char* p) {
    while (*p == ' ' || *p == '\t') p++;
    size_t n = 0;
    while (p[n] && p[n] != ' ' && p[n] != '\t' && p[n] != '\n') n++;
    return Word{p, n};
}

// Whether the word is text, letters a to z in either case.
bool word_is(Word w, const char* text) { return same_word_n(w.p, w.n, text); }

// The byte at k of the word; 0 behind its end, as in a copied word.
char byte_at(Word w, size_t k) { return k < w.n ? w.p[k] : 0; }

void check_length(int len, SourcePos pos) {
    if (len >= kMaxLineLength) {
        print_prefix(pos);
        print_message(Msg::kLineTooLong, kMaxLineLength);
        stop_run(1);
    }
}

// Writes the record of one kept line and reports its fault, if any.
// A comment holding the word "nocheck" silences the check of banks and
// pages for its line, where the programmer knows better.
bool silences_check(const char* comment) {
    constexpr char kWord[] = "nocheck";
    size_t n = strcspn(comment, "\n");
    for (const char* p = comment; p + sizeof kWord - 1 <= comment + n; p++)
        if (memcmp(p, kWord, sizeof kWord - 1) == 0) return true;
    return false;
}

void write_record(SourcePos pos, const char* line) {
    char header[kHeaderSize];
    write_line_n(header, static_cast<size_t>(put_record_header(header, pos) - header));
    const char* comment;
    int n = normalize_line(line, g_p1.normalized, &comment);
    if (comment && silences_check(comment)) mark_line(pos, kMarkSilenced);
    if (n >= 0)
        write_line_n(g_p1.normalized, static_cast<size_t>(n));
    else
        write_line(record_error_text());
    g_p1.records++;
    report_record(pos);
}

// A read of a source file that failed ends the run: the lines before it are
// not the whole program. The main file's failure is the user's file being
// unreadable, which leaves every existing file alone (the driver's rule).
void check_read(const LineReader& r, int file) {
    if (!r.error) return;
    const char* name = source_file_name(file);
    if (file == 0) g_p1.settings->main_unreadable = true;
    print_file_fault(kSourceUnreadable[file != 0], name, r.error);
    stop_run(1);
}

void expand_include(const char* name, SourcePos at) {
    if (g_p1.include_count >= kMaxIncludeFiles) {
        print_prefix(at);
        print_message(Msg::kTooManyIncludes, kMaxIncludeFiles);
        stop_run(1);
    }
    struct stat st;
    char path[kMaxPathSize];
    FILE* f = open_include_file(name, &st, path);
    if (!f) {
        print_file_fault(Msg::kIncludeNotFound, name, errno);
        note_include_search();
        stop_run(1);
    }
    int k = file_table_add(name);
    if (k < 0) {  // cannot happen: the region keeps room for 31 names of the longest line
        fclose(f);
        print_message(Msg::kIncludeNotFound, name);
        stop_run(1);
    }
    file_table_set_identity(k, st.st_dev, st.st_ino);
    file_table_set_path(k, path);
    g_p1.include_count = k;
    LineReader& r = g_p1.reader;
    line_reader_open(r, f);
    try {
        int line_no = 0, len;
        while ((len = line_reader_next(r, g_p1.line)) >= 0) {
            SourcePos pos{k, ++line_no};
            if (stream_is_full(g_odd_stream)) stop_stream_full(1);
            check_length(len, pos);
            const char* l = g_p1.line;
            if (l[0] == '%' && l[1] == '%') {
                g_p1.comment_mode = !g_p1.comment_mode;
                continue;
            }
            if (g_p1.comment_mode) continue;
            if (l[0] == '/' || l[0] == ';' || l[0] == '%' || l[0] == '\n') continue;
            write_record(pos, l);
        }
        check_read(r, k);
    } catch (...) {
        fclose(f);
        throw;
    }
    fclose(f);
}

}  // namespace

MainLine read_main_line(const char* line, bool& in_block, MainLineWords& words) {
    words = MainLineWords{line, 0, line, 0};
    if (line[0] == '\n') return MainLine::kDropped;
    Word w1 = word_from(line);
    Word w2 = word_from(w1.p + w1.n);
    words = MainLineWords{w1.p, w1.n, w2.p, w2.n};
    char c = byte_at(w1, 0);
    if (c == '%' && byte_at(w1, 1) == '%') {
        in_block = !in_block;
        return MainLine::kDropped;
    }
    if (in_block || c == '/' || c == ';' || c == '%') return MainLine::kDropped;
    return word_is(w1, "#INCLUDE") ? MainLine::kInclude : MainLine::kRecord;
}

int run_pass1(Run& run, FILE* main_file) {
    g_p1.settings = &run.settings;
    line_marks_reset();
    g_p1.comment_mode = false;
    g_p1.include_count = 0;
    g_p1.records = 0;
    g_error_flag = false;
    stream_reset(g_odd_stream);
    static LineReader& main_reader = work_buffer<LineReader>();
    line_reader_open(main_reader, main_file);
    int line_no = 0, len;
    while ((len = line_reader_next(main_reader, g_p1.line)) >= 0) {
        SourcePos pos{0, ++line_no};
        if (stream_is_full(g_odd_stream)) stop_stream_full(1);
        check_length(len, pos);
        const char* l = g_p1.line;
        MainLineWords w;
        MainLine kind = read_main_line(l, g_p1.comment_mode, w);
        if (kind == MainLine::kDropped) continue;
        if (kind == MainLine::kInclude) {
            char name[kLineBufferSize];  // the line is shorter than its buffer
            memcpy(name, w.second, w.second_n);
            name[w.second_n] = 0;
            expand_include(name, pos);
            continue;
        }
        if (word_is(Word{w.first, w.first_n}, "#WAR_LEVEL") && w.second_n == 1 && w.second[0] == '1')
            g_p1.settings->war_level = true;
        write_record(pos, l);
    }
    check_read(main_reader, 0);
    return g_p1.records;
}

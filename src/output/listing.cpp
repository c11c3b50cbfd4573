// The listings: the generated code of pass 9, 10 or 11 beside the source
// lines, by re-reading the source files and matching each line against the
// records of the stream that pass wrote.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "base/arena.h"
#include "base/diag.h"
#include "base/file_table.h"
#include "base/output.h"
#include "base/text.h"
#include "forms/header.h"
#include "output/listing.h"
#include "source/source.h"

namespace {

constexpr int kColumn = 40;
constexpr size_t kTrimLimit = 256;

struct Listing {
    PassStream stream;  // read cursor over the records
    int units_left;     // stream lines not read yet
    char source[kLineBufferSize];
    char generated[kLineBufferSize];
    LineReader reader;
    bool read_failed;  // a source file could not be read to its end
};

Listing& g_list = work_buffer<Listing>();

// Where the listing being printed goes.
const OutputSink* g_sink;

// Tabs become blanks within the first 256 characters; the line ends at its
// first line feed.
void trim_generated(char* line) {
    for (size_t i = 0; line[i] && i < kTrimLimit; i++) {
        if (line[i] == '\t') line[i] = ' ';
        if (line[i] == '\n') {
            line[i] = 0;
            return;
        }
    }
    char* nl = strchr(line, '\n');
    if (nl) *nl = 0;
}

void put_text(const char* text) { g_sink->write(g_sink->ctx, text, strlen(text)); }

// The code column: the code cut or padded to its width, then ":".
void print_code_column(const char* code) {
    char column[kColumn + 2];
    snprintf(column, sizeof column, "%-*.*s:", kColumn, kColumn, code);
    put_text(column);
}

void print_continuation(char* line) {
    trim_generated(line);
    const char* code = strlen(line) >= 3 && line[2] == ' ' ? line + 3 : line;
    print_code_column(code);
    put_text("\n");
}

// The line count of the record at the cursor when it belongs to (file, line);
// -1 otherwise. The cursor does not move.
int peek_record(int file, int line) {
    if (g_list.units_left <= 0) return -1;
    PassStream probe = g_list.stream;
    char header[kLineBufferSize];
    stream_read(probe, header);
    int count;
    SourcePos pos;
    if (!read_group_header(header, count, pos) || pos.file != file || pos.line != line) return -1;
    return count;
}

// Consumes the header at the cursor and returns how many lines follow it.
int take_header(int count) {
    stream_read(g_list.stream, g_list.generated);
    g_list.units_left--;
    int lines = group_body_lines(count);
    return lines < g_list.units_left ? lines : g_list.units_left;
}

bool next_generated() {
    if (g_list.units_left <= 0) return false;
    stream_read(g_list.stream, g_list.generated);
    g_list.units_left--;
    return true;
}

void list_source_line(int file, int line) {
    int count = peek_record(file, line);
    if (count < 0) {
        print_code_column("");
        put_text(g_list.source);
        return;
    }
    int lines = take_header(count);
    if (lines > 0 && next_generated()) {
        trim_generated(g_list.generated);
        print_code_column(g_list.generated);
    } else {
        print_code_column("");
    }
    put_text(g_list.source);
    for (int i = 1; i < lines && next_generated(); i++) print_continuation(g_list.generated);
    while ((count = peek_record(file, line)) >= 0) {
        lines = take_header(count);
        for (int i = 0; i < lines && next_generated(); i++) print_continuation(g_list.generated);
    }
}

// Lists one file; returns false when an include file is missing or a file
// could not be read (read_failed).
// Opens the file of the listing's entry file, named name in the source: the
// main file by its name, an include file by the path pass 1 opened it by when
// pass 1 read the same name as that entry, else by the include search.
FILE* open_listed_file(const char* name, int file) {
    if (file == 0) return open_source_file(name);
    if (strcmp(source_file_name(file), name) == 0) return open_source_file(source_file_path(file));
    char path[kMaxPathSize];
    return open_include_file(name, nullptr, path);
}

bool list_file(const char* name, int file) {
    FILE* f = open_listed_file(name, file);
    if (!f) {
        print_file_fault(kSourceNotFound[file != 0], name, errno);
        return false;
    }
    // Include files are read with a reader of their own, the main file's stays open.
    static LineReader(&readers)[2] = work_buffer<LineReader[2]>();
    LineReader& r = readers[file == 0 ? 0 : 1];
    line_reader_open(r, f);
    int include_counter = 0, line = 0;
    bool in_block = false;  // inside a %% comment block of the main file
    bool ok = true;
    while (line_reader_next(r, g_list.source) >= 0) {
        line++;
        MainLineWords w;
        if (file == 0 && read_main_line(g_list.source, in_block, w) == MainLine::kInclude) {
            char saved[kLineBufferSize];  // the line is shorter than its buffer
            memcpy(saved, w.second, w.second_n);
            saved[w.second_n] = 0;
            if (!list_file(saved, ++include_counter)) {
                ok = false;
                break;
            }
            continue;
        }
        list_source_line(file, line);
    }
    if (r.error) {
        print_file_fault(kSourceUnreadable[file != 0], name, r.error);
        g_list.read_failed = true;
        ok = false;
    }
    fclose(f);
    return ok;
}

}  // namespace

void print_listing(int pass, const OutputSink& sink) {
    g_sink = &sink;
    PassStream& s = stream_of_pass(pass);
    g_list.stream = s;
    g_list.stream.cursor = s.start;
    g_list.units_left = g_record_counter;
    g_list.read_failed = false;
    // A listing cut short by a failed read is no listing: the run fails.
    if (!list_file(source_file_name(0), 0) && g_list.read_failed) stop_run(1);
}

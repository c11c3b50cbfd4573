#include <sys/stat.h>

#include <cstdio>
#include <cstring>

#include "driver/arena.h"
#include "driver/diag.h"
#include "driver/digits.h"
#include "driver/output.h"
#include "driver/pass.h"
#include "driver/run_state.h"
#include "driver/text.h"
#include "source/charcheck.h"
#include "source/file_table.h"
#include "source/source.h"

FILE* open_source_file(const char* name) {
    FILE* f = fopen(name, "rb");
    if (!f) return nullptr;
    struct stat st;
    if (fstat(fileno(f), &st) != 0 || S_ISDIR(st.st_mode)) {
        fclose(f);
        return nullptr;
    }
    return f;
}

void line_reader_open(LineReader& r, FILE* f) {
    r.file = f;
    r.pos = r.len = 0;
    r.eof = false;
}

static bool fill(LineReader& r) {
    if (r.eof) return false;
    r.len = fread(r.buf, 1, sizeof r.buf, r.file);
    r.pos = 0;
    if (r.len == 0) r.eof = true;
    return r.len > 0;
}

int line_reader_next(LineReader& r, char* line) {
    constexpr int kMax = static_cast<int>(kLineBufferSize) - 1;
    int n = 0;
    bool any = false;
    while (n < kMax) {
        if (r.pos == r.len && !fill(r)) break;
        any = true;
        char c = r.buf[r.pos++];
        line[n++] = c;
        if (c == '\n') break;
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
    LineReader reader;  // the include file being read
};

Pass1State& g_p1 = work_buffer<Pass1State>();

// Takes the first two words of a line: runs of characters other than space,
// tab and the line end.
void first_two_words(const char* line, char* w1, char* w2, size_t cap) {
    char* words[2] = {w1, w2};
    const char* p = line;
    for (char* w : words) {
        while (*p == ' ' || *p == '\t') p++;
        size_t n = 0;
        while (*p && *p != ' ' && *p != '\t' && *p != '\n') {
            if (n + 1 < cap) w[n++] = *p;
            p++;
        }
        w[n] = 0;
    }
}

void check_length(int len, SourcePos pos) {
    if (len >= kMaxLineLength) {
        print_prefix(pos);
        out_printf(":1行の文字数は %d 字以内です\n", kMaxLineLength);
        stop_run(1);
    }
}

// Writes the record of one kept line and reports its fault, if any.
void write_record(SourcePos pos, const char* line) {
    char header[32];
    const int numbers[2] = {pos.file, pos.line};
    put_numbers_line(header, numbers, 2);
    write_line(header);
    if (normalize_line(line, g_p1.normalized))
        write_line(g_p1.normalized);
    else
        write_line(g_message);
    g_p1.records++;
    report_record(pos);
}

void expand_include(const char* name, SourcePos at) {
    if (g_p1.include_count >= kMaxIncludeFiles) {
        print_prefix(at);
        out_printf(":Include file の数は %d 個以内です\n", kMaxIncludeFiles);
        stop_run(1);
    }
    FILE* f = open_source_file(name);
    if (!f) {
        out_printf("\nInclude file [ %s ] not found!!\n", name);
        stop_run(1);
    }
    int k = file_table_add(name);
    if (k < 0) {  // cannot happen: the region keeps room for 31 names of the longest line
        fclose(f);
        out_printf("\nInclude file [ %s ] not found!!\n", name);
        stop_run(1);
    }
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
    } catch (...) {
        fclose(f);
        throw;
    }
    fclose(f);
}

}  // namespace

int run_pass1(FILE* main_file) {
    g_p1.comment_mode = false;
    g_p1.include_count = 0;
    g_p1.records = 0;
    g_error_flag = false;
    stream_reset(g_odd_stream);
    static LineReader& main_reader = work_buffer<LineReader>();
    line_reader_open(main_reader, main_file);
    char w1[kLineBufferSize], w2[kLineBufferSize];
    int line_no = 0, len;
    while ((len = line_reader_next(main_reader, g_p1.line)) >= 0) {
        SourcePos pos{0, ++line_no};
        if (stream_is_full(g_odd_stream)) stop_stream_full(1);
        check_length(len, pos);
        const char* l = g_p1.line;
        if (l[0] == '\n') continue;
        first_two_words(l, w1, w2, sizeof w1);
        if (w1[0] == '%' && w1[1] == '%') {
            g_p1.comment_mode = !g_p1.comment_mode;
            continue;
        }
        if (g_p1.comment_mode) continue;
        if (w1[0] == '/' || w1[0] == ';' || w1[0] == '%') continue;
        if (same_word(w1, "#WAR_LEVEL") && strcmp(w2, "1") == 0) g_run.war_level = true;
        if (same_word(w1, "#INCLUDE")) {
            expand_include(w2, pos);
            continue;
        }
        write_record(pos, l);
    }
    return g_p1.records;
}

// The header lines of the records and line groups that the passes hand on.
//
// Record header, the first line of every record of passes 1 to 8:
//     "file line\n"      the position of the source line the record came
//                        from: the file number (0 the main file, 1 to 31
//                        the include files) and the line number, decimal,
//                        one blank between them.
// Pass 1 writes it; passes 2 to 8 copy it unchanged into every record they
// make of a record.
//
// Group header, the first line of every line group of passes 9 to 11:
//     "K\tfile line\n"   (pass 9: the line count and a tab in front of the
//                        record header it was given)
//     "K file line\n"    (passes 10 and 11)
// K lines follow it. K = 0 is a statement that pass 9 passed on: its one
// line of tokens follows.
//
// The headers are written here and read here, by the driver for every record
// and by the listings and the optimiser. Inline: they are written and read
// for every record of every pass.
#pragma once

#include <cstring>

#include "base/diag.h"
#include "base/digits.h"

// The lines of a group behind its header.
inline int group_body_lines(int count) { return count > 0 ? count : 1; }

// --- Writers: each writes the header and its terminating zero at p and
// returns the end of the line (the zero). p has room for kHeaderSize bytes.

constexpr int kHeaderSize = 40;

// The numbers of a header, each behind a blank, and the line feed.
inline char* put_header_numbers(char* p, const int* v, int count) {
    for (int k = 0; k < count; k++) {
        if (k > 0) *p++ = ' ';
        p = put_decimal(p, v[k]);
    }
    *p++ = '\n';
    *p = 0;
    return p;
}

inline char* put_record_header(char* p, SourcePos pos) {
    const int v[2] = {pos.file, pos.line};
    return put_header_numbers(p, v, 2);
}

inline char* put_group_header(char* p, int count, SourcePos pos) {
    const int v[3] = {count, pos.file, pos.line};
    return put_header_numbers(p, v, 3);
}

// Pass 9's form: the count and a tab, then the record header as it was read
// (up to and with its line feed); p has room for 12 bytes more than it.
inline char* put_counted_header(char* p, int count, const char* record_header) {
    p = put_decimal(p, count);
    *p++ = '\t';
    size_t n = strlen(record_header);
    memcpy(p, record_header, n + 1);
    return p + n;
}

// --- Readers. The numbers are read as "%d" reads them: leading white space,
// an optional sign, decimal digits, a value beyond int held at its limit.
// Numbers that are missing are 0; the result tells whether every number
// was there.

// The headers as the passes write them: short unsigned numbers, one blank
// or tab between them, a line feed behind. False for anything else, which
// read_header_numbers reads as "%d" does.
inline bool read_plain_numbers(const char* p, int* v, int n) {
    for (int k = 0; k < n; k++) {
        if (*p < '0' || *p > '9') return false;
        int x = 0;
        for (int d = 0; d < 9 && *p >= '0' && *p <= '9'; d++, p++) x = 10 * x + (*p - '0');
        if (k + 1 < n ? *p != ' ' && *p != '\t' : *p != '\n') return false;
        v[k] = x;
        p++;
    }
    return true;
}
bool read_header_numbers(const char* line, int* v, int n);

inline bool read_record_header(const char* line, SourcePos& pos) {
    int v[2];
    bool whole = read_plain_numbers(line, v, 2) || read_header_numbers(line, v, 2);
    pos = SourcePos{v[0], v[1]};
    return whole;
}

inline bool read_group_header(const char* line, int& count, SourcePos& pos) {
    int v[3];
    bool whole = read_plain_numbers(line, v, 3) || read_header_numbers(line, v, 3);
    count = v[0];
    pos = SourcePos{v[1], v[2]};
    return whole;
}

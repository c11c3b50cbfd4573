#include "forms/header.h"

#include <cstring>

#include "base/digits.h"

namespace {

// The header numbers, each behind a blank (a tab behind pass 9's count),
// and the line feed.
char* put_numbers(char* p, const int* v, int count) {
    for (int k = 0; k < count; k++) {
        if (k > 0) *p++ = ' ';
        p = put_decimal(p, v[k]);
    }
    *p++ = '\n';
    *p = 0;
    return p;
}

// One number as "%d" reads it, without the cost of a scanf call.
const char* scan_decimal(const char* p, int* value) {
    if (!p) return nullptr;
    while (*p == ' ' || (*p >= '\t' && *p <= '\r')) p++;
    bool negative = *p == '-';
    if (*p == '-' || *p == '+') p++;
    if (*p < '0' || *p > '9') return nullptr;
    long long v = 0;
    for (; *p >= '0' && *p <= '9'; p++)
        if (v <= 0x80000000LL) v = v * 10 + (*p - '0');
    if (v > 0x80000000LL) v = 0x80000000LL;
    if (!negative && v > 0x7FFFFFFF) v = 0x7FFFFFFF;
    *value = static_cast<int>(negative ? -v : v);
    return p;
}

// The headers as the passes write them: short unsigned numbers, one blank
// or tab between them, a line feed behind. False for anything else, which
// scan_decimal reads.
bool read_plain(const char* p, int* v, int n) {
    for (int k = 0; k < n; k++) {
        if (*p < '0' || *p > '9') return false;
        int x = 0;
        for (int d = 0; d < 9 && *p >= '0' && *p <= '9'; d++, p++) x = 10 * x + (*p - '0');
        bool last = k + 1 == n;
        if (last ? *p != '\n' : *p != ' ' && *p != '\t') return false;
        v[k] = x;
        p++;
    }
    return true;
}

// Reads n numbers into v; the ones missing stay 0.
bool read_numbers(const char* line, int* v, int n) {
    if (read_plain(line, v, n)) return true;
    const char* p = line;
    for (int k = 0; k < n; k++) v[k] = 0;
    for (int k = 0; k < n; k++) p = scan_decimal(p, &v[k]);
    return p != nullptr;
}

}  // namespace

char* put_record_header(char* p, SourcePos pos) {
    const int v[2] = {pos.file, pos.line};
    return put_numbers(p, v, 2);
}

char* put_group_header(char* p, int count, SourcePos pos) {
    const int v[3] = {count, pos.file, pos.line};
    return put_numbers(p, v, 3);
}

char* put_counted_header(char* p, int count, const char* record_header) {
    p = put_decimal(p, count);
    *p++ = '\t';
    size_t n = strlen(record_header);
    memcpy(p, record_header, n + 1);
    return p + n;
}

bool read_record_header(const char* line, SourcePos& pos) {
    int v[2];
    bool whole = read_numbers(line, v, 2);
    pos = SourcePos{v[0], v[1]};
    return whole;
}

bool read_group_header(const char* line, int& count, SourcePos& pos) {
    int v[3];
    bool whole = read_numbers(line, v, 3);
    count = v[0];
    pos = SourcePos{v[1], v[2]};
    return whole;
}

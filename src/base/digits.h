// Small writers for the fixed formats of the pass lines, in place of the
// printf family on the hot paths: hex digits, decimal numbers and plain text.
// Each writes at p, adds no terminating zero and returns the end of what it
// wrote; the caller keeps room for it.
#pragma once

#include <cstdint>
#include <cstring>

// As "%0NX" with N = digits: upper-case hex, at least `digits` digits, more
// when the value needs them.
inline char* put_hex(char* p, uint32_t v, int digits) {
    int n = 1;
    while (n < 8 && (v >> (4 * n)) != 0) n++;
    if (n < digits) n = digits;
    for (int k = n - 1; k >= 0; k--) p[n - 1 - k] = "0123456789ABCDEF"[(v >> (4 * k)) & 0xF];
    return p + n;
}

// As "%d".
inline char* put_decimal(char* p, int v) {
    char tmp[12];
    int n = 0;
    uint32_t u = v < 0 ? 0u - static_cast<uint32_t>(v) : static_cast<uint32_t>(v);
    do {
        tmp[n++] = static_cast<char>('0' + u % 10);
        u /= 10;
    } while (u != 0);
    if (v < 0) *p++ = '-';
    while (n > 0) *p++ = tmp[--n];
    return p;
}

// As "%s".
inline char* put_string(char* p, const char* s) {
    size_t n = strlen(s);
    memcpy(p, s, n);
    return p + n;
}

/*
 * Holds the general reader of header numbers, parsing each as %d would. It is the fallback when a
 * header is not in the plain form.
 */
#include "forms/header.h"

namespace {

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
    // Clamping gives 2147483647 for large positive numbers and -2147483648 for large negative
    // ones.
    if (!negative && v > 0x7FFFFFFF) v = 0x7FFFFFFF;
    *value = static_cast<int>(negative ? -v : v);
    return p;
}

}  // namespace

bool read_header_numbers(const char* line, int* v, int n) {
    const char* p = line;
    for (int k = 0; k < n; k++) v[k] = 0;
    // After the first number that fails, p stays null, later numbers keep 0, and the result is
    // false.
    for (int k = 0; k < n; k++) p = scan_decimal(p, &v[k]);
    return p != nullptr;
}

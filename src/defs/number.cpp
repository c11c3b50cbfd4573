/*
 * Reads a numeric token as decimal, binary or hexadecimal, choosing the notation from the token's
 * first and last characters and its length alone. is_number reports nothing and leaves the reason
 * for a refusal in g_reason, so callers can give their own message. parse_number does the same and
 * reports that reason.
 */
#include "defs/number.h"

#include <cstring>

#include "base/diag.h"

namespace {

int digit_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

bool is_binary_text(const char* p, size_t n) {
    for (size_t i = 0; i < n; i++)
        if (p[i] != '0' && p[i] != '1') return false;
    return true;
}

// The reason the last token was refused; parse_number reports it.
PlainMessage g_reason;

// Zeroing value means a refused token never leaves an earlier result behind.
bool fail(uint32_t& value, PlainMessage message) {
    value = 0;
    g_reason = message;
    return false;
}

// Decimal digits after the point; saturates at 0xFFFFFFFF.
bool parse_decimal(const char* p, uint32_t& value) {
    uint64_t v = 0;
    for (const char* q = p; *q; q++) {
        // A non-digit is found before an empty text is, so "." alone gives kDecimal1 and ".1x"
        // gives kDecimal2.
        if (*q < '0' || *q > '9') return fail(value, Msg::kDecimal2);
        v = v * 10 + static_cast<uint64_t>(*q - '0');
        // Clamping at each digit keeps v from overflowing: ".4294967296" gives 0xFFFFFFFF rather
        // than wrapping to 0.
        if (v > 0xFFFFFFFFu) v = 0xFFFFFFFFu;
    }
    if (!*p) return fail(value, Msg::kDecimal1);
    value = static_cast<uint32_t>(v);
    return true;
}

bool parse_binary(const char* p, size_t n, uint32_t& value) {
    if (!is_binary_text(p, n)) return fail(value, Msg::kBinary);
    uint32_t v = 0;
    for (size_t i = 0; i < n; i++) v = v * 2 + static_cast<uint32_t>(p[i] - '0');
    value = v;
    return true;
}

bool parse_hex(const char* token, size_t n, uint32_t& value) {
    const char* p = token;
    size_t digits;
    char z = n ? token[n - 1] : 0;
    // Up to four hex digits in each form: "0Ah", "0x0A" or a bare "0A".
    if (z == 'H' || z == 'h') {
        if (n < 2 || n > 5) return fail(value, Msg::kHex1);
        digits = n - 1;
    } else if (token[0] == '0' && (token[1] == 'X' || token[1] == 'x') && n <= 6) {
        p = token + 2;
        digits = n - 2;
    } else {
        if (n < 1 || n > 4) return fail(value, Msg::kHex2);
        digits = n;
    }
    uint32_t v = 0;
    for (size_t i = 0; i < digits; i++) {
        int d = digit_value(p[i]);
        if (d < 0) return fail(value, Msg::kHex4);
        v = v * 16 + static_cast<uint32_t>(d);
    }
    // Only "0x" alone gets here with no digits, since the loop above accepts it.
    if (digits == 0) return fail(value, Msg::kHex3);
    value = v;
    return true;
}

}  // namespace

bool is_number(const char* token, uint32_t& value) {
    size_t n = strlen(token);
    char c0 = token[0], c1 = n ? token[1] : 0, z = n ? token[n - 1] : 0;
    // Binary wins only with 8 to 16 digits: "00001010" is 10, but "1010" is hex 0x1010 and "12b"
    // is hex 0x12B.
    bool binary_lead = c0 == '0' || c0 == '1';
    if (c0 == '.') return parse_decimal(token + 1, value);
    if (c0 == '0' && (c1 == 'b' || c1 == 'B') && n >= 10 && n <= 18) return parse_binary(token + 2, n - 2, value);
    if (binary_lead && (z == 'b' || z == 'B') && n >= 9 && n <= 17) return parse_binary(token, n - 1, value);
    if (binary_lead && n >= 8 && n <= 16 && is_binary_text(token, n)) return parse_binary(token, n, value);
    return parse_hex(token, n, value);
}

bool parse_number(const char* token, uint32_t& value) {
    if (is_number(token, value)) return true;
    report(g_reason);
    return false;
}

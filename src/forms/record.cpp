#include "forms/record.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/arena.h"
#include "base/digits.h"
#include "base/text.h"

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// A number at p, right-aligned in `width` places as "%*d" writes it.
char* put_aligned(char* p, int value, int width) {
    if (value >= 0) {
        // Counted first, then written from the last digit back: no copy.
        int n = 1;
        for (int v = value; v >= 10; v /= 10) n++;
        for (; n < width; width--) *p++ = ' ';
        char* end = p + n;
        for (char* q = end; q != p; value /= 10) *--q = static_cast<char>('0' + value % 10);
        return end;
    }
    char digits[12];
    int n = static_cast<int>(put_decimal(digits, value) - digits);
    for (; n < width; width--) *p++ = ' ';
    memcpy(p, digits, static_cast<size_t>(n));
    return p + n;
}

// A decimal number as atoi reads it. The numbers of these lines (blanks,
// at most four digits) are read here; any other form is left to atoi.
int read_decimal(const char* text) {
    int i = 0;
    while (text[i] == ' ') i++;
    int value = 0, digits = 0;
    for (; digits < 4 && is_digit(text[i + digits]); digits++) value = value * 10 + (text[i + digits] - '0');
    return digits > 0 && !is_digit(text[i + digits]) ? value : atoi(text);
}

}  // namespace

char* put_token_count(char* p, int count) { return put_aligned(p, count, 2); }

int text_count(const char* text) { return read_decimal(text); }

bool is_retlw_table(const char* text) {
    return text_count(text) > 2 && same_word_n(text + kTokensAt, strcspn(text + kTokensAt, "\t\n"), "retlw");
}

bool make_text_line(char* out, int count, const char* tokens) {
    size_t k = strlen(tokens);
    if (count < 0 || count > kMaxTextCount || kTokensAt + 1 + k >= kLineBufferSize) {
        // Out of range: written cut to the buffer as before, and refused.
        snprintf(out, kLineBufferSize, "%2d%s%s\n", count, count > 0 ? "\t" : "", tokens);
        return false;
    }
    TextLineWriter w = start_text_line(out, kLineBufferSize, count);
    if (count > 0) {
        put_text_token(w, tokens, k);
    } else {  // no tab: the count and what tokens holds (nothing, as the passes call it)
        memcpy(out + w.n, tokens, k);
        w.n += k;
    }
    return end_text_line(w);
}

TextToken all_text_tokens(const char* text) {
    if (strlen(text) <= kTokensAt) return TextToken{"", 0};
    return TextToken{text + kTokensAt, strcspn(text + kTokensAt, "\n")};
}

char* put_block_number(char* p, int block) {
    p = put_aligned(p, block, 3);
    *p++ = '\t';
    return p;
}

const char* read_block_number(const char* kind, int& block) {
    block = read_decimal(kind);
    const char* p = kind;
    while (*p == ' ') p++;
    if (!is_digit(*p)) return nullptr;
    while (is_digit(*p)) p++;
    return *p == ' ' || *p == '\t' ? p + 1 : nullptr;
}

#include "defs/tokens.h"

#include <cstdio>
#include <cstring>

#include "driver/digits.h"
#include "driver/text.h"

void split_tokens(const char* line, char separator, int start, TokenList& out) {
    out.count = 0;
    size_t len = strlen(line);
    if (static_cast<size_t>(start) >= len) {
        out.text[0] = 0;
        return;
    }
    const char* from = line + start;
    size_t n = 0;
    while (from[n] && from[n] != '\n' && n + 1 < sizeof out.text) n++;
    memcpy(out.text, from, n);
    out.text[n] = 0;
    if (n == 0) return;
    out.token[out.count++] = out.text;
    for (size_t i = 0; i < n; i++) {
        if (out.text[i] != separator) continue;
        out.text[i] = 0;
        if (i + 1 < n && out.count < kMaxTokens) out.token[out.count++] = out.text + i + 1;
    }
}

bool tokens_to_line(const TokenList& list, char* out, size_t cap) {
    if (list.count == 0) {
        copy_text(out, cap, "0\n");
        return true;
    }
    char count[12];
    size_t n = static_cast<size_t>(put_decimal(count, list.count) - count);
    if (n < 2) {
        count[1] = count[0];
        count[0] = ' ';
        n = 2;
    }
    if (n + 1 > cap) return false;
    memcpy(out, count, n);
    for (int i = 0; i < list.count; i++) {
        size_t k = strlen(list.token[i]);
        if (n + k + 3 > cap) return false;
        out[n++] = '\t';
        memcpy(out + n, list.token[i], k);
        n += k;
    }
    out[n++] = '\n';
    out[n] = 0;
    return true;
}

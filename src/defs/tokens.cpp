/*
 * Converts between a record line and its tokens. split_tokens copies the line into a TokenList and
 * cuts it in place at each separator. tokens_to_line writes a list back through the text-line
 * writer. line_to_text_line builds the same output straight from the line, without splitting it.
 */
#include "defs/tokens.h"

#include <cstdio>
#include <cstring>

#include "base/text.h"
#include "forms/record.h"

void split_tokens(const char* line, char separator, int start, TokenList& out) {
    out.count = 0;
    size_t len = strlen(line);
    // A start at or past the end leaves an empty list with empty text.
    if (static_cast<size_t>(start) >= len) {
        out.text[0] = 0;
        return;
    }
    const char* from = line + start;
    size_t n = strcspn(from, "\n");
    // The copy is cut to the buffer, so any bytes beyond it are lost.
    if (n > sizeof out.text - 1) n = sizeof out.text - 1;
    memcpy(out.text, from, n);
    out.text[n] = 0;
    if (n == 0) return;
    // The first token begins at the copy's front, so a line that begins with a separator gives an
    // empty first token.
    out.token[out.count++] = out.text;
    char* end = out.text + n;
    for (char* p = out.text; (p = static_cast<char*>(memchr(p, separator, static_cast<size_t>(end - p)))); p++) {
        *p = 0;
        // A separator in the last byte begins no token, and tokens beyond kMaxTokens are dropped,
        // though their separators are still cut. For example, "a\tb\t" gives two tokens, "a" and
        // "b".
        if (p + 1 < end && out.count < kMaxTokens) out.token[out.count++] = p + 1;
    }
}

bool tokens_to_line(const TokenList& list, char* out, size_t cap) {
    if (list.count == 0) {
        copy_text(out, cap, kNoTokens);
        return true;
    }
    TextLineWriter w = start_text_line(out, cap, list.count);
    // Writing stops once w.fits turns false; end_text_line gives the result.
    for (int i = 0; i < list.count && w.fits; i++) put_text_token(w, list.token[i], strlen(list.token[i]));
    return end_text_line(w);
}

bool line_to_text_line(const char* line, char separator, char* out, size_t cap, int& count) {
    // The bytes up to the line feed, cut to a line buffer.
    size_t n = strcspn(line, "\n");
    if (n > kLineBufferSize - 1) n = kLineBufferSize - 1;
    if (n == 0) {
        count = 0;
        copy_text(out, cap, kNoTokens);
        return true;
    }
    // A trailing separator is dropped before counting, as split_tokens would drop it.
    if (line[n - 1] == separator) n--;
    int tokens = 1;
    // The count is the number of separators plus one: "a,b,c" gives 3.
    for (size_t i = 0; i < n; i++) tokens += line[i] == separator;
    count = tokens;
    TextLineWriter w = start_text_line(out, cap, tokens);
    put_text_token(w, line, n);
    if (!end_text_line(w)) return false;
    // The line went in as a single token whose n bytes end just before the last byte written, so
    // w.n - 1 - n is its first byte. Its separators become tabs there, in place.
    char* text = out + w.n - 1 - n;
    for (size_t i = 0; i < n; i++) text[i] = text[i] == separator ? '\t' : text[i];
    return true;
}

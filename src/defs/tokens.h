// Token lists: a record line split into its tokens, and written back as the
// TextLine of passes 2 to 4 (forms/record.h).
#pragma once
#include "base/arena.h"

// A line of kLineBufferSize bytes splits into at most this many tokens.
constexpr int kMaxTokens = kLineBufferSize / 2 + 1;

struct TokenList {
    int count;
    const char* token[kMaxTokens];  // each zero-terminated, inside text
    char text[kLineBufferSize];
};

// Splits line from position start up to (not including) its line feed. A
// token begins at start and after every separator; each separator ends one,
// so two separators in a row make an empty token, while a separator right
// before the line feed begins none.
void split_tokens(const char* line, char separator, int start, TokenList& out);

// "0\n" for no token; otherwise "%2d", each token behind a tab, "\n".
// Returns false (writing nothing useful) when the line would not fit in cap.
bool tokens_to_line(const TokenList& list, char* out, size_t cap);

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

// The TextLine of a line split at separator from its start, as split_tokens
// and tokens_to_line would make it (the same tokens, the same refusal when it
// does not fit in cap), without splitting the line apart: its bytes are
// copied whole and every separator becomes a tab, but one right before the
// line feed, which ends the last token. count is the number of tokens, not
// limited to kMaxTokens.
bool line_to_text_line(const char* line, char separator, char* out, size_t cap, int& count);

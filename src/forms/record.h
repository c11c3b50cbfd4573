// The records that passes 1 to 8 hand on, behind their header
// (forms/header.h).
//
// Passes 1 to 3 write a source record: the header and the TextLine. Passes
// 4 to 8 write a statement record: the header, the KindLine and ClassLine
// (forms/letters.h) and the TextLine.
//
// TextLine: the token count right-aligned in two places ("%2d"), each token
// behind a tab, the line feed:
//     " 3\tx\t=\t#0001\n"
// The tokens begin at kTokensAt. A line of no tokens is kNoTokens, or
// kConsumedDirective where pass 2 has carried out a directive. Passes 5 to 8
// keep a count up to 99.
//
// The KindLine of an if, while or do record carries its block number from
// pass 6 on: "%3d", a tab and the letters ("  7\tI(0eY){\n"). Pass 9 has
// made every tab a blank before it reads the number.
#pragma once

#include <cstddef>
#include <cstring>

#include "base/text.h"

enum SourceRecordLine { kSourceHeader = 0, kSourceText = 1, kSourceRecordLines = 2 };
enum RecordLine { kHeader = 0, kKindLine = 1, kClassLine = 2, kTextLine = 3, kRecordLines = 4 };

constexpr int kTokensAt = 3;
constexpr int kMaxTextCount = 99;
constexpr char kNoTokens[] = "0\n";
constexpr char kConsumedDirective[] = " 0\n";
// The whole TextLines pass 5 writes for a "} else {" record and a lone "}".
constexpr char kElseTextLine[] = " 3\t}\telse\t{\n";
constexpr char kCloseBraceTextLine[] = " 1\t}\n";

// "%2d" of the count; no terminating zero, returns the end.
char* put_token_count(char* p, int count);
// The count at the front of a TextLine, as atoi reads it.
int text_count(const char* text);

// Whether a TextLine is a table of retlw words: the mnemonic retlw (any
// case) with more than one operand. Pass 4 gives its operands no letters
// (they may be many, and alike); pass 9 writes one retlw line for each.
bool is_retlw_table(const char* text);

// Builds a TextLine from a token count and the tokens already joined by
// tabs (without line feed). Returns false when it would not fit in a line.
bool make_text_line(char* out, int count, const char* tokens);

// A token of a TextLine where it stands in the line (the line is not
// copied): n bytes at p.
struct TextToken {
    const char* p;
    size_t n;
};

// The tokens of a TextLine, taken one at a time: the line from kTokensAt up
// to its line feed, split at tabs. Two tabs in a row make an empty token; a
// tab right before the line feed begins none. Inline: pass 4 walks every
// token of the program with it.
struct TextTokens {
    const char* next;  // where the next token starts; null after the last
};

inline bool ends_text_line(char c) { return c == '\n' || c == 0; }

inline TextTokens text_tokens(const char* text) {
    bool any = text[0] && text[1] && text[2] && !ends_text_line(text[kTokensAt]);
    return TextTokens{any ? text + kTokensAt : nullptr};
}

// The bytes that end a token: the tab and the line's end.
inline constexpr ByteSet kTextTokenEnds("\t\n");

inline bool next_text_token(TextTokens& walk, TextToken& token) {
    if (!walk.next) return false;
    const char* end = walk.next;
    while (!kTextTokenEnds[*end]) end++;
    token = TextToken{walk.next, static_cast<size_t>(end - walk.next)};
    walk.next = *end == '\t' && !ends_text_line(end[1]) ? end + 1 : nullptr;
    return true;
}

// All the tokens of a TextLine as one view, tabs included: from kTokensAt
// up to the line feed; empty for a line no longer than the count.
TextToken all_text_tokens(const char* text);

// Writes a TextLine token by token into out (cap bytes): the count, each
// token behind a tab, the line feed. Once a piece would not fit, nothing
// more is written and the line is refused. Inline, as the token walk: pass
// 2 writes every line of the program with it.
struct TextLineWriter {
    char* out;
    size_t cap;
    size_t n;   // the bytes written so far
    bool fits;  // false once a piece did not fit
};
inline TextLineWriter start_text_line(char* out, size_t cap, int count) {
    char digits[12];
    size_t n = static_cast<size_t>(put_token_count(digits, count) - digits);
    if (n + 1 > cap) return TextLineWriter{out, cap, 0, false};
    memcpy(out, digits, n);
    return TextLineWriter{out, cap, n, true};
}

inline void put_text_token(TextLineWriter& w, const char* token, size_t n) {
    if (!w.fits || w.n + n + 3 > w.cap) {
        w.fits = false;
        return;
    }
    w.out[w.n++] = '\t';
    memcpy(w.out + w.n, token, n);
    w.n += n;
}

// Ends the line; false when it did not fit.
inline bool end_text_line(TextLineWriter& w) {
    if (!w.fits) return false;
    w.out[w.n++] = '\n';
    w.out[w.n] = 0;
    return true;
}

// "%3d" of the block number and a tab; no terminating zero, returns the end.
char* put_block_number(char* p, int block);
// The block number in front of a KindLine, as atoi reads it, into block; the
// letters behind it and its blank or tab, or nullptr when the line has no
// such number.
const char* read_block_number(const char* kind, int& block);

// The words of the instruction lines of pass 10, read where they stand in
// the stream that pass 10 is writing, and rewritten in place: shared by the
// peephole's first sweep (peephole.cpp) and its second (incdec.cpp).
#pragma once
#include <cstdint>
#include <cstring>

#include "base/arena.h"
#include "base/text.h"
#include "forms/directive.h"
#include "forms/instruction.h"
#include "forms/label.h"

namespace peephole {

constexpr size_t kWordSize = kLineBufferSize + 16;

// One word of a line, where it stands in the stream: compared in place,
// never copied.
using Word = LineWord;

// The first three words of a line, split at blanks and tabs. A word is split
// only when it is asked for: most lines are decided by their first word.
struct LazyWords {
    const char* rest;  // where the next word is looked for
    int split;         // the words split so far
    Word w[3];
};

inline char* line_at(uint32_t at) { return reinterpret_cast<char*>(g_arena) + at; }

inline void start_words(const char* line, LazyWords& out) {
    out.rest = line;
    out.split = 0;
}

// Word i (0 to 2) of the line; a line with fewer words gives empty ones.
inline Word word(LazyWords& lw, int i) {
    while (lw.split <= i) lw.w[lw.split++] = next_line_word(lw.rest);
    return lw.w[i];
}

// Whether the word is text exactly. A shorter text stops the loop at its
// zero, which no word byte equals.
inline bool is(Word w, const char* text) {
    for (size_t i = 0; i < w.n; i++)
        if (w.p[i] != text[i]) return false;
    return text[w.n] == 0;
}

// The same regardless of the case of the letters a to z.
inline bool is_any_case(Word w, const char* text) { return same_word_n(w.p, w.n, text); }

// The directive a directive line's first word names (forms/directive.h).
inline StreamDirective directive_of(Word w) { return stream_directive(w.p, w.n); }

inline bool is_skip(Word w) { return is(w, "btfss") || is(w, "btfsc"); }

// A replacement must end before the line's line feed.
inline bool fits(uint32_t at, const char* text) { return strlen(text) <= strcspn(line_at(at), "\n"); }
inline void overwrite(uint32_t at, const char* text) { memcpy(line_at(at), text, strlen(text)); }

inline constexpr char kMarker11[] = "-----------";
inline constexpr char kMarker12[] = "------------";
inline constexpr char kMarker13[] = "-------------";

// The label of the same block with another suffix, as text.
inline void sibling_label(char* out, Word name, const char* suffix) {
    memcpy(out, name.p, kSuffixAt);
    memcpy(out + kSuffixAt, suffix, 3);
}

}  // namespace peephole

#include <cstring>

#include "assemble/assembler.h"
#include "base/text.h"

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }
bool is_line_end(char c) { return c == 0 || c == '\n' || c == '\r'; }

// The bytes that end a word: blanks and line ends.
constexpr ByteSet kWordEnds(" \t\n\r");
bool ends_word(char c) { return kWordEnds[c]; }

}  // namespace

void split_words(const char* line, LineWords& out) {
    out.count = 0;
    for (auto& w : out.word) w[0] = 0;
    const char* p = line;
    while (out.count < 3) {
        while (is_blank(*p)) p++;
        if (is_line_end(*p)) break;
        char* w = out.word[out.count++];
        size_t n = 0;
        while (!ends_word(p[n])) n++;
        // A word longer than its slot is cut; callers refuse such lines first.
        size_t k = n < kSlotSize - 1 ? n : kSlotSize - 1;
        memcpy(w, p, k);
        w[k] = 0;
        p += n;
    }
}

bool fits_slot(const char* line) { return strlen(line) < static_cast<size_t>(kSlotSize); }

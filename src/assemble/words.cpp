#include <cstring>

#include "assemble/assembler.h"
#include "forms/instruction.h"

void split_words(const char* line, LineWords& out) {
    out.count = 0;
    for (auto& w : out.word) w[0] = 0;
    const char* p = line;
    while (out.count < 3) {
        LineWord word = next_line_word(p);
        if (word.n == 0) break;
        // A word longer than its slot is cut; callers refuse such lines first.
        size_t k = word.n < kSlotSize - 1 ? word.n : kSlotSize - 1;
        char* w = out.word[out.count++];
        memcpy(w, word.p, k);
        w[k] = 0;
    }
}

bool fits_slot(const char* line) { return strlen(line) < static_cast<size_t>(kSlotSize); }

/*
 * Compares words case-insensitively, folding only a to z to upper case.
 */
#include "driver/text.h"

static inline unsigned char fold(unsigned char c) { return c >= 'a' && c <= 'z' ? c - 32 : c; }

bool same_word(const char* a, const char* b) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(a);
    const unsigned char* q = reinterpret_cast<const unsigned char*>(b);
    for (;; p++, q++) {
        if (fold(*p) != fold(*q)) return false;
        // Both words end together here, since only a zero byte folds to zero.
        if (!*p) return true;
    }
}

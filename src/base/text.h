// Small text helpers shared by every pass.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

// A set of bytes for the scanning loops: one table look-up per byte. It holds
// the bytes of `list` and always the terminating zero, so that a scan for
// any of them stops at the end of the text too.
struct ByteSet {
    bool has[256] = {};
    constexpr explicit ByteSet(const char* list) {
        has[0] = true;
        for (; *list; list++) has[static_cast<unsigned char>(*list)] = true;
    }
    bool operator[](char c) const { return has[static_cast<unsigned char>(c)]; }
};

// Every byte with the letters a to z in upper case.
struct UpperCase {
    unsigned char of[256] = {};
    constexpr UpperCase() {
        for (int c = 0; c < 256; c++) of[c] = static_cast<unsigned char>(c >= 'a' && c <= 'z' ? c - 32 : c);
    }
};
inline constexpr UpperCase kUpperCase;

// Compares two words without regard to the case of the letters a to z; every
// other byte, Shift-JIS bytes included, must be equal. Inline: the passes
// call it for every token against whole tables of words.
inline bool same_word(const char* a, const char* b) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(a);
    const unsigned char* q = reinterpret_cast<const unsigned char*>(b);
    for (;; p++, q++) {
        unsigned char x = kUpperCase.of[*p];
        if (x != kUpperCase.of[*q]) return false;
        if (!x) return true;
    }
}

// The same comparison for a word given as n bytes at p (a view into a line,
// not terminated): whether it is `word`, letters a to z in either case.
inline bool same_word_n(const char* p, size_t n, const char* word) {
    for (size_t i = 0; i < n; i++)
        if (kUpperCase.of[static_cast<unsigned char>(p[i])] != kUpperCase.of[static_cast<unsigned char>(word[i])])
            return false;
    return word[n] == 0;
}

// The hash of a name (FNV-1a) by which the symbol and label tables and the
// peephole's label index find it: n bytes at p, or a zero-terminated name.
inline uint32_t hash_name(const char* p, size_t n) {
    uint32_t h = 2166136261u;
    for (size_t i = 0; i < n; i++) h = (h ^ static_cast<unsigned char>(p[i])) * 16777619u;
    return h;
}
inline uint32_t hash_name(const char* name) { return hash_name(name, strlen(name)); }

// Copies text into out as snprintf(out, cap, "%s", in) would, cut to cap - 1
// bytes and always terminated; returns the length of the whole text.
inline size_t copy_text(char* out, size_t cap, const char* in) {
    size_t n = strlen(in);
    size_t k = n < cap ? n : cap - 1;
    memcpy(out, in, k);
    out[k] = 0;
    return n;
}

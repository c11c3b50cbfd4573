// The work arena and the two pass streams.
//
// All intermediate data of a run lives in one fixed block: the source-file
// names, the symbol table, the two pass streams and the label table. A pass
// reads the records the previous pass wrote into one stream and appends its
// own to the other; a stream is a run of zero-terminated text lines.
#pragma once
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

constexpr uint32_t kArenaSize = 0x76000;
constexpr uint32_t kFileNamesAt = 0x00000, kFileNamesSize = 0x2000;
constexpr uint32_t kSymbolSlotsAt = 0x02000, kSymbolSlotsSize = 0x2000;
constexpr uint32_t kSymbolRecordsAt = 0x04000, kSymbolRecordsSize = 0x8000;
constexpr uint32_t kOddStreamAt = 0x0C000, kEvenStreamAt = 0x3C000, kStreamSize = 0x30000;
constexpr uint32_t kLabelSlotsAt = 0x6C000, kLabelSlotsSize = 0x2000;
constexpr uint32_t kLabelRecordsAt = 0x6E000, kLabelRecordsSize = 0x8000;
// A slot table holds one four-byte slot per record: the statistics count
// the records against these.
constexpr int kSymbolSlots = kSymbolSlotsSize / 4, kLabelSlots = kLabelSlotsSize / 4;

// A stream counts as full once this many bytes of it are used.
constexpr uint32_t kStreamFullAt = 0x2FF00;

// A line read from a stream is at most this long with its zero: a longer
// one is cut to fit.
constexpr size_t kLineBufferSize = 1024;

// The arena is the start of a 2 MiB-aligned work block, mapped page by page
// (a huge page for it cost 2 MiB of memory and saved no time). Behind the
// arena, the block holds the larger buffers of the passes (work_buffer), so
// that they lie together and only the pages a compile uses are touched.
constexpr uint32_t kWorkBlockSize = 0x200000;
static_assert(kArenaSize <= kWorkBlockSize);
extern unsigned char g_arena[kWorkBlockSize];

// Takes the next part of the work block behind the arena, zero-filled like
// any static buffer. Parts are taken once, when the program starts, and never
// given back; taking more than the block holds ends the program at start.
void* work_part(size_t size, size_t align);

// A buffer of type T (an array or plain struct) in the work block, for a
// static buffer: `auto& g_lines = work_buffer<char[8][1024]>();`.
template <class T>
T& work_buffer() {
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_default_constructible_v<T>);
    return *std::launder(static_cast<T*>(work_part(sizeof(T), alignof(T))));
}

struct PassStream {
    uint32_t start;   // region start (arena offset)
    uint32_t cursor;  // next line to read or write
    uint32_t mark;    // where the current pass began writing
};

extern PassStream g_odd_stream, g_even_stream;

// The stream that pass n writes (odd passes the odd stream).
inline PassStream& stream_of_pass(int pass) { return pass % 2 ? g_odd_stream : g_even_stream; }

void stream_reset(PassStream& s);
inline bool stream_is_full(const PassStream& s) { return s.cursor - s.start >= kStreamFullAt; }
uint32_t stream_used(const PassStream& s);

// Appends n bytes of text and a terminating zero. Returns false, writing
// nothing, when the line would not fit inside the region.
inline bool stream_append_n(PassStream& s, const char* text, size_t n) {
    uint32_t end = s.start + kStreamSize;
    if (n + 1 > end - s.cursor) return false;
    memcpy(g_arena + s.cursor, text, n);
    g_arena[s.cursor + n] = 0;
    s.cursor += static_cast<uint32_t>(n + 1);
    return true;
}

// The offset of the first zero byte of the n bytes at p (n a multiple of
// sixteen), or n: eight bytes at a time, the lowest byte whose top bit the
// borrow of "w - 0x0101..." sets where the byte itself had it clear.
inline size_t zero_byte_in_words(const char* p, size_t n) {
    static_assert(std::endian::native == std::endian::little);
    for (size_t k = 0; k < n; k += 8) {
        uint64_t w;
        memcpy(&w, p + k, 8);
        if (uint64_t z = (w - 0x0101010101010101u) & ~w & 0x8080808080808080u)
            return k + static_cast<size_t>(__builtin_ctzll(z) >> 3);
    }
    return n;
}

// The same, sixteen bytes at a time with SSE2 (every x86-64 has it): one
// compare finds the zero of most lines. A line is short, so either costs
// less than a call of memchr.
inline size_t zero_byte_at(const char* p, size_t n) {
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    for (size_t k = 0; k < n; k += 16) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + k));
        if (unsigned m = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, zero))))
            return k + static_cast<size_t>(__builtin_ctz(m));
    }
    return n;
#else
    return zero_byte_in_words(p, n);
#endif
}

// The line at the cursor where it lies, and its length (to its zero), or
// nullptr when the rest of the region holds no zero; moves past the line.
// The zero is looked for sixteen bytes at a time while sixteen remain.
// Inline, like stream_append_n: every pass reads every line so.
inline const char* stream_line(PassStream& s, size_t& len) {
    uint32_t end = s.start + kStreamSize;
    const char* p = reinterpret_cast<const char*>(g_arena + s.cursor);
    size_t avail = end - s.cursor;
    size_t whole = avail & ~size_t{15};
    len = zero_byte_at(p, whole);
    if (len == whole) {
        const void* z = memchr(p + whole, 0, avail - whole);
        if (!z) return nullptr;
        len = static_cast<size_t>(static_cast<const char*>(z) - p);
    }
    s.cursor += static_cast<uint32_t>(len + 1);
    return p;
}

// Copies the line at the cursor into buf (kLineBufferSize bytes, cut to fit)
// and moves past it; where the rest of the region holds no zero, the rest is
// the line. Returns the length copied. The dumps, the listing and a line too
// long for the passes' reading are read so.
inline size_t stream_read(PassStream& s, char* buf) {
    size_t len;
    const char* p = stream_line(s, len);
    if (!p) {
        p = reinterpret_cast<const char*>(g_arena + s.cursor);
        len = s.start + kStreamSize - s.cursor;
        s.cursor += static_cast<uint32_t>(len);
    }
    size_t copy = len < kLineBufferSize - 1 ? len : kLineBufferSize - 1;
    memcpy(buf, p, copy);
    buf[copy] = 0;
    return copy;
}

// The statistics percentage of a stream, truncated toward zero.
int stream_percent(const PassStream& s);

// Record counter: the units the last pass wrote, which the next pass reads.
extern int g_record_counter;

// Start-of-run reset of the streams and the counter.
void arena_reset();

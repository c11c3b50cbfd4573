#include "base/arena.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#if defined(__linux__)
#include <sys/mman.h>
#endif
#if defined(__has_include)
#if __has_include(<sanitizer/asan_interface.h>)
#include <sanitizer/asan_interface.h>
#endif
#endif

#include "base/output.h"

alignas(kWorkBlockSize) unsigned char g_arena[kWorkBlockSize];
PassStream g_odd_stream, g_even_stream;
int g_record_counter;

void stream_reset(PassStream& s) {
    s.cursor = s.start;
    s.mark = s.start;
}

uint32_t stream_used(const PassStream& s) { return s.cursor - s.mark; }

int stream_percent(const PassStream& s) {
    // The factor is the double just below 100/196608, so an exact quarter of
    // the region prints one less than a quarter.
    return static_cast<int>(stream_used(s) * 0.0005086263020833333);
}

namespace {

// Asks once for the work block to be mapped page by page, also where the
// system would back it with a huge page of its own accord: a huge page is
// committed and cleared whole (2 MiB of peak memory), and side by side it
// made no compile faster; a run that stops early was slower with it.
void advise_small_pages() {
#if defined(__linux__) && defined(MADV_NOHUGEPAGE)
    static bool advised = false;
    if (!advised) madvise(g_arena, kWorkBlockSize, MADV_NOHUGEPAGE);
    advised = true;
#endif
}

// Where the next work buffer goes. Constant-initialized, so it is ready for
// the buffers that other files take while the program starts.
uint32_t g_parts_end = kArenaSize;

// Address sanitizer builds keep a poisoned gap behind every part, so that a
// buffer overrun is still caught although the buffers share one array.
#if defined(__SANITIZE_ADDRESS__)
#define TARSEL_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TARSEL_ASAN 1
#endif
#endif
#ifdef TARSEL_ASAN
constexpr uint32_t kPartGap = 64;
void poison(uint32_t at, uint32_t n) { __asan_poison_memory_region(g_arena + at, n); }
#else
constexpr uint32_t kPartGap = 0;
void poison(uint32_t, uint32_t) {}
#endif

}  // namespace

void* work_part(size_t size, size_t align) {
    advise_small_pages();
    uint32_t mask = static_cast<uint32_t>(align) - 1;
    uint32_t at = (g_parts_end + mask) & ~mask;
    if (size > kWorkBlockSize || at + size + kPartGap > kWorkBlockSize) {
        fputs(note_text(Note::kWorkBlockTooSmall).c_str(), stderr);
        abort();
    }
    g_parts_end = at + static_cast<uint32_t>(size) + kPartGap;
    poison(g_parts_end - kPartGap, kPartGap);
    return g_arena + at;
}

void arena_reset() {
    advise_small_pages();
    g_odd_stream.start = kOddStreamAt;
    g_even_stream.start = kEvenStreamAt;
    stream_reset(g_odd_stream);
    stream_reset(g_even_stream);
    g_record_counter = 0;
}

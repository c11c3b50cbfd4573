// Fuzz target: a main file with include files. The first byte chooses the
// option word; the rest is cut at each line "====" into the main file
// main.src and the include files a, b, c and d (missing ones are empty).
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "fuzz_common.h"

namespace {

const char* const kFileNames[] = {"main.src", "a", "b", "c", "d"};
constexpr int kFileCount = sizeof kFileNames / sizeof kFileNames[0];
const char kCut[] = "\n====\n";
constexpr size_t kCutLength = sizeof kCut - 1;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    fuzz_enter_workdir();
    fuzz_clear_object();
    const uint8_t* p = data + 1;
    const uint8_t* end = data + size;
    for (int k = 0; k < kFileCount; k++) {
        const uint8_t* cut = nullptr;
        if (k + 1 < kFileCount && p < end) cut = static_cast<const uint8_t*>(memmem(p, end - p, kCut, kCutLength));
        const uint8_t* stop = cut ? cut + 1 : end;  // the file keeps its last line feed
        fuzz_write_file(kFileNames[k], p, stop - p);
        p = cut ? cut + kCutLength : end;
    }
    fuzz_run(fuzz_option_word(data[0]));
    return 0;
}

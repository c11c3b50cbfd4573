// Fuzz target: the whole compiler on one source file. The first byte chooses
// the option word; the other bytes are the main source file main.src.
#include <cstddef>
#include <cstdint>

#include "fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    fuzz_enter_workdir();
    fuzz_clear_object();
    fuzz_write_file("main.src", data + 1, size - 1);
    fuzz_run(fuzz_option_word(data[0]));
    return 0;
}

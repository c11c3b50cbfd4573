/*
 * Gives the fuzz targets one private working folder under /tmp, entered once per process, where
 * they write their input files, remove the object and debug files a previous run left, and run the
 * compiler in-process with one option word picked by a selector byte. The file names are relative,
 * so fuzz_enter_workdir must come before any write or run.
 */
#include "fuzz_common.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "driver/driver.h"

namespace {

// The output of a run is only counted: the fuzzer looks for crashes, hangs,
// leaks and sanitizer reports, not for particular messages.
void count_output(void* ctx, const char*, size_t n) { *static_cast<size_t*>(ctx) += n; }

// The empty first word means no option, and fuzz_run then passes two arguments instead of three.
const char* const kOptionWords[] = {
    "",          "pass1_out", "pass2_out", "pass3_out", "pass4_out",  "pass5_out",
    "pass6_out", "pass7_out", "pass8_out", "pass9_out", "pass10_out", "pass11_out",
    "org_list",  "opt_list",  "asm_list",  "obj_list",  "non",
};
constexpr int kOptionCount = sizeof kOptionWords / sizeof kOptionWords[0];

}  // namespace

void fuzz_enter_workdir() {
    static bool entered = false;
    if (entered) return;
    char dir[] = "/tmp/tarsel-fuzz-XXXXXX";
    if (!mkdtemp(dir) || chdir(dir) != 0) {
        perror("tarsel fuzz: working folder");
        abort();
    }
    entered = true;
}

void fuzz_write_file(const char* name, const uint8_t* data, size_t size) {
    FILE* f = fopen(name, "wb");
    if (!f) {
        perror(name);
        abort();
    }
    if (size) fwrite(data, 1, size, f);
    fclose(f);
}

void fuzz_clear_object() {
    unlink("main.obj");
    unlink("main.cod");
}

// The selector wraps modulo the 17 words; for example, byte 20 gives index 3, "pass3_out".
const char* fuzz_option_word(uint8_t selector) { return kOptionWords[selector % kOptionCount]; }

int fuzz_run(const char* option) {
    size_t written = 0;
    const char* argv[] = {"tarsel", "main.src", option, nullptr};
    int argc = option[0] ? 3 : 2;
    int status = run_tarsel(argc, argv, OutputSink{count_output, &written});
    if (status != 0 && status != 1) abort();  // a run ends with 0 or 1, nothing else
    return status;
}

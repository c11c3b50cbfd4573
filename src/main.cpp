#include <cerrno>
#include <cstdio>

#include "driver/driver.h"

namespace {

int g_stdout_error;  // errno of the first write to standard output that failed

void write_stdout(void*, const char* data, size_t n) {
    if (fwrite(data, 1, n, stdout) != n && !g_stdout_error) g_stdout_error = errno ? errno : EIO;
}

// Everything printed must have arrived: a full disk or a closed device behind
// standard output makes the run fail.
bool finish_stdout(void*) {
    if (fflush(stdout) != 0 && !g_stdout_error) g_stdout_error = errno ? errno : EIO;
    if (ferror(stdout) && !g_stdout_error) g_stdout_error = EIO;
    errno = g_stdout_error;
    return g_stdout_error == 0;
}

void note_stderr(void*, const char* line) { fputs(line, stderr); }

}  // namespace

int main(int argc, char** argv) {
    return run_tarsel(argc, argv, OutputSink{write_stdout, nullptr, finish_stdout, note_stderr});
}

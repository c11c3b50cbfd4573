#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "base/output.h"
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

// The encoding of the compiler's texts on standard output, decided once:
// UTF-8 on a terminal whose locale is UTF-8, code page 932 on pipes, files
// and other terminals, or what TARSEL_ENCODING says.
Encoding stdout_encoding() {
    const char* forced = getenv("TARSEL_ENCODING");
    bool unknown;
    Encoding e = choose_encoding(forced, isatty(STDOUT_FILENO) == 1, getenv("LC_ALL"), getenv("LC_CTYPE"),
                                 getenv("LANG"), unknown);
    if (unknown) fputs(note_text(Note::kUnknownEncoding, shown(forced).c_str()).c_str(), stderr);
    return e;
}

}  // namespace

int main(int argc, char** argv) {
    OutputSink sink{write_stdout, nullptr, finish_stdout, note_stderr};
    sink.encoding = stdout_encoding();
    return run_tarsel(argc, argv, sink);
}

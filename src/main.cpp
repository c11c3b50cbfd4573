#include <cstdio>

#include "driver/driver.h"

static void write_stdout(void*, const char* data, size_t n) { fwrite(data, 1, n, stdout); }

int main(int argc, char** argv) { return run_tarsel(argc, argv, OutputSink{write_stdout, nullptr}); }

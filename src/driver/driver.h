// The run: command line, the eleven passes in order, option words, the end
// of the run. Callable any number of times in one process.
#pragma once
#include <string>

#include "base/output.h"

// Runs the compiler as `tarsel filename [option]` would (argv[0] is the
// program name) and returns the exit status. All output goes to sink.
int run_tarsel(int argc, const char* const* argv, OutputSink sink);

// The object-file name for a source argument: the extension of the last path
// component is cut at that component's first "." and ".obj" put in its place.
std::string object_file_name(const char* source);
// The debug file's name, by the same rule: prog.src gives prog.cod.
std::string debug_file_name(const char* source);

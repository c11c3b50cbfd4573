// The debug file: a .cod file beside the object file, which gpsim loads to
// show the program's own source lines, labels and variables while it runs.
// It holds the same memory images as the object file, the source file names,
// the source line of every program word, and the symbols gpsim can use.
#pragma once
#include <cstddef>

// The debug file of a full run, in the object file's steps (output/object.h):
// debug_prepare builds the file and writes it beside its name under a
// temporary name; debug_commit puts it in place; debug_discard removes the
// temporary file. A name that is one of the run's source files is left alone
// with a warning on standard error. False returns come after a message.
bool debug_prepare(const char* name);
bool debug_commit();
void debug_discard();

// Removes the debug file an earlier run left under this name: only a plain
// file that tarsel wrote (its directory block names tarsel as the compiler).
void debug_remove_stale(const char* name);

// ---- Open to the unit tests ----

// The processor field for the chip that a device file's name gives: the
// base name "p" + chip + ".src" (p16f628a.src), the chip in lower case, at
// most 8 characters, under the name gpsim models it by. Empty when the name
// is no device file's.
bool chip_of_device_file(const char* path, char* chip, size_t cap);

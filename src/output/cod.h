// The debug file: a .cod file beside the object file, which gpsim loads to
// show the program's own source lines, labels and variables while it runs.
// It holds the same memory images as the object file, the source file names,
// the source line of every program word, and the symbols gpsim can use.
#pragma once
#include <cstddef>

// The debug file of a full run, in the object file's steps (output/object.h):
// debug_prepare builds the file and writes it beside its name under a
// temporary name; replace_commit_all puts it in place; debug_discard removes the
// temporary file. A name that is one of the run's source files is left alone
// with a warning on standard error. False returns come after a message.
// The directory's notice holds the object file's cksum line
// (output/object.h), so that a debug file beside an object file of another
// run can be recognised.
struct Run;
bool debug_prepare(const Run& run, const char* name);
void debug_discard();

// SOURCE_DATE_EPOCH, when set and not empty, is the date stored in the debug
// file: a plain decimal number of seconds since 1970, up to the last second
// of the year 9999. debug_date_check fails a full run on any other value,
// before it begins: false after the message.
enum class EpochValue { kUnset, kDate, kNoDate };
EpochValue source_date_epoch(long long& seconds);
bool debug_date_check();

// Removes the debug file an earlier run left under this name: only a plain
// file that tarsel wrote (its directory block names tarsel as the compiler).
void debug_remove_stale(const char* name);

// ---- Open to the unit tests ----

// The processor field for the chip that a device file's name gives: the
// base name "p" + chip + ".src" (p16f628a.src), the chip in lower case, at
// most 8 characters, under the name gpsim models it by. Empty when the name
// is no device file's.
bool chip_of_device_file(const char* path, char* chip, size_t cap);

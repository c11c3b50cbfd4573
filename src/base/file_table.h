// The source-file table: entry 0 is the main file's name as typed, entries
// 1 to 31 the include files' names as written in their #INCLUDE lines. The
// texts live in the first region of the work arena.
#pragma once
#include <sys/types.h>

#include <cstddef>

constexpr int kMaxIncludeFiles = 31;
// The longest main-file name the region takes; the rest is kept for includes.
constexpr size_t kMaxMainNameLength = 255;

void file_table_reset();
// Stores a name as the next entry; returns its number or -1 when it does not fit.
int file_table_add(const char* name);
const char* source_file_name(int file);

// The file behind an entry (device and inode), so that no output of the run
// replaces a source file under another name (a link, or a name that the
// object-file name rule maps onto the source itself).
void file_table_set_identity(int file, dev_t dev, ino_t ino);
// Whether a file read in this run is the given one.
bool file_table_holds(dev_t dev, ino_t ino);

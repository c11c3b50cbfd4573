// The source-file table: entry 0 is the main file's name as typed, entries
// 1 to 31 the include files' names as written in their #INCLUDE lines. The
// texts live in the first region of the work arena. Beside each name the
// table keeps the path the file was opened by when the include search found
// it elsewhere, so that the listings re-open the same file.
#pragma once
#include <sys/types.h>

#include <cstddef>

constexpr int kMaxIncludeFiles = 31;
// The longest main-file name the region takes; the rest is kept for includes.
constexpr size_t kMaxMainNameLength = 255;
// The size of a path buffer of the include search, its zero included.
constexpr size_t kMaxPathSize = 1024;

void file_table_reset();
// Stores a name as the next entry; returns its number or -1 when it does not fit.
int file_table_add(const char* name);
const char* source_file_name(int file);
// The entries of the run: the main file and the include files.
int source_file_count();
// Records the path an entry was opened by (shorter than kMaxPathSize).
void file_table_set_path(int file, const char* path);
// The path an entry was opened by: the one recorded, else its name.
const char* source_file_path(int file);

// The file behind an entry (device and inode), so that no output of the run
// replaces a source file under another name (a link, or a name that the
// object-file name rule maps onto the source itself).
void file_table_set_identity(int file, dev_t dev, ino_t ino);
// Whether a file read in this run is the given one.
bool file_table_holds(dev_t dev, ino_t ino);

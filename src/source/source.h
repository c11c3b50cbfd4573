// Pass 1: reads the main file and its include files, drops blank and comment
// lines, expands #INCLUDE and writes one record per kept line.
#pragma once
#include <sys/stat.h>

#include <cstdio>

// Runs pass 1 over the opened main file; returns the number of records written.
int run_pass1(FILE* main_file);

// Reads lines the way pass 1 does: at most 1023 bytes up to and including the
// line feed, CR LF read as a line feed, a last line without a line feed given one.
struct LineReader {
    FILE* file;
    char buf[1 << 14];
    size_t pos, len;
    bool eof;
    int error;  // errno of a read that failed; 0 while every read succeeded
};
void line_reader_open(LineReader& r, FILE* f);
// Reads the next line into line (1024 bytes); returns its length, -1 at the
// end of the file and after a read that failed (error tells which).
int line_reader_next(LineReader& r, char* line);

// Opens a source file for reading; null, with errno set, when it cannot be
// opened or is a directory. A FIFO is read only when it has a writer
// (errno kReasonNoWriter otherwise), so that no run waits for ever. st
// (when given) receives the file's status.
FILE* open_source_file(const char* name, struct stat* st = nullptr);

// Opens an #INCLUDE file. An absolute name is opened as open_source_file
// does. A relative name is looked for relative to the working directory,
// then in the main file's directory, in each directory of TARSEL_INCLUDE
// (separated by ':') and in the device directory; at each place only a plain
// file is taken (a FIFO, a device or a directory there is passed over). A
// directory that does not exist, or whose joined path would not fit
// kMaxPathSize bytes, is skipped. path (kMaxPathSize bytes) receives the path opened; on
// failure errno is that of the first attempt.
FILE* open_include_file(const char* name, struct stat* st, char* path);

// The device directory of the search: TARSEL_DEVICE_DIR from the environment
// when set (for an installed tree that was moved, and for the tests), else
// the installed one the build names; null when there is none.
const char* device_directory();

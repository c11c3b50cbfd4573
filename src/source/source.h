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
// opened or is a directory. st (when given) receives the file's status.
FILE* open_source_file(const char* name, struct stat* st = nullptr);

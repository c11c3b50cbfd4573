// Pass 1: reads the main file and its include files, drops blank and comment
// lines, expands #INCLUDE and writes one record per kept line.
#pragma once
#include <sys/stat.h>

#include <cstdio>

#include "base/diag.h"

// Runs pass 1 over the opened main file; returns the number of records written.
struct Run;
int run_pass1(Run& run, FILE* main_file);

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

// What pass 1 makes of a line of the main file: nothing (a blank line, a
// comment line, the %% that opens or closes a comment block and every line
// inside one), an include of the file its second word names, or a record.
// in_block carries the comment block from line to line. The listing reads
// the main file again by the same rule, so that it expands the includes
// pass 1 expanded and no others.
enum class MainLine { kDropped, kInclude, kRecord };
struct MainLineWords {
    const char* first;  // the first two words of the line, where they stand
    size_t first_n;
    const char* second;
    size_t second_n;
};
MainLine read_main_line(const char* line, bool& in_block, MainLineWords& words);

// The messages of a source file that cannot be opened or read, indexed by
// whether it is an include file: the main file's first.
constexpr TextMessage kSourceNotFound[] = {Msg::kFileNotFound, Msg::kIncludeNotFound};
constexpr TextMessage kSourceUnreadable[] = {Msg::kFileUnreadable, Msg::kIncludeUnreadable};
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
// failure errno is that of the first attempt, and note_include_search can
// tell every other place tried.
FILE* open_include_file(const char* name, struct stat* st, char* path);

// Notes on standard error, one line each and in order, every place after the
// first that the last open_include_file tried without taking a file there,
// with the reason: "tarsel:   tried PATH (PLACE): REASON".
void note_include_search();

// Where the device directory comes from, in the order the sources are asked.
enum class DeviceSource : unsigned char { kEnvironment, kBesideProgram, kBuild };

// One directory considered for the device directory.
struct DeviceCandidate {
    const char* path;  // the directory; the program's path when no directory could be made of it
    DeviceSource from;
    int err;  // why it was passed over (an errno or a kReason); 0 when it was taken
};

// The device directory and the candidates considered for it, in order.
struct DeviceChoice {
    DeviceCandidate tried[2];
    int count;
    const char* dir;  // the one taken; null when none is a directory
    DeviceSource from;
};

// Chooses the device directory: env (TARSEL_DEVICE_DIR) when not empty,
// taken as it is; else the directory rel (relative to the program's folder,
// "../" steps and all) beside program (its real path, or program_err why it
// could not be read) when it is a directory; else configured when it is one.
// The directory beside the program is made in beside (kMaxPathSize bytes).
void choose_device_directory(const char* env, const char* program, int program_err, const char* rel,
                             const char* configured, DeviceChoice& c, char* beside);

// The choice for this program and environment, worked out anew (the
// program's path read from /proc/self/exe): TARSEL_DEVICE_DIR, else the
// installed tree's share/tarsel/devices beside the program, else the one the
// build names. Valid until the next call.
const DeviceChoice& device_choice();

// The device directory of the search (device_choice().dir); null when there is none.
const char* device_directory();

// What notes and --help call the source of a device directory ("beside the program").
const char* device_source_text(DeviceSource from);

// The hint for a line that failed and starts with a word of gpasm or of the
// vendor's assembler (processor, equ, cblock, dt, ...): one note on standard
// error naming the word and the tarsel way, once per line. The line is read
// again from its file. habits_reset starts a run.
void hint_habit(SourcePos pos);
void habits_reset();

// The header lines of the records and line groups that the passes hand on.
//
// Record header, the first line of every record of passes 1 to 8:
//     "file line\n"      the position of the source line the record came
//                        from: the file number (0 the main file, 1 to 31
//                        the include files) and the line number, decimal,
//                        one blank between them.
// Pass 1 writes it; passes 2 to 8 copy it unchanged into every record they
// make of a record.
//
// Group header, the first line of every line group of passes 9 to 11:
//     "K\tfile line\n"   (pass 9: the line count and a tab in front of the
//                        record header it was given)
//     "K file line\n"    (passes 10 and 11)
// K lines follow it. K = 0 is a statement that pass 9 passed on: its one
// line of tokens follows.
//
// The headers are written here and read here, by the driver for every record
// and by the listings and the optimiser.
#pragma once

#include "base/diag.h"

// Write the header and its terminating zero at p; return the end of the
// line (the zero). p has room for kHeaderSize bytes.
constexpr int kHeaderSize = 40;
char* put_record_header(char* p, SourcePos pos);
char* put_group_header(char* p, int count, SourcePos pos);
// Pass 9's form: the count and a tab, then the record header as it was read
// (up to and with its line feed); p has room for 12 bytes more than it.
char* put_counted_header(char* p, int count, const char* record_header);

// Read a header. The numbers are read as "%d" reads them: leading white
// space, an optional sign, decimal digits, a value beyond int held at its
// limit. Numbers that are missing are 0; the result tells whether every
// number was there.
bool read_record_header(const char* line, SourcePos& pos);
bool read_group_header(const char* line, int& count, SourcePos& pos);

// The lines of a group behind its header.
inline int group_body_lines(int count) { return count > 0 ? count : 1; }

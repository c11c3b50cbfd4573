// Directive lines of the instruction stream that passes 9 to 11 hand on: a
// line whose first byte is "#", its first word the directive, compared
// without regard to the case of the letters a to z (as the assembler reads
// it). The words that follow are the directive's operands:
//     "#lbl name"         places a label
//     "#dat ..."          EEPROM data
//     "#cnf ..."          a configuration word
//     "#print text"       text printed at assembly
//     "#org address"      moves the address
#pragma once

#include <cstddef>

enum class StreamDirective { kLabel, kData, kConfig, kPrint, kOrigin, kUnknown };

// Whether the line (or its first word) is a directive line.
inline bool is_directive_line(const char* line) { return line[0] == '#'; }

// The directive the n bytes at word name; kUnknown for any other word.
StreamDirective stream_directive(const char* word, size_t n);

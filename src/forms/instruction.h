// Instruction lines: the lines of the groups of passes 9 to 11 (behind the
// group header of forms/header.h).
//
// Pass 9 writes an instruction as its mnemonic and its operands
// (forms/operand.h) separated by blanks, "movf %0020 #0"; a statement it
// passes on keeps its tokens, separated by tabs, "bcf\t%0003.0". Directive
// lines place no program word: "#lbl name", "#org %hhhh", "#dat %hhhh data",
// "#cnf %hhhh %hhhh", "#print name". A pseudo-instruction whose bit depends
// on a label's address stays as its line, "pagesel name", which takes one
// word and which pass 11 encodes as bcf or bsf (assemble/pseudo.h).
// Pass 10 puts kLineRoom blanks behind every line, the room a longer
// replacement needs, and overwrites an instruction that is no longer needed
// by a marker line of dashes, which the assembler lists but gives no word.
// Pass 11 reads the lines and writes a result line in place of each: the
// address and the line as read, or a message (":" and its text).
//
// The words of a line are separated by blanks and tabs; the line ends at
// its line feed (a carriage return or the zero).
#pragma once

#include <cstddef>

#include "base/text.h"

constexpr int kLineRoom = 10;
constexpr char kMarker = '-';

inline bool is_marker(const char* line) { return line[0] == kMarker; }
inline bool is_message_line(const char* line) { return line[0] == ':'; }

// A word of a line, where it stands in the line.
struct LineWord {
    const char* p;
    size_t n;
};

// The next word from p on, and p behind it. At the end of the line the word
// is empty and starts at the byte that ends the line.
inline LineWord next_line_word(const char*& p) {
    static constexpr ByteSet kWordEnds(" \t\n\r");
    // The walk runs on a copy: a byte read through p could be p itself to
    // the compiler, which would then store p back at every step.
    const char* at = p;
    while (*at == ' ' || *at == '\t') at++;
    const char* start = at;
    while (!kWordEnds[*at]) at++;
    p = at;
    return LineWord{start, static_cast<size_t>(at - start)};
}

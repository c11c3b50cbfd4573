// Source lines that the check of banks and pages treats apart: those whose
// comment silences it, and those that name a register through a (low) or
// (high) selector, which drops the register's bank. Pass 1 and pass 3 mark
// them; the check reads the marks of the lines it would report.
#pragma once
#include <cstdint>

#include "base/diag.h"

enum LineMark : uint8_t {
    kMarkSilenced = 1,  // a comment holding the word "nocheck"
    kMarkBankless = 2,  // a register operand without its bank
};

// No line marked.
void line_marks_reset();

// Marks a line. The table holds a fixed number of lines; once it is full a
// mark counts for every line, so that a check never speaks where the
// program asked for silence.
void mark_line(SourcePos pos, LineMark mark);

// The marks of a line (LineMark bits).
unsigned line_marks(SourcePos pos);

// The jumps that a closing brace or an else line makes (back to a while,
// over an else part) belong to the statement that opened the block: a
// finding about them is reported at that statement's line.
void move_jump_findings(SourcePos brace, SourcePos statement);
// The line a finding about a jump made at pos is reported at.
SourcePos jump_finding_line(SourcePos pos);

// Pass 10: the peephole optimiser.
//
// The pass-9 groups are copied to the even stream, each line with ten blanks
// of room at its end, and three short instruction patterns are rewritten in
// place: no line is inserted or removed, an instruction no longer needed is
// overwritten by a marker line of dashes.
#pragma once
#include <cstdint>

#include "base/pass.h"

struct Run;
void pass10_prepare(Run& run);
int pass10_record(PassRecord& rec, bool& again);
// After the last group: the increment/decrement-and-test sweep. Writes no line.
int pass10_finish();

// First sweep: looks at the line just written at arena offset `at` and may
// rewrite it and the lines before it.
void peephole_step(uint32_t at);
// Second sweep over the groups written from `start` up to `end`, for the
// run's status bits and program size.
void peephole_incdec(const Run& run, uint32_t start, uint32_t end);
// The first sweep's state back to Idle.
void peephole_reset();

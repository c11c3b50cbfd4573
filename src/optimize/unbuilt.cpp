/*
 * Pass 10 without the optimiser: preparing calls end_run_unbuilt, and a record writes no line,
 * returning 0.
 */
#include "driver/unbuilt.h"
#include "optimize/optimize.h"

void pass10_prepare() { end_run_unbuilt(); }
int pass10_record(PassRecord&, bool&) { return 0; }

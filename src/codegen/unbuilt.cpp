/*
 * Pass 9 hooks: preparing calls end_run_unbuilt, and every record returns 0.
 */
#include "codegen/codegen.h"
#include "driver/unbuilt.h"

void pass9_prepare() { end_run_unbuilt(); }
int pass9_record(PassRecord&, bool&) { return 0; }

/*
 * Passes 2 and 3 here write no records and report no symbols; preparing either pass ends the run
 * through end_run_unbuilt.
 */
#include "defs/defs.h"
#include "driver/unbuilt.h"

void pass2_prepare() { end_run_unbuilt(); }
int pass2_record(PassRecord&, bool&) { return 0; }
void pass3_prepare() { end_run_unbuilt(); }
int pass3_record(PassRecord&, bool&) { return 0; }
void dump_symbols() {}
int symbol_count() { return 0; }
int symbol_bytes() { return 0; }

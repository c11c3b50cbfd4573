/*
 * Passes 4 to 8 without their work: each prepare function calls end_run_unbuilt, and each record
 * and finish function does nothing and returns 0.
 */
#include "driver/unbuilt.h"
#include "front/front.h"

void pass4_prepare() { end_run_unbuilt(); }
// Neither the record nor the flag is read or changed here.
int pass4_record(PassRecord&, bool&) { return 0; }
void pass5_prepare() { end_run_unbuilt(); }
int pass5_record(PassRecord&, bool&) { return 0; }
int pass5_finish() { return 0; }
void pass6_prepare() { end_run_unbuilt(); }
int pass6_record(PassRecord&, bool&) { return 0; }
int pass6_finish() { return 0; }
void pass7_prepare() { end_run_unbuilt(); }
int pass7_record(PassRecord&, bool&) { return 0; }
void pass8_prepare() { end_run_unbuilt(); }
int pass8_record(PassRecord&, bool&) { return 0; }

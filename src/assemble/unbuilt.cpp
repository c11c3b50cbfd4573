/*
 * Gives pass 11's entry points empty bodies: preparing ends the run through end_run_unbuilt, and
 * each count returns zero.
 */
#include "assemble/assemble.h"
#include "driver/unbuilt.h"

void pass11_prepare() { end_run_unbuilt(); }
int pass11_label_record(PassRecord&) { return 0; }
void pass11_encode_prepare() {}
int pass11_record(PassRecord&, bool&) { return 0; }
void dump_labels() {}
int label_count() { return 0; }
int label_bytes() { return 0; }
int assembler_address_pointer() { return 0; }

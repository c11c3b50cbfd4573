// Pass 11: label addresses, then the encoding of every instruction.
#pragma once
#include "base/pass.h"

void pass11_prepare();                    // images cleared, label table emptied
int pass11_label_record(PassRecord& rec);  // first reading: label addresses
void pass11_encode_prepare();             // between the two readings
int pass11_record(PassRecord& rec, bool& again);  // second reading: encoding

void dump_labels();
int label_count();
int label_bytes();
// The address pointer that pass 11 leaves: the size of the program.
int assembler_address_pointer();

// Passes 2 and 3: directives and definitions, then name resolution.
#pragma once
#include "driver/pass.h"

void pass2_prepare();   // pass-2 classes, settings to defaults, symbol table emptied
int pass2_record(PassRecord& rec, bool& again);
void pass3_prepare();
int pass3_record(PassRecord& rec, bool& again);

// The symbol listing printed by the dump and listing options.
void dump_symbols();
// For the statistics lines.
int symbol_count();
int symbol_bytes();

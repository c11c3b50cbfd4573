// Passes 2 and 3: directives and definitions, then name resolution.
#pragma once
#include "base/pass.h"

struct Run;
struct Settings;
void settings_default(Settings& s);   // the settings before any directive
void print_settings(const Run& run);  // the settings block of the statistics, after pass 2
void pass2_prepare(Run& run);         // pass-2 classes, settings to defaults, symbol table emptied
int pass2_record(PassRecord& rec, bool& again);
void pass3_prepare(Run& run);
int pass3_record(PassRecord& rec, bool& again);

// The pass-2 line of a normalized line, into out (kLineBufferSize bytes).
// Directives are carried out here; on an error a message is reported and
// out holds nothing useful.
void process_directive(const char* line, char* out, Settings& s);

// The pass-3 line of a pass-2 line, into out (kLineBufferSize bytes): defined
// names and numbers become resolved operands. On an error a message is
// reported and out holds nothing useful.
void resolve_names(const char* line, char* out);

// A line of this many tokens or more is refused: its count is written with
// two characters.
constexpr int kMaxLineTokens = 100;

// The symbol listing printed by the dump and listing options.
void dump_symbols();
// For the statistics lines.
int symbol_count();
int symbol_bytes();

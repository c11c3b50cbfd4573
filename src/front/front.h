// Passes 4 to 8: the structured statement front end.
#pragma once
#include "base/pass.h"

struct Run;

void pass4_prepare(Run& run);
int pass4_record(PassRecord& rec, bool& again);
void pass5_prepare(Run& run);
int pass5_record(PassRecord& rec, bool& again);
int pass5_finish();  // after the last record; returns the records written
void pass6_prepare(Run& run);
int pass6_record(PassRecord& rec, bool& again);
int pass6_finish();
void pass7_prepare(Run& run);
int pass7_record(PassRecord& rec, bool& again);
void pass8_prepare(Run& run);
int pass8_record(PassRecord& rec, bool& again);

// The steps behind the pass entry points. Each takes the current record as
// its four lines (header, KindLine, ClassLine, TextLine).

// Pass 4: writes the KindLine and the ClassLine of a TextLine (each at least
// kLineBufferSize bytes). On an error it reports a message and returns false.
bool tokenize_statement(const char* text, char* kind, char* cls);

// Pass 5: block normalisation. Action codes of normalize_blocks.
enum BlockAction {
    kActWriteCurrent = 0,  // 1..3: write slots n; 11..13: write slots n, then again
    kActAgain = 10,
    kActHold = -1,
    kActEnd = -2,
    kActDrop = -3,
    kActFatal = -4,
    kActEndAfter = -10,  // -(10 + n): write slots n and end
    kActSlot1End = -21,
};
enum BlockState { kNormal, kAwaitOpenBrace, kAfterClose, kAfterCloseElse, kAfterCloseWhile };
extern BlockState g_block_state;
// The skeleton letters of a ClassLine (out: at least kLineBufferSize bytes).
void block_skeleton(const char* cls, char* out);
// rec is null when the input is exhausted.
int normalize_blocks(const char* const* rec);
// Carries out an action code: writes, holds; sets again for the codes that
// run the step once more. Returns the records written; sets ended for the
// ending codes.
int carry_out_block_action(int code, const char* const* rec, bool& again, bool& ended);

// Pass 6: returns 0 (the current record unchanged) or the slots filled.
void reset_block_table();
int label_blocks(const char* const* rec);

// Pass 7.
// Counts '&' and '|' at parenthesis depth 1 of a ClassLine.
void count_logical(const char* cls, int& ands, int& ors);
// Splits a letter line at the operator letter into its two sides.
void split_condition(const char* line, char op, char* left, char* right);
// Splits a TextLine at the operator token; false when a side does not fit.
bool split_condition_tokens(const char* text, const char* op, char* left, char* right);
void right_side_check(const char* kind);
int split_compound(const char* const* rec);

// Pass 8: returns 0 (unchanged) or 2 (slots 0 and 1).
int split_inner_group(const char* const* rec);

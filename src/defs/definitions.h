// The four name definitions of pass 2 (#DEF, #CHAR, #INT, #BITDEF) and the
// automatic RAM allocation behind them.
#pragma once
#include "defs/tokens.h"

// Each adds one symbol or reports a message; a line that fails defines
// nothing and allocates nothing. The automatic allocation takes the next
// free address of the run's settings.
struct Settings;
void define_def(const TokenList& t, Settings& settings);
void define_char(const TokenList& t, Settings& settings);
void define_int(const TokenList& t, Settings& settings);
void define_bitdef(const TokenList& t, Settings& settings);

// Whether the first character of a name may begin one.
bool is_name_start(const char* name);

// 0 for no selector, else the selector of the word ("low"/"lo", "high"/"hi").
enum Selector { kSelectNone = 0, kSelectLow = 1, kSelectHigh = 2 };
Selector selector_of(const char* word);

// A setting as held in the run state: larger values stay at the top of the
// range (so a saturated decimal number is still refused by the range checks).
int setting_value(long long v);

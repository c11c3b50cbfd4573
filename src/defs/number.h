// Numeric literals of the source language.
//
// A bare number is hexadecimal (10 is sixteen), a decimal number begins with
// a point (.10 is ten), and eight to sixteen zeros and ones are binary, bare,
// behind "0b" or before "b". Hexadecimal also takes "0x" in front or "h"
// behind; hexadecimal and binary values have at most 16 bits.
#pragma once
#include <cstdint>

// Reads one token. On success returns true with the value. Otherwise returns
// false with value 0, the reason reported for the record.
// A decimal number beyond 32 bits gives 0xFFFFFFFF, so that the callers'
// range checks refuse it.
bool parse_number(const char* token, uint32_t& value);

// The same for a caller that only tests whether a token is a number, or
// reports a message of its own: nothing is reported.
bool is_number(const char* token, uint32_t& value);

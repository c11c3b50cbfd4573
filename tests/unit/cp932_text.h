// The tests' expected messages: written in UTF-8 as the catalogue writes
// them, compared with what a run printed in code page 932.
#pragma once
#include <cstring>
#include <string>

#include "base/output.h"

// The UTF-8 text in code page 932, converted as the output converts it.
// Code page 932 never takes more bytes than UTF-8 for a character, so the
// text's own length is room enough.
inline std::string cp932(const char* utf8) {
    std::string out(strlen(utf8) + 1, '\0');
    out.resize(utf8_to_cp932(utf8, out.data(), out.size()));
    return out;
}

// A fixed message chosen at run time (no arguments): converted like the
// format of set_error and left as the record's message.
#pragma once
#include "base/diag.h"
#include "base/output.h"

inline void set_error_text(int level, const char* utf8) {
    utf8_to_cp932(utf8, g_message, kMessageSize);
    g_error_state = level;
}

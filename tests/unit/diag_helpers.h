// What the current record has reported, read by the tests: the text of its
// last error and of its last warning (code page 932; empty when none).
#pragma once
#include <string>

#include "base/diag.h"

inline std::string record_error() {
    const char* text = record_error_text();
    return text ? text : "";
}

inline std::string record_warning() {
    for (int k = record_diagnostic_count() - 1; k >= 0; k--)
        if (record_diagnostic(k).level == kWarning) return record_diagnostic(k).text;
    return "";
}

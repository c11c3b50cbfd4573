/*
 * Writes and recognizes block labels, and maps a label suffix to the suffixes a jump falls back
 * to, using a table matched on the suffix's first two characters.
 */
#include "forms/label.h"

#include <cstring>

#include "base/digits.h"

namespace {

struct FallbackRow {
    const char* suffix;
    const char* fallbacks[3];  // ends with nullptr
};

const FallbackRow kFallbacks[] = {
    {kSuffixIfFalse, {kSuffixElse, kSuffixEnd, nullptr}},
    {kSuffixWhileFalse, {kSuffixEnd, nullptr}},
    {kSuffixDoAgain, {kSuffixLoop, nullptr}},
};

const char* const kNoFallback[] = {nullptr};

}  // namespace

char* put_block_label(char* p, int block, const char* suffix) {
    *p++ = '_';
    // Pads the number to three digits: block 7 gives "_007_", block 42 gives "_042_".
    if (block >= 0 && block < 100) *p++ = '0';
    if (block >= 0 && block < 10) *p++ = '0';
    p = put_decimal(p, block);
    *p++ = '_';
    return put_string(p, suffix);
}

bool is_block_label(const char* name, size_t n) {
    // Checks only the length and the two underscores, not the digits.
    return n == kBlockLabelLength && name[0] == '_' && name[kSuffixAt - 1] == '_';
}

const char* const* fallback_suffixes(const char* suffix) {
    for (const FallbackRow& row : kFallbacks)
        if (strncmp(suffix, row.suffix, 2) == 0) return row.fallbacks;
    // Any other suffix gets the empty list.
    return kNoFallback;
}

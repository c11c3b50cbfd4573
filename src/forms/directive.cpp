/*
 * Finds the directive that a stream line's first word names by looking it up in a small table.
 */
#include "forms/directive.h"

#include "base/text.h"

namespace {

struct DirectiveRow {
    const char* word;
    StreamDirective directive;
};

const DirectiveRow kDirectiveRows[] = {
    {"#lbl", StreamDirective::kLabel},  {"#org", StreamDirective::kOrigin},  {"#dat", StreamDirective::kData},
    {"#cnf", StreamDirective::kConfig}, {"#print", StreamDirective::kPrint},
};

}  // namespace

StreamDirective stream_directive(const char* word, size_t n) {
    // Compares only the n bytes at word against each row's word, ignoring case; anything else is
    // kUnknown.
    for (const DirectiveRow& row : kDirectiveRows)
        if (same_word_n(word, n, row.word)) return row.directive;
    return StreamDirective::kUnknown;
}

#include "forms/record_kind.h"

namespace {

struct KindRow {
    const char* opening;  // the first letters of the ClassLine
    bool whole;           // nothing but the line feed follows them
    RecordKind kind;
    bool condition;
    bool opens;
};

// The first row whose opening the ClassLine begins with (and, for a whole
// row, ends with) gives the kind.
constexpr KindRow kKinds[] = {
    {"I", false, RecordKind::kIf, true, true},         // if ( ... ) {
    {"W", false, RecordKind::kWhile, true, true},      // while ( ... ) {
    {"V", false, RecordKind::kDo, false, true},        // do {
    {"}W", false, RecordKind::kDoEnd, true, false},    // } while ( ... )
    {"}E{", true, RecordKind::kElse, false, false},    // } else {
    {"}", true, RecordKind::kBlockEnd, false, false},  // }
    {"K", true, RecordKind::kBreak, false, false},     // break
    {"C", true, RecordKind::kContinue, false, false},  // continue
};

// The first letters of the openings: every other record is kOther at once.
struct FirstLetters {
    bool opens[256] = {};
    constexpr FirstLetters() {
        for (const KindRow& row : kKinds) opens[static_cast<unsigned char>(row.opening[0])] = true;
    }
};
constexpr FirstLetters kFirstLetters;

// The rest of the ClassLine after the opening, or nullptr.
const char* after_opening(const char* line, const char* opening) {
    for (; *opening; opening++, line++)
        if (*line != *opening) return nullptr;
    return line;
}

const KindRow* find_kind(RecordKind kind) {
    for (const KindRow& row : kKinds)
        if (row.kind == kind) return &row;
    return nullptr;
}

}  // namespace

RecordKind record_kind(const char* class_line) {
    if (!kFirstLetters.opens[static_cast<unsigned char>(class_line[0])]) return RecordKind::kOther;
    for (const KindRow& row : kKinds) {
        const char* rest = after_opening(class_line, row.opening);
        if (rest && (!row.whole || *rest == 0 || (rest[0] == '\n' && rest[1] == 0))) return row.kind;
    }
    return RecordKind::kOther;
}

bool is_condition(RecordKind kind) {
    const KindRow* row = find_kind(kind);
    return row && row->condition;
}

bool opens_block(RecordKind kind) {
    const KindRow* row = find_kind(kind);
    return row && row->opens;
}

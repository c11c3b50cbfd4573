// The kinds of statement record that passes 6 to 9 treat apart from the
// others, each told by the opening of its ClassLine (forms/letters.h): the
// records that open or close a block, the conditions among them, and the
// jumps of break and continue. Passes 6 to 9 ask this one table, so that a
// new block form is one new row.
#pragma once

enum class RecordKind {
    kOther,
    kIf,        // I( ... ){      a condition, opens a block
    kWhile,     // W( ... ){      a condition, opens a block
    kDo,        // V{             opens a block
    kDoEnd,     // }W( ... )      a condition, closes a do block
    kElse,      // }E{            closes a block and opens its else part
    kBlockEnd,  // }              closes a block
    kBreak,     // K
    kContinue,  // C
};

// The kind of the record with this ClassLine (its line feed, or its end
// where pass 9 has trimmed it, ends the line).
RecordKind record_kind(const char* class_line);

// If, while and do-loop end records: they hold a condition in parentheses.
bool is_condition(RecordKind kind);
// If, while and do records: they open a numbered block.
bool opens_block(RecordKind kind);

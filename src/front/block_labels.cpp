// Pass 6: numbers every if, while and do block, checks that the braces
// pair up, and writes the label and jump records the block structure needs.
// break and continue become jumps to the labels of the enclosing loop.
#include <cstdio>
#include <cstring>

#include "base/diag.h"
#include "base/line_marks.h"
#include "base/text.h"
#include "forms/header.h"
#include "forms/label.h"
#include "forms/letters.h"
#include "forms/record.h"
#include "forms/record_kind.h"
#include "front/front.h"
#include "front/records.h"

namespace {

constexpr int kMaxBlocks = 255;

struct BlockEntry {
    char open;         // kKindIf, kKindDo or kKindWhile; 0 once the block is closed
    int level;         // 1 for an outermost block
    SourcePos opened;  // the line of the if, while or do
};

BlockEntry g_block_table[kMaxBlocks];
int g_block_count;
int g_block_depth;

// The jump this record makes belongs to the statement that opened block i.
void jump_of_block(const char* const* rec, int i) {
    SourcePos pos;
    read_record_header(rec[kHeader], pos);
    move_jump_findings(pos, g_block_table[i].opened);
}

// Slot i holds the current record with the block number in front of its KindLine.
void slot_prefixed(int i, const char* const* rec, int block) {
    char kind[kLineBufferSize];
    char* letters = put_block_number(kind, block);
    copy_text(letters, sizeof kind - static_cast<size_t>(letters - kind), rec[kKindLine]);
    slot_set(i, rec, kind, rec[kClassLine], rec[kTextLine]);
}

int open_block(const char* const* rec, char letter) {
    if (g_block_count == kMaxBlocks) {
        report(Msg::kTooManyBlocks);
        return 0;
    }
    if (g_block_depth == kMaxBlocks) {
        report(Msg::kBlocksTooDeep);
        return 0;
    }
    int n = g_block_count++;
    SourcePos opened;
    read_record_header(rec[kHeader], opened);
    g_block_table[n] = BlockEntry{letter, ++g_block_depth, opened};
    if (letter == kKindIf) {
        slot_prefixed(0, rec, n);
        slot_label(1, rec, "@", n, kSuffixIfBody);
        return 2;
    }
    slot_label(0, rec, "@", n, kSuffixLoop);
    slot_prefixed(1, rec, n);
    if (letter == kKindDo) return 2;
    slot_label(2, rec, "@", n, kSuffixWhileBody);
    return 3;
}

// The open block at the current depth: the highest number at that level.
int find_current_block() {
    for (int i = g_block_count - 1; i >= 0; i--)
        if (g_block_table[i].level == g_block_depth) return i;
    return -1;
}

int close_block(const char* const* rec, bool do_end) {
    if (g_block_count == 0) {
        report(Msg::kCloseWithoutOpen3);
        return 0;
    }
    int i = find_current_block();
    if (i < 0) {
        report(Msg::kCloseWithoutOpen2);
        return 0;
    }
    char open = g_block_table[i].open;
    g_block_depth--;
    g_block_table[i].open = 0;
    int n = 0;
    if (open == kKindWhile) {
        slot_jump(n++, rec, i, kSuffixLoop);
        jump_of_block(rec, i);
    }
    if (do_end)
        slot_prefixed(n++, rec, i);
    else
        slot_from_record(n++, rec);
    slot_label(n++, rec, "@", i, kSuffixEnd);
    return n;
}

int else_part(const char* const* rec) {
    int i = find_current_block();
    if (i < 0) {
        report(Msg::kElseWithoutOpen);
        return 0;
    }
    slot_jump(0, rec, i, kSuffixEnd);
    jump_of_block(rec, i);
    slot_from_record(1, rec);
    slot_label(2, rec, "@", i, kSuffixElse);
    return 3;
}

// break and continue: a jump to the innermost open loop.
int loop_jump(const char* const* rec, bool is_break) {
    for (int i = g_block_count - 1; i >= 0; i--) {
        const BlockEntry& b = g_block_table[i];
        if (b.level <= g_block_depth && (b.open == kKindDo || b.open == kKindWhile)) {
            slot_jump(0, rec, i, is_break ? kSuffixEnd : kSuffixLoop);
            return 1;
        }
    }
    if (is_break)
        report(Msg::kBreakOutsideLoop);
    else
        report(Msg::kContinueOutsideLoop);
    return 0;
}

}  // namespace

void reset_block_table() { g_block_count = g_block_depth = 0; }

int label_blocks(const char* const* rec) {
    const char* cls = rec[kClassLine];
    RecordKind kind = record_kind(cls);
    if (opens_block(kind)) return open_block(rec, cls[0]);
    switch (kind) {
    case RecordKind::kDoEnd: return close_block(rec, true);
    case RecordKind::kElse: return else_part(rec);
    case RecordKind::kBlockEnd: return close_block(rec, false);
    case RecordKind::kBreak: return loop_jump(rec, true);
    case RecordKind::kContinue: return loop_jump(rec, false);
    default: return 0;
    }
}

void pass6_prepare(Run&) {
    clear_slots();
    reset_block_table();
}

int pass6_record(PassRecord& rec, bool&) { return write_slots_or_current(label_blocks(rec.line), rec.line); }

int pass6_finish() {
    if (g_block_depth != 0) report(Msg::kBraceCount);
    return 0;
}

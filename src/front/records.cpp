/*
 * Holds the four output slots that passes 5 to 8 fill in place of the current record, kept in a
 * shared work buffer. A pass fills slots with slot_set, slot_label, slot_jump or slot_from_record,
 * each taking the header from the current record. It then writes slots 0 to n-1 in order, or the
 * current record when it built nothing. Each pass's prepare step calls clear_slots first, so slots
 * left over from an earlier pass are never read as its own.
 */
#include "front/records.h"

#include <cstring>

#include "base/arena.h"
#include "base/digits.h"
#include "base/pass.h"
#include "base/text.h"
#include "forms/label.h"

// The slots live in the work buffer from base/arena.h rather than in static storage; every pass
// from 5 to 8 reads and writes this same array.
SlotRecord (&g_slot)[kSlotCount] = work_buffer<SlotRecord[kSlotCount]>();

namespace {

void copy_line(char* out, const char* in) { copy_text(out, kLineBufferSize, in); }

// The TextLine "word block-label" of a label or jump record.
void block_label_line(char* text, const char* word, int block, const char* suffix) {
    char tokens[32];
    *put_block_label(put_string(put_string(tokens, word), "\t"), block, suffix) = 0;
    make_text_line(text, 2, tokens);
}

}  // namespace

void clear_slots() {
    // A zero first byte makes each line an empty string, which is enough to clear a slot without
    // wiping the whole buffer.
    for (SlotRecord& s : g_slot)
        for (char* line : s.line) line[0] = 0;
}

void slot_from_record(int i, CurrentRecord rec) {
    for (int k = 0; k < kRecordLines; k++) copy_line(g_slot[i].line[k], rec[k]);
}

void slot_set(int i, CurrentRecord rec, const char* kind, const char* cls, const char* text) {
    SlotRecord& s = g_slot[i];
    copy_line(s.line[kHeader], rec[kHeader]);
    copy_line(s.line[kKindLine], kind);
    copy_line(s.line[kClassLine], cls);
    copy_line(s.line[kTextLine], text);
}

void slot_label(int i, CurrentRecord rec, const char* letters, int block, const char* suffix) {
    char kind[8], text[kLineBufferSize];
    // Copies at most sizeof kind - 1 letters so there is room for the line feed that strcat adds.
    // The kind and class lines both get these letters.
    copy_text(kind, sizeof kind - 1, letters);
    strcat(kind, "\n");
    block_label_line(text, "#lbl", block, suffix);
    slot_set(i, rec, kind, kind, text);
}

void slot_jump(int i, CurrentRecord rec, int block, const char* suffix) {
    char text[kLineBufferSize];
    block_label_line(text, "goto", block, suffix);
    slot_set(i, rec, "Of\n", "Of\n", text);
}

void write_current(CurrentRecord rec) {
    // The passes of the front end never change the lines of the record they
    // are given (they see them const), so the record read can be copied whole.
    if (write_record_unchanged(rec, kRecordLines)) return;
    // Used only when write_record_unchanged reports that the record could not be copied whole; the
    // lines are then written one at a time.
    for (int k = 0; k < kRecordLines; k++) write_line(rec[k]);
}

void write_slot(int i) {
    for (int k = 0; k < kRecordLines; k++) write_line(g_slot[i].line[k]);
}

void write_slots(int n) {
    for (int i = 0; i < n; i++) write_slot(i);
}

int write_slots_or_current(int n, CurrentRecord rec) {
    // A count of 0 means the pass built no slots, so the record goes out as it was read.
    if (n == 0) {
        write_current(rec);
        return 1;
    }
    write_slots(n);
    return n;
}

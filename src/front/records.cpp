#include "front/records.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "driver/pass.h"

SlotRecord g_slot[kSlotCount];

namespace {

void copy_line(char* out, const char* in) { snprintf(out, kLineBufferSize, "%s", in); }

}  // namespace

void clear_slots() {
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
    char kind[8], text[32];
    snprintf(kind, sizeof kind, "%s\n", letters);
    snprintf(text, sizeof text, " 2\t#lbl\t_%03d_%s\n", block, suffix);
    slot_set(i, rec, kind, kind, text);
}

void slot_jump(int i, CurrentRecord rec, int block, const char* suffix) {
    char text[32];
    snprintf(text, sizeof text, " 2\tgoto\t_%03d_%s\n", block, suffix);
    slot_set(i, rec, "Of\n", "Of\n", text);
}

void write_current(CurrentRecord rec) {
    for (int k = 0; k < kRecordLines; k++) write_line(rec[k]);
}

void write_slot(int i) {
    for (int k = 0; k < kRecordLines; k++) write_line(g_slot[i].line[k]);
}

void write_slots(int n) {
    for (int i = 0; i < n; i++) write_slot(i);
}

int write_slots_or_current(int n, CurrentRecord rec) {
    if (n == 0) {
        write_current(rec);
        return 1;
    }
    write_slots(n);
    return n;
}

int text_count(const char* text) { return atoi(text); }

bool make_text_line(char* out, int count, const char* tokens) {
    int n = snprintf(out, kLineBufferSize, "%2d%s%s\n", count, count > 0 ? "\t" : "", tokens);
    return count <= 99 && n >= 0 && static_cast<size_t>(n) < kLineBufferSize;
}

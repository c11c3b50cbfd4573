// The output slots in which passes 5 to 8 build the statement records
// (forms/record.h) they write instead of the current one.
#pragma once
#include <cstddef>

#include "base/arena.h"
#include "forms/record.h"

// One held or generated record. Every line ends with a line feed.
struct SlotRecord {
    char line[kRecordLines][kLineBufferSize];
};

constexpr int kSlotCount = 4;
extern SlotRecord (&g_slot)[kSlotCount];

// The lines of the record being handled (the driver's record buffers).
using CurrentRecord = const char* const*;

// Empties every slot (start of passes 5 to 8).
void clear_slots();

// Copies the four lines of rec into slot i.
void slot_from_record(int i, CurrentRecord rec);

// Fills slot i with the current header and the three given lines.
void slot_set(int i, CurrentRecord rec, const char* kind, const char* cls, const char* text);

// Slot i becomes a label record "#lbl _NNN_sx" ("@" or "@f" letters) or a
// jump record "goto _NNN_sx" with the current header (forms/label.h).
void slot_label(int i, CurrentRecord rec, const char* letters, int block, const char* suffix);
void slot_jump(int i, CurrentRecord rec, int block, const char* suffix);

// Writes the lines of the current record, or of slots 0 to n-1, to the stream.
void write_current(CurrentRecord rec);
void write_slots(int n);
void write_slot(int i);
// Writes slots 0 to n-1, or the current record unchanged when n is 0;
// returns the records written.
int write_slots_or_current(int n, CurrentRecord rec);

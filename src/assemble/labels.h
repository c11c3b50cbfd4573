// The label table of pass 11: every "#lbl" line's name and word address,
// packed in definition order in the label region of the work arena.
#pragma once

enum LabelKind { kLabelNomal = 255, kLabelSystem = 254, kLabelLocal = 253 };

constexpr int kMaxLabels = 2047;              // slot k+1 marks where record k ends
constexpr unsigned kLabelAreaLimit = 0x7F00;  // no record starts at or beyond this

void label_table_reset();

// The kind a "#lbl" name gets from its form: one digit is local, seven
// characters with '_' first and fifth are system, anything else nomal.
LabelKind label_kind_of(const char* name);
// True for the system-label form "_nnn_xx" (forms/label.h).
bool is_system_label_name(const char* name);

// Appends a record. On failure sets the fatal error with the table's message
// and returns false.
bool add_label(LabelKind kind, int address, const char* name);

// The first record of that name, whatever its kind.
bool find_label(const char* name, int& kind, int& address);

// Local labels of one digit: forward finds the first defined at an address
// above `address`, backward the last defined at or below it.
bool find_local_label(char digit, int address, bool forward, int& found);

// The records, numbered 0 to label_count() - 1 in definition order.
struct LabelRecord {
    int kind;  // LabelKind
    int address;
    const char* name;  // inside the arena
};
int label_count();
LabelRecord label_at(int k);
int label_bytes();
void dump_labels();

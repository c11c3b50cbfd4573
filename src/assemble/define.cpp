// First reading of pass 11: every line gets its word address, every "#lbl"
// line defines its label there, "#org" moves the address pointer.
#include <cstring>

#include "assemble/assemble.h"
#include "assemble/labels.h"
#include "base/run.h"
#include "base/text.h"
#include "forms/instruction.h"
#include "forms/operand.h"

int g_address_pointer;
int g_last_address;

namespace {

// "#lbl name": local names may repeat, others must be new.
// Returns false when the table is full (a fatal error).
bool define_one_label(const char* name) {
    LabelKind kind = label_kind_of(name);
    int k, a;
    if (kind != kLabelLocal && find_label(name, k, a)) {
        if (kind == kLabelSystem)
            report(Msg::kDuplicateSystemLabel, name);
        else
            report(Msg::kDuplicateLabel, name);
        return true;
    }
    return add_label(kind, g_address_pointer, name);
}

// "#org %adr": the new address must be known, within the program memory and
// not behind the address pointer; any fault ends the run.
bool set_origin(const char* operand) {
    if (operand[0] != kRegisterPrefix) {
        report(Msg::kOrgUndefined);
        return false;
    }
    int value = leading_value(operand);
    if (value > g_assembling->settings.maxromsize) {
        report(Msg::kOrgBeyond, g_assembling->settings.maxromsize);
        return false;
    }
    if (value < g_address_pointer) {
        report(Msg::kOrgBehind);
        return false;
    }
    g_address_pointer = value;
    return true;
}

}  // namespace

bool define_labels(const char* const* lines, int count) {
    for (int i = 0; i < count; i++) {
        const char* line = lines[i];
        // A line too long for its slot is refused by the second reading; it
        // takes no word and defines nothing here.
        if (!fits_slot(line)) continue;
        // Only directives ("#...") need their words: a marker line ("-...")
        // takes no word, every other line (an empty one, and a pseudo-
        // instruction's "pagesel name" too) takes one.
        const char* first = line;
        while (*first == ' ' || *first == '\t') first++;
        if (*first == kMarker) continue;
        if (*first != '#') {
            g_address_pointer++;
            continue;
        }
        LineWords w;
        split_words(line, w);
        if (same_word(w.word[0], "#lbl")) {
            if (!define_one_label(w.word[1])) return false;
        } else if (same_word(w.word[0], "#org")) {
            if (!set_origin(w.word[1])) return false;
        }
    }
    return true;
}

void pass11_prepare(Run& run) {
    g_assembling = &run;
    clear_images(run.images);
    label_table_reset();
    g_address_pointer = 0;
    g_last_address = -1;
}

int pass11_label_record(PassRecord& rec) {
    define_labels(rec.line + 1, rec.nlines - 1);
    return 0;
}

void pass11_encode_prepare() {
    g_last_address = g_address_pointer - 1;
    g_address_pointer = 0;
}

int assembler_address_pointer() { return g_address_pointer; }

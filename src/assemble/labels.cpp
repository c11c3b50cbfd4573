#include "assemble/labels.h"

#include <cstdint>
#include <cstring>

#include "base/arena.h"
#include "base/diag.h"
#include "base/output.h"
#include "base/text.h"
#include "forms/label.h"

namespace {

// A record: kind byte, address (16 bits, low byte first), the name and its
// zero, one free byte.
constexpr uint32_t kRecordOverhead = 5;

int g_labels;  // records in the table

// Name index over the records, so that a lookup does not walk the whole
// table: a hash bucket holds the first record of each name that falls in
// it (later records of the same name are never the answer of find_label),
// and each local digit has its records chained in definition order.
constexpr int kBuckets = 4096;
constexpr int16_t kNone = -1;
auto& g_bucket = work_buffer<int16_t[kBuckets]>();
auto& g_bucket_next = work_buffer<int16_t[kMaxLabels]>();
int16_t g_local_first[10], g_local_last[10];
int16_t g_local_next[kMaxLabels];

unsigned name_hash(const char* name) { return hash_name(name) % kBuckets; }

unsigned char* records() { return g_arena + kLabelRecordsAt; }

uint32_t slot(int k) {
    uint32_t v;
    memcpy(&v, g_arena + kLabelSlotsAt + 4 * k, 4);
    return v;
}

void set_slot(int k, uint32_t v) { memcpy(g_arena + kLabelSlotsAt + 4 * k, &v, 4); }

int record_kind(int k) { return records()[slot(k)]; }
int record_address(int k) {
    const unsigned char* r = records() + slot(k);
    return r[1] | r[2] << 8;
}
const char* record_name(int k) { return reinterpret_cast<const char*>(records() + slot(k) + 3); }

}  // namespace

void label_table_reset() {
    g_labels = 0;
    set_slot(0, 0);
    for (int16_t& b : g_bucket) b = kNone;
    for (int d = 0; d < 10; d++) g_local_first[d] = g_local_last[d] = kNone;
}

namespace {

// The first record named `name`, or kNone.
int first_record_named(const char* name) {
    for (int k = g_bucket[name_hash(name)]; k != kNone; k = g_bucket_next[k])
        if (strcmp(record_name(k), name) == 0) return k;
    return kNone;
}

// Enters record k into the index.
void index_record(int k, LabelKind kind, const char* name) {
    if (first_record_named(name) == kNone) {
        unsigned h = name_hash(name);
        g_bucket_next[k] = g_bucket[h];
        g_bucket[h] = static_cast<int16_t>(k);
    }
    if (kind == kLabelLocal && name[0] >= '0' && name[0] <= '9' && name[1] == 0) {
        int d = name[0] - '0';
        g_local_next[k] = kNone;
        if (g_local_last[d] == kNone)
            g_local_first[d] = static_cast<int16_t>(k);
        else
            g_local_next[g_local_last[d]] = static_cast<int16_t>(k);
        g_local_last[d] = static_cast<int16_t>(k);
    }
}

}  // namespace

bool is_system_label_name(const char* name) { return is_block_label(name, strlen(name)); }

LabelKind label_kind_of(const char* name) {
    if (name[0] >= '0' && name[0] <= '9' && name[1] == 0) return kLabelLocal;
    if (is_system_label_name(name)) return kLabelSystem;
    return kLabelNomal;
}

bool add_label(LabelKind kind, int address, const char* name) {
    if (g_labels >= kMaxLabels) {
        report(Msg::kLabelSlotsFull);
        return false;
    }
    uint32_t at = slot(g_labels);
    size_t n = strlen(name);
    // The last record added must start below the limit; the new one must
    // also end inside the area, whatever the length of its name.
    bool last_beyond = g_labels > 0 && slot(g_labels - 1) >= kLabelAreaLimit;
    if (last_beyond || at + n + kRecordOverhead > kLabelRecordsSize) {
        report(Msg::kLabelBufferFull);
        return false;
    }
    unsigned char* r = records() + at;
    r[0] = static_cast<unsigned char>(kind);
    r[1] = address & 0xFF;
    r[2] = (address >> 8) & 0xFF;
    memcpy(r + 3, name, n + 1);
    r[3 + n + 1] = 0;
    index_record(g_labels, kind, name);
    g_labels++;
    set_slot(g_labels, at + static_cast<uint32_t>(n) + kRecordOverhead);
    return true;
}

bool find_label(const char* name, int& kind, int& address) {
    int k = first_record_named(name);
    if (k == kNone) return false;
    kind = record_kind(k);
    address = record_address(k);
    return true;
}

bool find_local_label(char digit, int address, bool forward, int& found) {
    if (digit < '0' || digit > '9') return false;
    bool have = false;
    for (int k = g_local_first[digit - '0']; k != kNone; k = g_local_next[k]) {
        int a = record_address(k);
        if (forward && a > address) {
            found = a;
            return true;
        }
        if (!forward) {
            if (a > address) break;
            found = a;
            have = true;
        }
    }
    return have;
}

int label_count() { return g_labels; }
int label_bytes() { return static_cast<int>(slot(g_labels)); }

LabelRecord label_at(int k) { return LabelRecord{record_kind(k), record_address(k), record_name(k)}; }

void dump_labels() {
    out_text("No.  Type      Data   Name\n");
    for (int k = 0; k < g_labels; k++) {
        int kind = record_kind(k);
        const char* type = kind == kLabelNomal    ? "nomal     "
                           : kind == kLabelSystem ? "system    "
                           : kind == kLabelLocal  ? "local     "
                                                  : "notdef    ";
        out_printf("%4d %s0x%04X %s\n", k + 1, type, record_address(k), record_name(k));
    }
}

#include "defs/symbols.h"

#include <cstring>

#include "base/arena.h"
#include "base/diag.h"
#include "base/output.h"
#include "base/text.h"
#include "defs/reserved.h"

namespace {

int g_symbol_count;

// The names indexed by a hash, so that a look-up compares only the few
// names of its chain instead of walking the whole table (a device file
// defines hundreds of names). A bucket holds a record number + 1, 0 when
// empty; it keeps the first record of a name, which is the one the table's
// order makes the match. The table holds at most 2047 records: with 4096
// buckets the probes stay short and always end at an empty one.
constexpr uint32_t kBuckets = 4096;
static_assert(kBuckets > 2 * kMaxSymbols);
auto& g_bucket = work_buffer<int16_t[kBuckets]>();

uint32_t slot(int k) {
    uint32_t v;
    memcpy(&v, g_arena + kSymbolSlotsAt + 4 * static_cast<uint32_t>(k), 4);
    return v;
}

void set_slot(int k, uint32_t offset) { memcpy(g_arena + kSymbolSlotsAt + 4 * static_cast<uint32_t>(k), &offset, 4); }

// The flags byte behind a record's name.
constexpr unsigned char kBanklessFlag = 1;

SymbolRecord record_at(int k) {
    const unsigned char* p = g_arena + slot(k);
    SymbolRecord r;
    r.kind = p[0];
    r.value = static_cast<uint32_t>(p[1] | (p[2] << 8));
    r.name = reinterpret_cast<const char*>(p + 3);
    r.bankless = false;  // read where a name is looked up
    return r;
}

// The bucket of a name of n bytes: where its record is indexed, or the
// empty bucket where it would go.
int16_t& bucket_of(const char* name, size_t n) {
    uint32_t k = hash_name(name, n) & (kBuckets - 1);
    while (g_bucket[k] && strcmp(record_at(g_bucket[k] - 1).name, name) != 0) k = (k + 1) & (kBuckets - 1);
    return g_bucket[k];
}

}  // namespace

void clear_symbols() {
    g_symbol_count = 0;
    set_slot(0, kSymbolRecordsAt);
    memset(g_bucket, 0, sizeof g_bucket);
}

SymbolRecord symbol_at(int k) { return record_at(k); }

int find_symbol(const char* name, SymbolRecord& found) {
    if (is_reserved(name)) return kSymbolReserved;
    return find_unreserved_symbol(name, found);
}

int find_unreserved_symbol(const char* name, SymbolRecord& found) {
    size_t n = strlen(name);
    int16_t k = bucket_of(name, n);
    if (!k) return kSymbolNone;
    found = record_at(k - 1);
    // The record's name is the one looked for: its flags byte follows its zero.
    found.bankless = found.name[n + 1] & kBanklessFlag;
    return kSymbolFound;
}

bool add_symbol(int kind, uint32_t value, const char* name, bool bankless) {
    if (g_symbol_count >= kMaxSymbols) {
        report(Msg::kSymbolSlotsFull);
        return false;
    }
    uint32_t at = slot(g_symbol_count);
    uint32_t used = at - kSymbolRecordsAt;
    size_t len = strlen(name);
    // The second test keeps a record inside the area whatever its length.
    if (used >= kSymbolAreaFull || used + len + 5 > kSymbolRecordsSize) {
        report(Msg::kSymbolBufferFull);
        return false;
    }
    unsigned char* p = g_arena + at;
    p[0] = static_cast<unsigned char>(kind);
    p[1] = static_cast<unsigned char>(value & 0xFF);
    p[2] = static_cast<unsigned char>((value >> 8) & 0xFF);
    memcpy(p + 3, name, len + 1);
    p[len + 4] = bankless ? kBanklessFlag : 0;
    int16_t& b = bucket_of(name, len);
    if (!b) b = static_cast<int16_t>(g_symbol_count + 1);
    g_symbol_count++;
    set_slot(g_symbol_count, at + static_cast<uint32_t>(len) + 5);
    return true;
}

void duplicate_message(const SymbolRecord& found, const char* name) {
    switch (found.kind) {
    case kSymbolDef: report(Msg::kDefinedByDef, name); break;
    case kSymbolChar: report(Msg::kDefinedByChar, name); break;
    case kSymbolInt: report(Msg::kDefinedByInt, name); break;
    default: report(Msg::kDefinedByBitdef, name); break;
    }
}

void dump_symbols() {
    out_printf("No.  Type      Data   Name\n");
    for (int k = 0; k < g_symbol_count; k++) {
        SymbolRecord r = record_at(k);
        out_printf("%4d ", k + 1);
        switch (r.kind) {
        case kSymbolDef: out_printf("def       "); break;
        case kSymbolChar: out_printf("char      "); break;
        case kSymbolInt: out_printf("int       "); break;
        default: out_printf("bitdef(%d) ", r.kind); break;
        }
        out_printf("0x%04X %s\n", r.value, r.name);
    }
}

int symbol_count() { return g_symbol_count; }

int symbol_bytes() { return static_cast<int>(slot(g_symbol_count) - kSymbolRecordsAt); }

#include "defs/symbols.h"

#include <cstring>

#include "base/arena.h"
#include "base/diag.h"
#include "base/output.h"
#include "defs/reserved.h"

namespace {

int g_symbol_count;

uint32_t slot(int k) {
    uint32_t v;
    memcpy(&v, g_arena + kSymbolSlotsAt + 4 * static_cast<uint32_t>(k), 4);
    return v;
}

void set_slot(int k, uint32_t offset) { memcpy(g_arena + kSymbolSlotsAt + 4 * static_cast<uint32_t>(k), &offset, 4); }

SymbolRecord record_at(int k) {
    const unsigned char* p = g_arena + slot(k);
    SymbolRecord r;
    r.kind = p[0];
    r.value = static_cast<uint32_t>(p[1] | (p[2] << 8));
    r.name = reinterpret_cast<const char*>(p + 3);
    return r;
}

}  // namespace

void clear_symbols() {
    g_symbol_count = 0;
    set_slot(0, kSymbolRecordsAt);
}

int find_symbol(const char* name, SymbolRecord& found) {
    if (is_reserved(name)) return kSymbolReserved;
    return find_unreserved_symbol(name, found);
}

int find_unreserved_symbol(const char* name, SymbolRecord& found) {
    for (int k = 0; k < g_symbol_count; k++) {
        SymbolRecord r = record_at(k);
        if (r.name[0] == name[0] && strcmp(r.name, name) == 0) {
            found = r;
            return kSymbolFound;
        }
    }
    return kSymbolNone;
}

bool add_symbol(int kind, uint32_t value, const char* name) {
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
    p[len + 4] = 0;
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

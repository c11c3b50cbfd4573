// The symbol table: every name the source defines with #DEF, #CHAR, #INT,
// #BITDEF or the name form of #DAT.
//
// Records lie back to back in the arena's symbol record area, in the order of
// definition; slot k of the slot table holds the arena offset of record k and
// the slot after the last record the offset where the next one goes. A record
// is the kind byte, the 16-bit value (little-endian), the name and its zero,
// and one flags byte (kBanklessFlag): the name's length plus 5 bytes. The table is filled in
// pass 2 and only read afterwards. Names are compared with regard to case.
#pragma once
#include <cstdint>

// SymbolKind: 0 to 7 is a bit definition (the kind is the bit number).
enum SymbolKind : int {
    kSymbolDef = 255,   // a constant or an address given by value
    kSymbolChar = 254,  // one-byte RAM variable
    kSymbolInt = 253,   // two-byte RAM variable; the value is the low byte's address
};

inline bool is_bit_kind(int kind) { return kind >= 0 && kind <= 7; }

// What find_symbol gives back: the fields of one record.
struct SymbolRecord {
    int kind;
    uint32_t value;
    const char* name;  // inside the arena
    // The value is a register address cut to its low byte by a (low) or
    // (high) selector: it no longer says which bank the register lies in.
    bool bankless;
};

enum FindResult {
    kSymbolReserved = -1,  // the name is a reserved word; the caller reports it
    kSymbolNone = 0,
    kSymbolFound = 1,
};

// Capacity: the slot after the last record must exist, and the record area
// counts as full once this many bytes are used.
constexpr int kMaxSymbols = 2047;
constexpr uint32_t kSymbolAreaFull = 0x7F00;

// Count 0, slot 0 at the start of the record area.
void clear_symbols();

// Looks a name up. A reserved word is never looked for; the caller reports
// its own message. The first record of that name wins.
int find_symbol(const char* name, SymbolRecord& found);
// The same for a name already known to be no reserved word.
int find_unreserved_symbol(const char* name, SymbolRecord& found);

// Adds a record (value kept in 16 bits). On a full table it reports the
// fatal message and returns false.
bool add_symbol(int kind, uint32_t value, const char* name, bool bankless = false);

// Reports the message for a name already defined, chosen by the kind found.
void duplicate_message(const SymbolRecord& found, const char* name);

// The listing behind the dump and listing options.
void dump_symbols();

// For the statistics lines: records, and bytes used in the record area.
// The records are numbered 0 to symbol_count() - 1 in definition order.
int symbol_count();
SymbolRecord symbol_at(int k);
int symbol_bytes();

// The state the check of banks and pages tracks at each program address,
// shared by the analysis that computes it (check/analysis.cpp) and the
// findings read from it (check/check.cpp).
#pragma once
#include <cstdint>

#include "base/run.h"

namespace bank_check {

// ---- The tracked fields and their relations ----

// RP0, RP1 and PCLATH<0..4>: one field each.
enum Field { kRp0, kRp1, kPclath0, kFields = kPclath0 + 5 };

// A field's values: 0, 1, and for RP0 and RP1 "unknown", the value of a
// write the analysis cannot follow (the STATUS restored at the end of an
// interrupt routine). A bank that is unknown so is no finding; a bank on
// which known paths disagree is. A PCLATH bit written so may be 0 or 1.
constexpr int kValues = 3;
constexpr int kUnknownValue = 2;

// One field's relation: bit 3e+v is set when the entry value e may give the
// value v here. kKeep is the identity, kZero, kOne and kWritten a constant;
// 0 means that no path reaches here.
constexpr unsigned kKeep = 1u << 0 | 1u << 4 | 1u << 8;
constexpr unsigned kZero = 1u << 0 | 1u << 3 | 1u << 6;
constexpr unsigned kOne = kZero << 1;
constexpr unsigned kWritten = kZero << 2;
constexpr unsigned kFieldMask = 0x1FF;

// The relations of the fields, nine bits each, RP0 lowest.
using Relations = uint64_t;
static_assert(kFields * 9 <= 64);

constexpr unsigned relation(Relations r, int f) { return static_cast<unsigned>(r >> (9 * f)) & kFieldMask; }

constexpr Relations with_relation(Relations r, int f, unsigned rel) {
    return (r & ~(Relations{kFieldMask} << (9 * f))) | (static_cast<Relations>(rel) << (9 * f));
}

constexpr Relations every_field(unsigned rel) {
    Relations r = 0;
    for (int f = 0; f < kFields; f++) r = with_relation(r, f, rel);
    return r;
}

constexpr Relations kIdentity = every_field(kKeep);
constexpr Relations kResetState = every_field(kZero);

// The values a relation may give from the entry value e: bit v for v.
inline unsigned image(unsigned rel, int e) { return (rel >> (kValues * e)) & 7; }

// The relation of a path through a, then through b.
inline unsigned compose(unsigned a, unsigned b) {
    unsigned out = 0;
    for (int e = 0; e < kValues; e++)
        for (int v = 0; v < kValues; v++)
            if (image(a, e) >> v & 1) out |= image(b, v) << (kValues * e);
    return out;
}

inline Relations compose_all(Relations a, Relations b) {
    Relations out = 0;
    for (int f = 0; f < kFields; f++) out = with_relation(out, f, compose(relation(a, f), relation(b, f)));
    return out;
}

// The values a field may have here, whatever it was at the entry: bit v
// for the value v.
inline unsigned values_of(Relations r, int f) {
    unsigned rel = relation(r, f), out = 0;
    for (int e = 0; e < kValues; e++) out |= image(rel, e);
    return out;
}

// Of a PCLATH bit, the values 0 and 1 it may have: one written without
// being known may have either.
inline unsigned bit_values(Relations r, int f) {
    unsigned v = values_of(r, f);
    return (v & 3) | (v & 4 ? 3 : 0);
}

// ---- The state at an address ----

constexpr int16_t kUnknown = -1;

// The relations (0: not reached), and W and FSR where a literal gave them.
struct State {
    Relations rel;
    int16_t w, fsr;
};

// Joins in into into; true when into changed.
inline bool join(State& into, const State& in) {
    if (in.rel == 0) return false;
    if (into.rel == 0) {
        into = in;
        return true;
    }
    State before = into;
    into.rel |= in.rel;
    if (into.w != in.w) into.w = kUnknown;
    if (into.fsr != in.fsr) into.fsr = kUnknown;
    return into.rel != before.rel || into.w != before.w || into.fsr != before.fsr;
}

// ---- Pages ----

constexpr int kPageWords = 0x800;

// The pages PCLATH<4:3> may select: bit n for page n.
inline unsigned selected_pages(Relations r) {
    unsigned b3 = bit_values(r, kPclath0 + 3), b4 = bit_values(r, kPclath0 + 4), pages = 0;
    for (int n = 0; n < 4; n++)
        if ((b3 >> (n & 1) & 1) && (b4 >> (n >> 1) & 1)) pages |= 1u << n;
    return pages;
}

// Every page: PCLATH<4:3> not known at all.
constexpr unsigned kAllPages = 0xF;

// Follows the placed program (check/check.cpp describes how) and returns
// the state at every program address; a state of no relations was not reached.
const State* analyse_program();

// The run being checked (check_banks_and_pages sets it), and its placed word
// at an address.
extern const Run* g_checked;
inline const PlacedWord& placed_at(int a) { return g_checked->images.placed[a]; }

}  // namespace bank_check

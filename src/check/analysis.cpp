// The analysis of the check of banks and pages: what each instruction does
// to the tracked state, the summaries of the subroutines, and the states of
// the whole program from its vectors.
#include <cstdint>
#include <cstring>

#include "assemble/opcodes.h"
#include "base/arena.h"
#include "base/bank_map.h"
#include "base/run.h"
#include "check/flow.h"
#include "check/state.h"

using namespace bank_check;

namespace {

// ---- What an instruction does to the state ----

// Sets field f of an effect to the value written: 0, 1, or -1 for a value
// the analysis cannot follow.
void set_field(Relations& effect, int f, int value) {
    effect = with_relation(effect, f, value < 0 ? kWritten : value ? kOne : kZero);
}

// The value an instruction writes into a register, where it is known from
// W or a constant: -1 otherwise. `old` is the register's known value or -1.
int written_value(const PlacedWord& p, const State& s, int old) {
    switch (p.op) {
    case kMovwf: return s.w;
    case kClrf: return 0;
    case kIncf: return old < 0 ? -1 : (old + 1) & 0xFF;
    case kDecf: return old < 0 ? -1 : (old - 1) & 0xFF;
    case kBsf: return old < 0 ? -1 : old | (1 << p.bit);
    case kBcf: return old < 0 ? -1 : old & ~(1 << p.bit);
    default: return -1;
    }
}

// The effect of a write to STATUS or PCLATH on the tracked bits: bcf and
// bsf set one bit, movf writes the value back, a write of a known value
// sets every bit, any other write leaves the bits unknown.
void status_write(const PlacedWord& p, const State& s, Relations& effect) {
    if (p.op == kMovf) return;
    if (p.op == kBsf || p.op == kBcf) {
        if (p.bit == 5) set_field(effect, kRp0, p.op == kBsf);
        if (p.bit == 6) set_field(effect, kRp1, p.op == kBsf);
        return;
    }
    int v = written_value(p, s, -1);
    set_field(effect, kRp0, v < 0 ? -1 : (v >> 5) & 1);
    set_field(effect, kRp1, v < 0 ? -1 : (v >> 6) & 1);
}

void pclath_write(const PlacedWord& p, const State& s, Relations& effect) {
    if (p.op == kMovf) return;
    if (p.op == kBsf || p.op == kBcf) {
        if (p.bit < 5) set_field(effect, kPclath0 + p.bit, p.op == kBsf);
        return;
    }
    int v = written_value(p, s, -1);
    for (int b = 0; b < 5; b++) set_field(effect, kPclath0 + b, v < 0 ? -1 : (v >> b) & 1);
}

// The result of a literal instruction on a known W.
int16_t literal_result(const PlacedWord& p, int16_t w) {
    int k = p.value;
    switch (p.op) {
    case kMovlw: return static_cast<int16_t>(k);
    case kClrw: return 0;
    default: break;
    }
    if (w < 0) return kUnknown;
    switch (p.op) {
    case kAndlw: return static_cast<int16_t>(w & k);
    case kIorlw: return static_cast<int16_t>(w | k);
    case kXorlw: return static_cast<int16_t>(w ^ k);
    case kAddlw: return static_cast<int16_t>((w + k) & 0xFF);
    case kSublw: return static_cast<int16_t>((k - w) & 0xFF);
    default: return kUnknown;
    }
}

bool writes_file(const PlacedWord& p) {
    OperandClass c = opcode_row(static_cast<OpcodeId>(p.op)).operands;
    return c == kFile || (c == kFileDest && p.bit == 1) || p.op == kBsf || p.op == kBcf;
}

// The state after the placed word at a, before the flow goes on.
State after(int a, const State& s) {
    const PlacedWord& p = placed_at(a);
    State out = s;
    const OpcodeRow& row = opcode_row(static_cast<OpcodeId>(p.op));
    if (row.operands == kLiteral || p.op == kClrw) out.w = literal_result(p, s.w);
    if (row.operands == kFileDest && p.bit == 0) out.w = kUnknown;
    if (p.op == kCall) out.w = out.fsr = kUnknown;
    if (p.reg < 0 || !writes_file(p)) return out;
    // A write through INDF reaches the register FSR names, where it is known.
    int target = p.reg & 0x7F;
    if (target == kIndfLow) {
        if (s.fsr < 0) return out;
        target = s.fsr & 0x7F;
    }
    Relations effect = kIdentity;
    if (target == kStatusLow) status_write(p, s, effect);
    if (target == kPclathLow) pclath_write(p, s, effect);
    if (target == kFsrLow) out.fsr = static_cast<int16_t>(written_value(p, s, s.fsr));
    if (effect != kIdentity) out.rel = compose_all(s.rel, effect);
    return out;
}

// ---- The solver ----

State (&g_state)[kProgramWords] = work_buffer<State[kProgramWords]>();
Relations (&g_summary)[kProgramWords] = work_buffer<Relations[kProgramWords]>();
bool (&g_queued)[kProgramWords] = work_buffer<bool[kProgramWords]>();
int (&g_queue)[kProgramWords] = work_buffer<int[kProgramWords]>();
int g_queue_length;
// The addresses reached since the states were last cleared: a subroutine
// touches few of them.
int (&g_touched)[kProgramWords] = work_buffer<int[kProgramWords]>();
int g_touched_count;
// The entries of subroutines: the targets of calls.
bool (&g_entry)[kProgramWords] = work_buffer<bool[kProgramWords]>();

void clear_states() {
    for (int k = 0; k < g_touched_count; k++) g_state[g_touched[k]] = State{0, kUnknown, kUnknown};
    g_touched_count = 0;
    g_queue_length = 0;
}

void reach(int a, const State& s) {
    if (a < 0 || a >= kProgramWords || placed_at(a).op == kNotPlaced) return;
    if (g_state[a].rel == 0 && s.rel != 0) g_touched[g_touched_count++] = a;
    if (join(g_state[a], s) && !g_queued[a]) {
        g_queued[a] = true;
        g_queue[g_queue_length++] = a;
    }
}

// Of a PCLATH bit's relation, the paths on which the bit is v, or may be
// (written without being known): on them it is v from here on.
unsigned arriving(unsigned rel, int v) {
    unsigned out = 0;
    for (int e = 0; e < kValues; e++)
        if (image(rel, e) & (1u << v | 1u << kUnknownValue)) out |= 1u << (kValues * e + v);
    return out;
}

// The state with which a goto or call arrives at its target: only the
// paths whose PCLATH<4:3> selects the target's page arrive there (the
// others go elsewhere, and what they do there is not known). False when no
// path arrives.
bool enter_page(State& s, int target) {
    if (g_checked->settings.maxromsize <= kPageWords) return true;
    int page = target / kPageWords;
    unsigned pages = selected_pages(s.rel);
    if (pages != kAllPages && !(pages & (1u << page))) return false;
    for (int k = 0; k < 2; k++) {
        int f = kPclath0 + 3 + k;
        s.rel = with_relation(s.rel, f, arriving(relation(s.rel, f), (page >> k) & 1));
    }
    return true;
}

// Follows the flow from the states reached so far until nothing changes.
// With into_calls a call enters its subroutine; its return address gets the
// subroutine's summary either way. Returns the join of the relations at the
// returns it met.
Relations solve(bool into_calls) {
    Relations returns = 0;
    while (g_queue_length > 0) {
        int a = g_queue[--g_queue_length];
        g_queued[a] = false;
        State s = after(a, g_state[a]);
        FlowStep f = flow_step(a);
        switch (f.kind) {
        case kFlowGoesOn:
        case kFlowTable:
            for (int t = f.first; t <= f.last; t++) reach(t, s);
            break;
        case kFlowJumps:
            if (enter_page(s, f.target)) reach(f.target, s);
            break;
        case kFlowCalls:
            // A call into the wrong page is reported; the program is then
            // followed on as if it came back with nothing changed.
            if (!enter_page(s, f.target)) {
                reach(f.first, State{s.rel, kUnknown, kUnknown});
                break;
            }
            if (into_calls) reach(f.target, s);
            if (Relations summary = f.target >= 0 && f.target < kProgramWords ? g_summary[f.target] : 0)
                reach(f.first, State{compose_all(s.rel, summary), kUnknown, kUnknown});
            break;
        case kFlowReturns:
            if (placed_at(a).op != kRetfie) returns |= s.rel;
            break;
        case kFlowStops: break;
        }
    }
    return returns;
}

// The summaries of every subroutine, followed alone from its entry until no
// summary changes (a subroutine's summary uses those of the ones it calls).
void find_summaries() {
    memset(&g_summary, 0, sizeof g_summary);
    for (State& s : g_state) s = State{0, kUnknown, kUnknown};
    g_touched_count = 0;
    bool(&entry)[kProgramWords] = g_entry;
    memset(&entry, 0, sizeof entry);
    for (int c = 0; c < kProgramWords; c++)
        if (placed_at(c).op == kCall && placed_at(c).value >= 0 && placed_at(c).value < kProgramWords)
            entry[placed_at(c).value] = true;
    for (bool changed = true; changed;) {
        changed = false;
        for (int e = 0; e < kProgramWords; e++) {
            if (!entry[e]) continue;
            clear_states();
            reach(e, State{kIdentity, kUnknown, kUnknown});
            Relations summary = solve(false);
            if (summary != g_summary[e]) {
                g_summary[e] = summary;
                changed = true;
            }
        }
    }
}

constexpr int kInterruptVector = 4;

bool has_retfie() {
    for (const PlacedWord& p : g_checked->images.placed)
        if (p.op == kRetfie) return true;
    return false;
}

// The states of the whole program: from reset, then from the interrupt
// vector entered in any state the main program passes through.
void follow_program() {
    clear_states();
    memset(&g_queued, 0, sizeof g_queued);
    reach(0, State{kResetState, kUnknown, kUnknown});
    solve(true);
    if (!has_retfie()) return;
    Relations anywhere = 0;
    for (const State& s : g_state) anywhere |= s.rel;
    if (anywhere) reach(kInterruptVector, State{anywhere, kUnknown, kUnknown});
    solve(true);
}

}  // namespace

const State* bank_check::analyse_program() {
    flow_prepare(g_checked->images);
    find_summaries();
    follow_program();
    return g_state;
}

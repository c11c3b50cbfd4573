// The check of banks and pages over the placed program.
//
// Seven bits decide where an instruction reaches: STATUS.RP0 and RP1 (the
// bank of a register operand) and PCLATH<4:0> (the page of a goto or call,
// the high byte of a computed jump). Each is tracked as a relation between
// its value at the start of the subroutine being followed and its value
// here, so that a subroutine is followed once and gives each call the bank
// and PCLATH its returns leave for the caller's own values.
//
// The analysis runs twice. First each subroutine alone, from its entry, to
// find its summary: what its returns leave as a relation of what it was
// given. Then the program, from the reset vector with RP0, RP1 and PCLATH
// 0, into every subroutine with the state of each call and back with its
// summary; then from the interrupt vector with every state the main program
// passes through. The findings are read from the second run's states.
#include "check/check.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "assemble/images.h"
#include "assemble/labels.h"
#include "assemble/opcodes.h"
#include "base/arena.h"
#include "base/bank_map.h"
#include "base/diag.h"
#include "base/file_table.h"
#include "base/line_marks.h"
#include "base/messages.h"
#include "base/output.h"
#include "base/run_state.h"
#include "check/flow.h"
#include "defs/symbols.h"

namespace {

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

unsigned relation(Relations r, int f) { return static_cast<unsigned>(r >> (9 * f)) & kFieldMask; }

Relations with_relation(Relations r, int f, unsigned rel) {
    return (r & ~(Relations{kFieldMask} << (9 * f))) | (static_cast<Relations>(rel) << (9 * f));
}

Relations every_field(unsigned rel) {
    Relations r = 0;
    for (int f = 0; f < kFields; f++) r = with_relation(r, f, rel);
    return r;
}

const Relations kIdentity = every_field(kKeep);
const Relations kResetState = every_field(kZero);

// The values a relation may give from the entry value e: bit v for v.
unsigned image(unsigned rel, int e) { return (rel >> (kValues * e)) & 7; }

// The relation of a path through a, then through b.
unsigned compose(unsigned a, unsigned b) {
    unsigned out = 0;
    for (int e = 0; e < kValues; e++)
        for (int v = 0; v < kValues; v++)
            if (image(a, e) >> v & 1) out |= image(b, v) << (kValues * e);
    return out;
}

Relations compose_all(Relations a, Relations b) {
    Relations out = 0;
    for (int f = 0; f < kFields; f++) out = with_relation(out, f, compose(relation(a, f), relation(b, f)));
    return out;
}

// The values a field may have here, whatever it was at the entry: bit v
// for the value v.
unsigned values_of(Relations r, int f) {
    unsigned rel = relation(r, f), out = 0;
    for (int e = 0; e < kValues; e++) out |= image(rel, e);
    return out;
}

// Of a PCLATH bit, the values 0 and 1 it may have: one written without
// being known may have either.
unsigned bit_values(Relations r, int f) {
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
bool join(State& into, const State& in) {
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
    const PlacedWord& p = g_placed[a];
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

// ---- Pages ----

constexpr int kPageWords = 0x800;

// The pages PCLATH<4:3> may select: bit n for page n.
unsigned selected_pages(Relations r) {
    unsigned b3 = bit_values(r, kPclath0 + 3), b4 = bit_values(r, kPclath0 + 4), pages = 0;
    for (int n = 0; n < 4; n++)
        if ((b3 >> (n & 1) & 1) && (b4 >> (n >> 1) & 1)) pages |= 1u << n;
    return pages;
}

// Every page: PCLATH<4:3> not known at all.
constexpr unsigned kAllPages = 0xF;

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
    if (a < 0 || a >= kProgramWords || g_placed[a].op == kNotPlaced) return;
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
    if (g_run.maxromsize <= kPageWords) return true;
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
            if (g_placed[a].op != kRetfie) returns |= s.rel;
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
        if (g_placed[c].op == kCall && g_placed[c].value >= 0 && g_placed[c].value < kProgramWords)
            entry[g_placed[c].value] = true;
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
    for (const PlacedWord& p : g_placed)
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

// ---- Findings ----

// Values as text: "1", "0/2" (a set of small numbers, bit n for n).
void put_set(char* out, size_t cap, unsigned set, const char* format) {
    size_t n = 0;
    out[0] = 0;
    for (int v = 0; v < 32 && n < cap; v++) {
        if (!(set & (1u << v))) continue;
        n += static_cast<size_t>(snprintf(out + n, cap - n, n ? "/" : ""));
        if (n < cap) n += static_cast<size_t>(snprintf(out + n, cap - n, format, v));
    }
}

// The name a source gives a register address: a #DEF, #CHAR or #INT name
// of that value (the first defined), or the address in hex.
void register_name(int reg, char* out, size_t cap) {
    for (int k = 0; k < symbol_count(); k++) {
        SymbolRecord s = symbol_at(k);
        if (static_cast<int>(s.value) != reg || is_bit_kind(s.kind)) continue;
        snprintf(out, cap, "%s", s.name);
        return;
    }
    snprintf(out, cap, "%03X", reg);
}

// A label of the program at an address (the first defined); false when
// none is there.
bool label_name(int address, char* out, size_t cap) {
    for (int k = 0; k < label_count(); k++) {
        LabelRecord l = label_at(k);
        if (l.kind == kLabelNomal && l.address == address) {
            snprintf(out, cap, "%s", l.name);
            return true;
        }
    }
    return false;
}

// The name of a program address: its label, or the address in hex.
void address_name(int address, char* out, size_t cap) {
    if (!label_name(address, out, cap)) snprintf(out, cap, "%04X", address);
}

// The lines printed, so that one finding of a statement is printed once
// however many of its words show it.
constexpr int kRemembered = 8;
constexpr size_t kFindingSize = kMessageSize + 300;  // the file name, the line number, the message
char g_printed[kRemembered][kFindingSize];
int g_printed_count;
int g_findings;

void print_finding(SourcePos pos, TextsMessage m, const char* a, const char* b, const char* c) {
    if (line_marks(pos) & kMarkSilenced) return;
    char text[kMessageSize];
    format_message(text, sizeof text, m, a, b, c);
    char line[kFindingSize];
    snprintf(line, sizeof line, "%s %d %s", source_file_name(pos.file), pos.line, text);
    for (int k = 0; k < g_printed_count && k < kRemembered; k++)
        if (strcmp(g_printed[k], line) == 0) return;
    memcpy(g_printed[g_printed_count++ % kRemembered], line, sizeof line);
    out_note_line(line);
    g_findings++;
}

// The banks the known values of RP0 and RP1 select: bit b for bank b. A
// chip of two banks has no RP1 to speak of.
unsigned selected_banks(Relations r) {
    unsigned rp0 = values_of(r, kRp0) & 3, rp1 = bank_map_banks() > 2 ? values_of(r, kRp1) & 3 : 1;
    unsigned banks = 0;
    for (int b = 0; b < 4; b++)
        if ((rp0 >> (b & 1) & 1) && (rp1 >> (b >> 1) & 1)) banks |= 1u << b;
    return banks;
}

// A register operand reached in a bank where its address is another register.
void check_bank(int a, const State& s) {
    const PlacedWord& p = g_placed[a];
    if (p.reg < 0 || (p.reg & 0x7F) == kIndfLow || (line_marks(p.pos) & kMarkBankless)) return;
    unsigned selected = selected_banks(s.rel), right = 0;
    for (int b = 0; b < bank_map_banks(); b++)
        if (bank_register(b * kBankSize + (p.reg & 0x7F)) == bank_register(p.reg)) right |= 1u << b;
    if (!(selected & ~right)) return;
    // A bank written without being known (STATUS restored) on some path:
    // the known paths that select a wrong bank are still a finding, but
    // not "every path".
    unsigned rp1 = bank_map_banks() > 2 ? values_of(s.rel, kRp1) : 0;
    bool written = (values_of(s.rel, kRp0) | rp1) & (1u << kUnknownValue);
    char name[kMessageSize], expected[32], found[32];
    register_name(p.reg, name, sizeof name);
    put_set(expected, sizeof expected, right, "%d");
    put_set(found, sizeof found, selected, "%d");
    bool all_wrong = !(selected & right) && !written;
    print_finding(p.pos, all_wrong ? TextsMessage(Msg::kCheckWrongBank) : TextsMessage(Msg::kCheckBankUnknown), name,
                  expected, found);
}

// A goto or call whose target lies in another page than PCLATH selects.
// The jump of a closing brace or an else is reported at its if or while.
void check_page(int a, const State& s) {
    const PlacedWord& p = g_placed[a];
    if (g_run.maxromsize <= kPageWords || p.value < 0) return;
    int page = p.value / kPageWords;
    unsigned pages = selected_pages(s.rel);
    if (!(pages & ~(1u << page))) return;
    if (line_marks(p.pos) & kMarkSilenced) return;
    SourcePos at = jump_finding_line(p.pos);
    char name[kMessageSize], expected[8], found[32];
    address_name(p.value, name, sizeof name);
    snprintf(expected, sizeof expected, "%d", page);
    // PCLATH not known at all (written from an unknown W): only a jump out
    // of its own page is surely wrong.
    if (pages == kAllPages) {
        if (page != a / kPageWords) print_finding(at, Msg::kCheckPageNotKnown, name, expected, "");
        return;
    }
    put_set(found, sizeof found, pages, "%d");
    print_finding(at, pages & (1u << page) ? TextsMessage(Msg::kCheckPageUnknown) : TextsMessage(Msg::kCheckWrongPage),
                  name, expected, found);
}

// The values PCLATH<4:0> may hold: bit v for the value v.
uint32_t pclath_values(Relations r) {
    uint32_t set = 0;
    for (int v = 0; v < 32; v++) {
        bool possible = true;
        for (int b = 0; b < 5; b++) possible = possible && (bit_values(r, kPclath0 + b) >> ((v >> b) & 1) & 1);
        if (possible) set |= 1u << v;
    }
    return set;
}

// A computed jump through PCL: the entries of an addwf PCL table must lie in
// one 256-word block, and PCLATH must hold their high byte.
void check_table(int a, const State& s) {
    FlowStep f = flow_step(a);
    if (f.kind != kFlowTable) return;
    const PlacedWord& p = g_placed[a];
    // The table is named by the label of the jump, of its first entry, or
    // by the jump's address.
    char name[kMessageSize];
    if (!label_name(a, name, sizeof name)) address_name(f.first, name, sizeof name);
    int high = f.first >> 8;
    if (p.op == kAddwf && (f.last >> 8) != high) {
        char boundary[8];
        snprintf(boundary, sizeof boundary, "%04X", (high + 1) << 8);
        print_finding(p.pos, Msg::kCheckTableBoundary, name, boundary, "");
        return;
    }
    uint32_t values = pclath_values(s.rel);
    if (values == 0xFFFFFFFFu || values == (1u << (high & 0x1F))) return;
    char expected[8], found[32];
    snprintf(expected, sizeof expected, "%02X", high & 0x1F);
    if (__builtin_popcount(values) > 4)
        snprintf(found, sizeof found, "??");
    else
        put_set(found, sizeof found, values, "%02X");
    print_finding(p.pos, Msg::kCheckTableHigh, name, expected, found);
}

}  // namespace

CheckMode check_mode_of(const char* value, bool& unknown) {
    unknown = false;
    if (!value || !*value) return CheckMode::kWarn;
    if (strcmp(value, "off") == 0) return CheckMode::kOff;
    if (strcmp(value, "warn") == 0) return CheckMode::kWarn;
    if (strcmp(value, "error") == 0) return CheckMode::kFail;
    unknown = true;
    return CheckMode::kWarn;
}

int check_banks_and_pages() {
    g_findings = 0;
    g_printed_count = 0;
    flow_prepare();
    find_summaries();
    follow_program();
    for (int a = 0; a < kProgramWords; a++) {
        const State& s = g_state[a];
        if (s.rel == 0) continue;
        const PlacedWord& p = g_placed[a];
        if (bank_map_known()) check_bank(a, s);
        if (p.op == kGoto || p.op == kCall) check_page(a, s);
        if (writes_pcl(a)) check_table(a, s);
    }
    return g_findings;
}

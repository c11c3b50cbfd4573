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

#include "assemble/labels.h"
#include "assemble/opcodes.h"
#include "base/bank_map.h"
#include "base/diag.h"
#include "base/file_table.h"
#include "base/line_marks.h"
#include "base/messages.h"
#include "base/output.h"
#include "base/run.h"
#include "check/flow.h"
#include "check/state.h"
#include "defs/symbols.h"

using namespace bank_check;

namespace {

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
    const PlacedWord& p = placed_at(a);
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
    const PlacedWord& p = placed_at(a);
    if (g_checked->settings.maxromsize <= kPageWords || p.value < 0) return;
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
    const PlacedWord& p = placed_at(a);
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

const Run* bank_check::g_checked;

int check_banks_and_pages(const Run& run) {
    g_checked = &run;
    g_findings = 0;
    g_printed_count = 0;
    const State* state = analyse_program();
    for (int a = 0; a < kProgramWords; a++) {
        const State& s = state[a];
        if (s.rel == 0) continue;
        const PlacedWord& p = placed_at(a);
        if (bank_map_known()) check_bank(a, s);
        if (p.op == kGoto || p.op == kCall) check_page(a, s);
        if (writes_pcl(a)) check_table(a, s);
    }
    return g_findings;
}

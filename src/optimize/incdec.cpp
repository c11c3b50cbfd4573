// The second sweep of pass 10: "incf"/"decf" followed by "btfss" on the Z
// bit becomes "incfsz"/"decfsz" and a marker line, where no path from the
// pair reads the Z flag that the new instruction no longer sets.
#include <cstdio>
#include <cstring>

#include "assemble/flow.h"
#include "assemble/opcodes.h"
#include "assemble/pseudo.h"
#include "base/arena.h"
#include "base/pass.h"
#include "base/run.h"
#include "base/text.h"
#include "forms/header.h"
#include "forms/instruction.h"
#include "forms/label.h"
#include "forms/operand.h"
#include "optimize/inplace.h"
#include "optimize/optimize.h"

using namespace peephole;

namespace {

uint32_t next_line(uint32_t at) { return at + static_cast<uint32_t>(strlen(line_at(at))) + 1; }

// The second sweep: "incf"/"decf" followed by "btfss" on the Z bit becomes
// "incfsz"/"decfsz" and a marker line. The skip is the same, but the new
// instruction leaves Z as it was, so the rewrite is made only where no path
// from it reads Z before an instruction writes it again (z_dead_after). A
// pair whose first word a skip may skip stays: that skip would then skip the
// whole pair and land behind its test. The sweep first collects every such
// pair and every label, then decides.
struct IncDec {
    bool open;
    uint32_t first;
};

// A pair the sweep may rewrite: the "incf"/"decf" line and the "btfss" line.
struct Candidate {
    uint32_t first, second;
};

// A program of 4096 words holds at most 2048 pairs; beyond the table a pair
// is simply kept as it is.
constexpr int kMaxCandidates = 4096;

// The labels placed in the stream ("#lbl name"), by name: the first line
// that places each name, as the assembler's look-up finds it. Open
// addressing; a slot holds the line's offset, 0 when empty.
// A program may place more names than the assembler takes (it refuses them
// later): names beyond kMaxPlaced are not indexed, and a jump to one is not
// followed. The table never fills, so every probe ends at an empty slot.
constexpr uint32_t kIndexSlots = 4096;  // a power of two above the 2047 labels
constexpr int kMaxPlaced = 3072;
// The local labels ("#lbl 1"), in stream order; beyond the table (the
// assembler takes 2047 labels in all) a jump to a local label is not followed.
constexpr int kMaxLocals = 2047;

struct IncDecSweep {
    IncDec open;
    int candidates;
    Candidate candidate[kMaxCandidates];
    int placed;
    uint32_t label[kIndexSlots];
    int locals;
    uint32_t local[kMaxLocals];
    uint32_t end;  // the end of the stream
    char z_bit[32];
    // The program words as pass 11 will place them: the address of the next
    // word (behind the last one once the sweep is through), and the word
    // line placed at address 0. The assembler refuses an "#org" that does
    // not move the address forward, so the stream's order is the order of
    // the addresses: no word stands behind the last line's.
    int address;
    uint32_t zero_line;
    bool after_skip;  // the last word line may skip the next word
    const Run* run;   // the run being swept: its status bits and program size
};

IncDecSweep& g_sweep = work_buffer<IncDecSweep>();

// Whether the line's first word (at `first`, behind the line's blanks)
// starts with "d" or "i": no other line can open the pattern, and most lines
// need not be split at all.
bool may_open(const char* first) { return *first == 'd' || *first == 'i'; }

bool same(Word a, Word b) { return a.n == b.n && memcmp(a.p, b.p, a.n) == 0; }

// The name a "#lbl" line places.
Word placed_name(uint32_t at) {
    LazyWords w;
    start_words(line_at(at), w);
    return word(w, 1);
}

// The slot of a name: where it is, or the empty slot where it would go.
uint32_t& label_slot(Word name) {
    uint32_t k = hash_name(name.p, name.n) & (kIndexSlots - 1);
    while (g_sweep.label[k] && !same(placed_name(g_sweep.label[k]), name)) k = (k + 1) & (kIndexSlots - 1);
    return g_sweep.label[k];
}

void note_label(uint32_t at, LazyWords& w) {
    Word name = word(w, 1);
    if (name.n == 0) return;
    // A local label is found by its place, and by its name as any other.
    if (name.n == 1 && name.p[0] >= '0' && name.p[0] <= '9' && g_sweep.locals < kMaxLocals)
        g_sweep.local[g_sweep.locals++] = at;
    uint32_t& slot = label_slot(name);
    if (slot || g_sweep.placed == kMaxPlaced) return;
    slot = at;
    g_sweep.placed++;
}

// The line that places the label of that name; 0 when there is none.
uint32_t find_placed(Word name) { return name.n ? label_slot(name) : 0; }

// Counts the line's program word as pass 11 does: a marker line and a
// directive take none, "#org" moves the address, every other line takes one.
// `first` is the line's first byte behind its blanks. Whether the line takes
// a word.
bool count_word(uint32_t at, const char* first, LazyWords& w) {
    if (*first == kMarker) return false;
    if (is_directive_line(first)) {
        if (directive_of(word(w, 0)) == StreamDirective::kOrigin) g_sweep.address = leading_value(word(w, 1).p);
        return false;
    }
    if (g_sweep.address == 0 && !g_sweep.zero_line) g_sweep.zero_line = at;
    g_sweep.address++;
    return true;
}

// Whether the instruction of a word line may skip the next word, its
// mnemonic read in either case as the assembler reads it. Only btfsc,
// btfss, decfsz and incfsz skip: a line that starts with another letter is
// not looked up.
bool may_skip(const char* first, LazyWords& w) {
    char c = static_cast<char>(*first | 0x20);
    if (c != 'b' && c != 'd' && c != 'i') return false;
    Word op = word(w, 0);
    const OpcodeRow* row = find_opcode(op.p, op.n);
    return row && row->flow == kFlowSkip;
}

// Collects the pairs, the labels and the program's extent, line by line, as
// the sweep meets them.
void collect_line(uint32_t at) {
    const char* line = line_at(at);
    LazyWords w;
    start_words(line, w);
    // The line's blanks are passed over once, for all the tests below (a
    // plain loop: pass 9 starts almost every line with its first word).
    const char* first = line;
    while (*first == ' ' || *first == '\t') first++;
    bool may_be_skipped = g_sweep.after_skip;
    if (count_word(at, first, w))
        g_sweep.after_skip = may_skip(first, w);
    else if (is_directive_line(line) && directive_of(word(w, 0)) == StreamDirective::kLabel)
        note_label(at, w);
    IncDec& open = g_sweep.open;
    if (!open.open && !may_open(first)) return;
    Word op = word(w, 0);
    if (!open.open) {
        if ((is(op, "decf") || is(op, "incf")) && !may_be_skipped) open = IncDec{true, at};
        return;
    }
    open.open = false;
    if (!is(op, "btfss") || !is(word(w, 1), g_sweep.z_bit)) return;
    if (g_sweep.candidates < kMaxCandidates) g_sweep.candidate[g_sweep.candidates++] = Candidate{open.first, at};
}

// The first pair whose line (first or second) is at or after `at` (the
// pairs are in stream order); g_sweep.candidates when there is none.
int first_pair_from(uint32_t at, uint32_t Candidate::*line) {
    int lo = 0, hi = g_sweep.candidates;
    while (lo < hi) {
        int mid = (lo + hi) / 2;
        if (g_sweep.candidate[mid].*line < at)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

// The pair that starts at this line, if any.
const Candidate* candidate_at(uint32_t at) {
    int k = first_pair_from(at, &Candidate::first);
    return k < g_sweep.candidates && g_sweep.candidate[k].first == at ? &g_sweep.candidate[k] : nullptr;
}

// Whether the line is a pair's second line, which takes no word once the
// pair is rewritten.
bool is_pair_second(uint32_t at) {
    int k = first_pair_from(at, &Candidate::second);
    return k < g_sweep.candidates && g_sweep.candidate[k].second == at;
}

// ---- Where Z is read: a walk along every path from a line ----

// A group header "K file line" is the one kind of line that does not end
// with the blanks that pass 10 puts behind every instruction line.
bool is_group_header(const char* line) {
    size_t n = strlen(line);
    return n >= 2 && line[n - 2] != ' ';
}

constexpr uint32_t kNoLine = 0;            // the stream never starts at offset 0
constexpr uint32_t kPastEnd = 0xFFFFFFFF;  // behind the program's last word

// The first line at or after `at` that occupies a program word, passing over
// group headers, labels, markers and the directives that place no word.
// kPastEnd at the end of the stream; kNoLine at "#org" or any other
// directive, where the path is not followed.
uint32_t word_line_from(uint32_t at) {
    for (; at < g_sweep.end; at = next_line(at)) {
        const char* line = line_at(at);
        if (is_marker(line) || is_group_header(line)) continue;
        if (!is_directive_line(line)) return at;
        LazyWords w;
        start_words(line, w);
        StreamDirective d = directive_of(word(w, 0));
        if (d == StreamDirective::kOrigin || d == StreamDirective::kUnknown) return kNoLine;
    }
    return kPastEnd;
}

uint32_t word_line_after(uint32_t at) { return word_line_from(next_line(at)); }

// The same block label with another suffix.
uint32_t find_sibling(Word name, const char* suffix) {
    char other[8];
    sibling_label(other, name, suffix);
    return find_placed(Word{other, kBlockLabelLength});
}

// The lines of the group after the line at `at`, up to the next group
// header; returns their count.
int following_lines(uint32_t at, const char* (&lines)[kMaxGroupLines]) {
    int count = 0;
    for (at = next_line(at); at < g_sweep.end && count < kMaxGroupLines; at = next_line(at)) {
        const char* line = line_at(at);
        if (is_group_header(line)) break;
        lines[count++] = line;
    }
    return count;
}

// Where a relative jump at `at` lands: as many word lines ahead as the
// assembler counts words (relative_words). The count holds only while it
// passes no line whose word may still go: at a pair's second line, as at a
// directive, the jump is not followed. Landing right behind the last word is
// kPastEnd; further on, kNoLine.
uint32_t relative_target(uint32_t at, int distance) {
    const char* following[kMaxGroupLines];
    int words = relative_words(distance, following, following_lines(at, following));
    uint32_t line = at;
    for (int k = 0; k < words; k++) {
        line = word_line_after(line);
        if (line == kPastEnd) return k + 1 == words ? kPastEnd : kNoLine;
        if (line == kNoLine || is_pair_second(line)) return kNoLine;
    }
    return line;
}

// Where a jump to a local label at `at` lands: forward the first label of
// that digit behind the jump, backward the last one before it, which is the
// assembler's rule by addresses (find_local_label), the labels standing in
// the order of their addresses.
uint32_t local_target(uint32_t at, Word reference) {
    if (g_sweep.locals == kMaxLocals) return kNoLine;
    bool forward = is_forward_reference(reference.p);
    uint32_t found = kNoLine;
    for (int k = 0; k < g_sweep.locals; k++) {
        uint32_t label = g_sweep.local[k];
        if (label > at && !forward) break;
        if (placed_name(label).p[0] != reference.p[0]) continue;
        found = label;
        if (label > at) break;
    }
    return forward && found < at ? kNoLine : found;
}

// Where a goto at `at` lands, as the assembler resolves it: a relative jump
// or a local label by position; a block label ahead of the jump, else the
// label its condition falls back to; any other label by name. kNoLine for
// addresses and names not placed.
uint32_t jump_target(uint32_t at, Word target) {
    int distance;
    if (relative_distance(target.p, target.n, distance)) return relative_target(at, distance);
    if (is_local_reference(target.p, target.n)) return local_target(at, target);
    uint32_t placed = find_placed(target);
    if (!is_block_label(target.p, target.n)) return placed;
    if (placed > at) return placed;
    const char* const* fallbacks = fallback_suffixes(target.p + kSuffixAt);
    if (!*fallbacks) return placed;
    for (; *fallbacks; fallbacks++)
        if (uint32_t line = find_sibling(target, *fallbacks)) return line;
    return kNoLine;
}

// What one instruction does with Z.
enum ZUse {
    kZRead,       // reads it, or may: the walk stops there
    kZWritten,    // sets Z from its result without reading it first
    kZUntouched,  // neither: where control goes next (instruction_flow) runs with the same Z
};

// The register (and bit, -1 when none) of a file or bit instruction.
bool register_operand(LazyWords& w, const OpcodeRow& row, int& reg, int& bit) {
    Word a = word(w, 1);
    OperandValue form;
    if (!read_operand(a.p, a.n, form)) return false;
    reg = form.value & 0x7F;  // the bank bits are not part of the word
    bit = form.bit;
    if (row.operands == kBit && bit < 0) {
        Word b = word(w, 2);
        if (!read_operand(b.p, b.n, form) || form.bit >= 0) return false;
        bit = form.value;
    }
    return true;
}

constexpr int kIndf = 0, kPcl = 2, kStatus = 3, kZBit = 2;

ZUse z_use(const OpcodeRow& row, LazyWords& w) {
    int reg = -1, bit = -1;
    bool has_register = row.operands == kFile || row.operands == kFileDest || row.operands == kBit;
    if (has_register && !register_operand(w, row, reg, bit)) return kZRead;
    if (row.operands == kBit) {
        // A bit set or cleared leaves the other bits of the register as they
        // were; a test of Z, or of any bit through INDF, reads it.
        bool tests = row.flow == kFlowSkip;
        if (tests) return (reg == kStatus && bit == kZBit) || reg == kIndf ? kZRead : kZUntouched;
        return reg == kStatus && bit == kZBit ? kZWritten : kZUntouched;
    }
    // The whole of STATUS read or written, INDF (it may be STATUS), PCL (a
    // computed jump, which is not followed).
    if (reg == kIndf || reg == kPcl || reg == kStatus) return kZRead;
    return row.sets & kSetsZ ? kZWritten : kZUntouched;
}

// What a word line does with Z, and the row of its instruction: a
// pseudo-instruction's line becomes a bcf or bsf of a bank or page bit,
// which leaves Z; a line that is no instruction is taken to read it.
ZUse line_z_use(LazyWords& w, const OpcodeRow*& row) {
    Word op = word(w, 0);
    row = find_opcode(op.p, op.n);
    if (row) return z_use(*row, w);
    row = &opcode_row(kBcf);
    return find_pseudo(op.p, op.n) ? kZUntouched : kZRead;
}

// The walk over the paths from one pair: the pair's first line and the
// word lines already looked at. It looks at no more than kWalkLines word
// lines; where the paths need more, the answer is no.
constexpr int kWalkLines = 62;
struct ZWalk {
    uint32_t pair;
    int seen;
    uint32_t line[kWalkLines];
};

enum Visit { kNew, kSeenBefore, kNoRoom };

// Notes a line. A path that comes back to a line it has passed (the pair's
// first line included) reads nothing new: going round the loop again reads Z
// only where the first round already did.
Visit visit(ZWalk& walk, uint32_t at) {
    if (at == walk.pair) return kSeenBefore;
    for (int k = 0; k < walk.seen; k++)
        if (walk.line[k] == at) return kSeenBefore;
    if (walk.seen == kWalkLines) return kNoRoom;
    walk.line[walk.seen++] = at;
    return kNew;
}

// Whether memory goes on behind the program's last word for `more` words
// after the first: there stand unprogrammed words (3FFF, "addlw FF", which
// writes Z without reading it).
bool unprogrammed_behind(int more) { return g_sweep.address + more < g_sweep.run->settings.maxromsize; }

bool z_dead_from(uint32_t at, ZWalk& walk);

// Whether Z is dead on both paths of the skip at `skip` (an instruction
// that may skip, or the second line of a pair): the next word, and the one
// after it.
bool z_dead_both(uint32_t skip, ZWalk& walk) {
    uint32_t next = word_line_after(skip);
    if (next == kNoLine) return false;
    // The skip is the program's last word: both of its paths run into
    // unprogrammed words, which write Z, when memory holds two more words;
    // otherwise one goes on at address 0, and the walk gives up.
    if (next == kPastEnd) return unprogrammed_behind(1);
    return z_dead_from(next, walk) && z_dead_from(word_line_after(next), walk);
}

// Whether, on every path from the word line at `at`, Z is written before
// anything reads it.
bool z_dead_from(uint32_t at, ZWalk& walk) {
    for (;;) {
        if (at == kPastEnd) {
            // Behind the program's last word: unprogrammed words write Z.
            // Behind the last word of memory execution goes on at address 0,
            // at the word line placed there, if any.
            if (unprogrammed_behind(0) || !g_sweep.zero_line) return true;
            at = g_sweep.zero_line;
        }
        if (at == kNoLine) return false;
        switch (visit(walk, at)) {
        case kSeenBefore: return true;
        case kNoRoom: return false;
        case kNew: break;
        }
        // A pair that may be rewritten is taken as rewritten: it leaves Z
        // and skips from its second line.
        const Candidate* pair = candidate_at(at);
        uint32_t from = pair ? pair->second : at;
        LazyWords w;
        start_words(line_at(from), w);
        const OpcodeRow* row;
        ZUse use = line_z_use(w, row);
        if (!pair && use != kZUntouched) return use == kZWritten;
        // Where control goes, counted in words from this line (taken as address 0).
        FlowStep step = instruction_flow(*row, 0, 0);
        switch (step.kind) {
        case kFlowGoesOn:
            if (step.last > step.first) return z_dead_both(from, walk);
            at = word_line_after(from);
            break;
        case kFlowJumps: {
            uint32_t target = jump_target(from, word(w, 1));
            at = target == kNoLine || target == kPastEnd ? target : word_line_from(target);
            break;
        }
        default: return false;  // call, return: the code there is not followed
        }
    }
}

// The rewritten pair skips like the old one: the word after it runs when the
// result is not zero, the one after that when it is. Both now see the Z of
// an earlier instruction.
bool z_dead_after(const Candidate& c) {
    ZWalk walk;
    walk.pair = c.first;
    walk.seen = 0;
    return z_dead_both(c.second, walk);
}

void rewrite(const Candidate& c) {
    LazyWords w;
    start_words(line_at(c.first), w);
    Word op = word(w, 0), reg = word(w, 1), dest = word(w, 2);
    static char text[2 * kWordSize + 16];
    snprintf(text, sizeof text, "%s %.*s %.*s ", is(op, "decf") ? "decfsz" : "incfsz", static_cast<int>(reg.n), reg.p,
             static_cast<int>(dest.n), dest.p);
    if (!fits(c.first, text) || !fits(c.second, kMarker13)) return;
    overwrite(c.first, text);
    overwrite(c.second, kMarker13);
}

}  // namespace

void peephole_incdec(const Run& run, uint32_t start, uint32_t end) {
    g_sweep.run = &run;
    *put_operand(g_sweep.z_bit, kRegisterPrefix, static_cast<uint32_t>(g_sweep.run->status_bits.status_address),
                 kOperandDigits, g_sweep.run->status_bits.z_bit) = 0;
    g_sweep.open.open = false;
    g_sweep.candidates = 0;
    g_sweep.placed = 0;
    g_sweep.end = end;
    g_sweep.locals = 0;
    g_sweep.address = 0;
    g_sweep.zero_line = kNoLine;
    g_sweep.after_skip = false;
    memset(g_sweep.label, 0, sizeof g_sweep.label);
    uint32_t at = start;
    while (at < end) {
        int lines;
        SourcePos pos;
        read_group_header(line_at(at), lines, pos);
        at = next_line(at);
        for (int i = 0; i < lines && at < end; i++) {
            collect_line(at);
            at = next_line(at);
        }
    }
    // The rewrite stands for the chip's own Z flag only.
    if ((g_sweep.run->status_bits.status_address & 0x7F) != kStatus || g_sweep.run->status_bits.z_bit != kZBit) return;
    for (int k = 0; k < g_sweep.candidates; k++)
        if (z_dead_after(g_sweep.candidate[k])) rewrite(g_sweep.candidate[k]);
}

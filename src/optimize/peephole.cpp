// The peephole rewrites of pass 10, made in place in the stream being
// written. A rewritten instruction goes over the start of its own line; an
// instruction no longer needed becomes a marker line of dashes, which the
// assembler keeps in the listing but gives no program word. The blanks
// behind every copied line are the room that a longer replacement needs
// (forms/instruction.h).
#include <cstdio>
#include <cstring>

#include "assemble/opcodes.h"
#include "codegen/codegen.h"
#include "base/arena.h"
#include "base/text.h"
#include "forms/header.h"
#include "forms/instruction.h"
#include "forms/label.h"
#include "forms/operand.h"
#include "optimize/optimize.h"

namespace {

constexpr size_t kWordSize = kLineBufferSize + 16;

// One word of a line, where it stands in the stream: compared in place,
// never copied.
using Word = LineWord;

// The first three words of a line, split at blanks and tabs. A word is split
// only when it is asked for: most lines are decided by their first word.
struct LineWords {
    const char* rest;  // where the next word is looked for
    int split;         // the words split so far
    Word w[3];
};

char* line_at(uint32_t at) { return reinterpret_cast<char*>(g_arena) + at; }

void start_words(const char* line, LineWords& out) {
    out.rest = line;
    out.split = 0;
}

// Word i (0 to 2) of the line; a line with fewer words gives empty ones.
Word word(LineWords& lw, int i) {
    while (lw.split <= i) lw.w[lw.split++] = next_line_word(lw.rest);
    return lw.w[i];
}

// Whether the word is text exactly. A shorter text stops the loop at its
// zero, which no word byte equals.
bool is(Word w, const char* text) {
    for (size_t i = 0; i < w.n; i++)
        if (w.p[i] != text[i]) return false;
    return text[w.n] == 0;
}

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

// The same regardless of the case of the letters a to z (text is lower case).
bool is_any_case(Word w, const char* text) {
    for (size_t i = 0; i < w.n; i++)
        if (lower(w.p[i]) != text[i]) return false;
    return text[w.n] == 0;
}

bool is_skip(Word w) { return is(w, "btfss") || is(w, "btfsc"); }

// A replacement must end before the line's line feed.
bool fits(uint32_t at, const char* text) { return strlen(text) <= strcspn(line_at(at), "\n"); }
void overwrite(uint32_t at, const char* text) { memcpy(line_at(at), text, strlen(text)); }

const char kMarker11[] = "-----------";
const char kMarker12[] = "------------";
const char kMarker13[] = "-------------";

enum PeepholeState { kIdle, kAfterZeroLoad, kAfterZeroStore, kAfterSkip, kAfterSkipGoto, kAfterIfLabel, kAfterBody };

struct Peephole {
    PeepholeState state;
    uint32_t first, second;   // the lines that started the pattern
    const char* flipped_skip; // the skip that tests the other way: "btfsc" or "btfss"
    char store[kWordSize];    // the register of the zero store
    char if_label[8];         // the block's iF label
    char end_label[8];        // the block's bR label
    bool after_skip;          // the last instruction line was a skip
};

Peephole& g_peep = work_buffer<Peephole>();

// An instruction that may skip the next one. "movlw #0000" right behind it
// runs only sometimes, while the "movwf" after it always stores W: the pair
// is no zero store then.
bool may_skip(Word word) {
    static const char* const kSkips[] = {"btfss", "btfsc", "incfsz", "decfsz"};
    char first = lower(word.p[0]);  // an empty word starts at the byte that ends it
    for (const char* m : kSkips)
        if (m[0] == first && is_any_case(word, m)) return true;
    return false;
}

// Copies a word as a zero-terminated text (the word is shorter than a line).
void copy_word(char* out, Word w) {
    memcpy(out, w.p, w.n);
    out[w.n] = 0;
}

// Idle: does the line start a pattern?
void examine(uint32_t at, LineWords& w) {
    g_peep.first = at;
    g_peep.state = kIdle;
    Word op = word(w, 0);
    if (is(op, "movlw") && is(word(w, 1), "#0000") && !g_peep.after_skip) {
        g_peep.state = kAfterZeroLoad;
    } else if (is_skip(op)) {
        g_peep.flipped_skip = is(op, "btfss") ? "btfsc" : "btfss";
        g_peep.state = kAfterSkip;
    }
}

// The zero left in W by "movlw #0000" is dead when the next instruction
// replaces W without reading it. Only then may the pair become "clrf",
// which leaves W unchanged.
bool overwrites_w(LineWords& w) {
    static const char* const kLoads[] = {"movlw", "clrw", "retlw"};
    Word op = word(w, 0);
    for (const char* m : kLoads)
        if (is(op, m)) return true;
    return is(op, "movf") && is(word(w, 2), "#0");
}

void zero_store() {
    char text[kWordSize + 16];
    snprintf(text, sizeof text, "clrf %s   ", g_peep.store);
    if (!fits(g_peep.first, text) || !fits(g_peep.second, kMarker11)) return;
    overwrite(g_peep.first, text);
    overwrite(g_peep.second, kMarker11);
}

// "goto _nnn_iN": the jump out of an if whose condition is false. (Only the
// first "_" of the form is looked at.)
bool is_if_false_label(Word w) {
    return w.n == kBlockLabelLength && w.p[0] == '_' && is(Word{w.p + kSuffixAt, 2}, kSuffixIfFalse);
}

// The label of the same block with another suffix, as text.
void sibling_label(char* out, Word name, const char* suffix) {
    memcpy(out, name.p, kSuffixAt);
    memcpy(out + kSuffixAt, suffix, 3);
}

void single_instruction_if() {
    overwrite(g_peep.first, g_peep.flipped_skip);
    if (fits(g_peep.second, kMarker12)) overwrite(g_peep.second, kMarker12);
}

// "#lbl label": the line that places the label.
bool places_label(LineWords& w, const char* label) { return is(word(w, 0), "#lbl") && is(word(w, 1), label); }

// The state machine of the first sweep, for the line L just written.
void step_state(uint32_t at, const char* line, LineWords& w) {
    switch (g_peep.state) {
    case kIdle:
        examine(at, w);
        return;
    case kAfterZeroLoad:
        g_peep.second = at;
        if (!is(word(w, 0), "movwf")) return examine(at, w);
        copy_word(g_peep.store, word(w, 1));
        g_peep.state = kAfterZeroStore;
        return;
    case kAfterZeroStore:
        if (is_marker(line)) return;  // a marker line is no instruction
        if (overwrites_w(w)) zero_store();
        return examine(at, w);
    case kAfterSkip:
        g_peep.second = at;
        if (!is(word(w, 0), "goto") || !is_if_false_label(word(w, 1))) return examine(at, w);
        sibling_label(g_peep.if_label, word(w, 1), kSuffixIfBody);
        sibling_label(g_peep.end_label, word(w, 1), kSuffixEnd);
        g_peep.state = kAfterSkipGoto;
        return;
    case kAfterSkipGoto:
        if (places_label(w, g_peep.if_label))
            g_peep.state = kAfterIfLabel;
        else
            examine(at, w);
        return;
    case kAfterIfLabel:
        if (line[0] == '#' || is_marker(line) || is_skip(word(w, 0)))
            examine(at, w);
        else
            g_peep.state = kAfterBody;  // the one instruction of the body
        return;
    case kAfterBody:
        if (places_label(w, g_peep.end_label)) {
            single_instruction_if();
            g_peep.state = kIdle;
        } else {
            examine(at, w);
        }
        return;
    }
}

}  // namespace

void peephole_reset() {
    g_peep.state = kIdle;
    g_peep.after_skip = false;
}

void peephole_step(uint32_t at) {
    const char* line = line_at(at);
    LineWords w;
    start_words(line, w);
    step_state(at, line, w);
    // Labels, directives and marker lines give no word and skip nothing.
    if (line[0] != '#' && !is_marker(line)) g_peep.after_skip = may_skip(word(w, 0));
}

namespace {

uint32_t next_line(uint32_t at) { return at + static_cast<uint32_t>(strlen(line_at(at))) + 1; }

// The second sweep: "incf"/"decf" followed by "btfss" on the Z bit becomes
// "incfsz"/"decfsz" and a marker line. The skip is the same, but the new
// instruction leaves Z as it was, so the rewrite is made only where no path
// from it reads Z before an instruction writes it again (z_dead_after). The
// sweep first collects every such pair and every label, then decides.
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

struct IncDecSweep {
    IncDec open;
    int candidates;
    Candidate candidate[kMaxCandidates];
    int placed;
    uint32_t label[kIndexSlots];
    uint32_t end;  // the end of the stream
    char z_bit[32];
};

IncDecSweep& g_sweep = work_buffer<IncDecSweep>();

// Whether the line's first word starts with "d" or "i": no other line can
// open the pattern, and most lines need not be split at all.
bool may_open(const char* line) {
    while (*line == ' ' || *line == '\t') line++;
    return *line == 'd' || *line == 'i';
}

uint32_t hash_name(Word name) {
    uint32_t h = 2166136261u;
    for (size_t i = 0; i < name.n; i++) h = (h ^ static_cast<unsigned char>(name.p[i])) * 16777619u;
    return h;
}

bool same(Word a, Word b) { return a.n == b.n && memcmp(a.p, b.p, a.n) == 0; }

// The name a "#lbl" line places.
Word placed_name(uint32_t at) {
    LineWords w;
    start_words(line_at(at), w);
    return word(w, 1);
}

// The slot of a name: where it is, or the empty slot where it would go.
uint32_t& label_slot(Word name) {
    uint32_t k = hash_name(name) & (kIndexSlots - 1);
    while (g_sweep.label[k] && !same(placed_name(g_sweep.label[k]), name)) k = (k + 1) & (kIndexSlots - 1);
    return g_sweep.label[k];
}

void note_label(uint32_t at, LineWords& w) {
    Word name = word(w, 1);
    if (name.n == 0) return;
    uint32_t& slot = label_slot(name);
    if (slot || g_sweep.placed == kMaxPlaced) return;
    slot = at;
    g_sweep.placed++;
}

// The line that places the label of that name; 0 when there is none.
uint32_t find_placed(Word name) { return name.n ? label_slot(name) : 0; }

// Collects the pairs and the labels, line by line, as the sweep meets them.
void collect_line(uint32_t at) {
    const char* line = line_at(at);
    if (line[0] == '#') {
        LineWords w;
        start_words(line, w);
        if (is_any_case(word(w, 0), "#lbl")) note_label(at, w);
    }
    IncDec& open = g_sweep.open;
    if (!open.open && !may_open(line)) return;
    LineWords w;
    start_words(line, w);
    Word op = word(w, 0);
    if (!open.open) {
        if (is(op, "decf") || is(op, "incf")) open = IncDec{true, at};
        return;
    }
    open.open = false;
    if (!is(op, "btfss") || !is(word(w, 1), g_sweep.z_bit)) return;
    if (g_sweep.candidates < kMaxCandidates) g_sweep.candidate[g_sweep.candidates++] = Candidate{open.first, at};
}

// The pair that starts at this line, if any (the pairs are in stream order).
const Candidate* candidate_at(uint32_t at) {
    int lo = 0, hi = g_sweep.candidates;
    while (lo < hi) {
        int mid = (lo + hi) / 2;
        if (g_sweep.candidate[mid].first < at)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo < g_sweep.candidates && g_sweep.candidate[lo].first == at ? &g_sweep.candidate[lo] : nullptr;
}

// ---- Where Z is read: a walk along every path from a line ----

// A group header "K file line" is the one kind of line that does not end
// with the blanks that pass 10 puts behind every instruction line.
bool is_group_header(const char* line) {
    size_t n = strlen(line);
    return n >= 2 && line[n - 2] != ' ';
}

constexpr uint32_t kNoLine = 0;  // the stream never starts at offset 0

// The first line at or after `at` that occupies a program word, passing over
// group headers, labels, markers and the directives that place no word.
// kNoLine at the end of the stream and at "#org" or any other directive,
// where the path is not followed.
uint32_t word_line_from(uint32_t at) {
    for (; at < g_sweep.end; at = next_line(at)) {
        const char* line = line_at(at);
        if (is_marker(line) || is_group_header(line)) continue;
        if (line[0] != '#') return at;
        LineWords w;
        start_words(line, w);
        Word d = word(w, 0);
        if (!is_any_case(d, "#lbl") && !is_any_case(d, "#dat") && !is_any_case(d, "#cnf") &&
            !is_any_case(d, "#print"))
            return kNoLine;
    }
    return kNoLine;
}

uint32_t word_line_after(uint32_t at) { return word_line_from(next_line(at)); }

// The same block label with another suffix.
uint32_t find_sibling(Word name, const char* suffix) {
    char other[8];
    sibling_label(other, name, suffix);
    return find_placed(Word{other, kBlockLabelLength});
}

// Where a goto at `at` lands, as the assembler resolves it: a block label
// ahead of the jump, else the label its condition falls back to; any other
// label by name. kNoLine for local and relative jumps and addresses.
uint32_t jump_target(uint32_t at, Word target) {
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
    kZUnknown,    // reads it, or control goes where it is not followed
    kZWritten,    // sets Z from its result without reading it first
    kZUntouched,  // neither: the next word runs with the same Z
    kZSkip,       // a skip that leaves Z: both the next word and the one after
    kZJump,       // a goto: the target
};

// The register (and bit, -1 when none) of a file or bit instruction.
bool register_operand(LineWords& w, const OpcodeRow& row, int& reg, int& bit) {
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

ZUse z_use(uint32_t at) {
    LineWords w;
    start_words(line_at(at), w);
    Word op = word(w, 0);
    const OpcodeRow* row = find_opcode(op.p, op.n);
    if (!row) return kZUnknown;
    if (candidate_at(at)) return kZSkip;  // may become incfsz/decfsz: assume it does
    int reg = -1, bit = -1;
    bool has_register = row->operands == kFile || row->operands == kFileDest || row->operands == kBit;
    if (has_register && !register_operand(w, *row, reg, bit)) return kZUnknown;
    if (row->operands == kBit) {
        // A bit set or cleared leaves the other bits of the register as they
        // were; a test of Z, or of any bit through INDF, reads it.
        bool tests = row->flow == kFlowSkip;
        if (tests) return (reg == kStatus && bit == kZBit) || reg == kIndf ? kZUnknown : kZSkip;
        return reg == kStatus && bit == kZBit ? kZWritten : kZUntouched;
    }
    // The whole of STATUS read or written, INDF (it may be STATUS), PCL (a jump).
    if (reg == kIndf || reg == kPcl || reg == kStatus) return kZUnknown;
    if (row->sets & kSetsZ) return kZWritten;
    switch (row->flow) {
    case kFlowSkip: return kZSkip;
    case kFlowJump: return kZJump;
    case kFlowNext: return kZUntouched;
    default: return kZUnknown;  // call, return: the code there is not followed
    }
}

// The walk over the paths from one pair: the lines already looked at, and
// how many more it may look at. Where it runs out (a long path), the answer
// is no.
constexpr int kWalkLines = 64;
struct ZWalk {
    int seen;
    uint32_t line[kWalkLines];
};

// Notes a line; false when the walk has been there before. A path that comes
// back to a line it has passed reads nothing new: going round the loop again
// reads Z only where the first round already did.
bool first_visit(ZWalk& walk, uint32_t at) {
    for (int k = 0; k < walk.seen; k++)
        if (walk.line[k] == at) return false;
    if (walk.seen == kWalkLines) return true;  // the caller stops at the limit
    walk.line[walk.seen++] = at;
    return true;
}

// Whether, on every path from the word line at `at`, Z is written before
// anything reads it.
bool z_dead_from(uint32_t at, ZWalk& walk) {
    for (;;) {
        if (at == kNoLine) return false;
        if (!first_visit(walk, at)) return true;
        if (walk.seen == kWalkLines) return false;
        switch (z_use(at)) {
        case kZWritten: return true;
        case kZUntouched: at = word_line_after(at); break;
        case kZSkip: {
            // A pair that may be rewritten skips from its second line.
            const Candidate* pair = candidate_at(at);
            uint32_t next = word_line_after(pair ? pair->second : at);
            if (next == kNoLine || !z_dead_from(next, walk)) return false;
            at = word_line_after(next);
            break;
        }
        case kZJump: {
            LineWords w;
            start_words(line_at(at), w);
            uint32_t target = jump_target(at, word(w, 1));
            at = target ? word_line_from(target) : kNoLine;
            break;
        }
        case kZUnknown: return false;
        }
    }
}

// The rewritten pair skips like the old one: the word after it runs when the
// result is not zero, the one after that when it is. Both now see the Z of
// an earlier instruction.
bool z_dead_after(const Candidate& c) {
    ZWalk walk;
    walk.seen = 0;
    first_visit(walk, c.first);
    uint32_t next = word_line_after(c.second);
    return next != kNoLine && z_dead_from(next, walk) && z_dead_from(word_line_after(next), walk);
}

void rewrite(const Candidate& c) {
    LineWords w;
    start_words(line_at(c.first), w);
    Word op = word(w, 0), reg = word(w, 1), dest = word(w, 2);
    static char text[2 * kWordSize + 16];
    snprintf(text, sizeof text, "%s %.*s %.*s ", is(op, "decf") ? "decfsz" : "incfsz", static_cast<int>(reg.n),
             reg.p, static_cast<int>(dest.n), dest.p);
    if (!fits(c.first, text) || !fits(c.second, kMarker13)) return;
    overwrite(c.first, text);
    overwrite(c.second, kMarker13);
}

}  // namespace

void peephole_incdec(uint32_t start, uint32_t end) {
    *put_operand(g_sweep.z_bit, kRegisterPrefix, static_cast<uint32_t>(g_status_bits.status_address), kOperandDigits,
                 g_status_bits.z_bit) = 0;
    g_sweep.open.open = false;
    g_sweep.candidates = 0;
    g_sweep.placed = 0;
    g_sweep.end = end;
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
    if ((g_status_bits.status_address & 0x7F) != kStatus || g_status_bits.z_bit != kZBit) return;
    for (int k = 0; k < g_sweep.candidates; k++)
        if (z_dead_after(g_sweep.candidate[k])) rewrite(g_sweep.candidate[k]);
}

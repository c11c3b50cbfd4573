// The peephole rewrites of pass 10, made in place in the stream being
// written. A rewritten instruction goes over the start of its own line; an
// instruction no longer needed becomes a marker line of dashes, which the
// assembler keeps in the listing but gives no program word. The blanks
// behind every copied line are the room that a longer replacement needs
// (forms/instruction.h).
#include <cstdio>
#include <cstring>

#include "assemble/opcodes.h"
#include "base/arena.h"
#include "base/text.h"
#include "forms/header.h"
#include "forms/instruction.h"
#include "forms/label.h"
#include "forms/operand.h"
#include "optimize/inplace.h"
#include "optimize/optimize.h"

using namespace peephole;

namespace {

enum PeepholeState { kIdle, kAfterZeroLoad, kAfterZeroStore, kAfterSkip, kAfterSkipGoto, kAfterIfLabel, kAfterBody };

struct Peephole {
    PeepholeState state;
    uint32_t first, second;    // the lines that started the pattern
    const char* flipped_skip;  // the skip that tests the other way: "btfsc" or "btfss"
    char store[kWordSize];     // the register of the zero store
    char if_label[8];          // the block's iF label
    char end_label[8];         // the block's bR label
    bool after_skip;           // the last instruction line was a skip
};

Peephole& g_peep = work_buffer<Peephole>();

// An instruction that may skip the next one. "movlw #0000" right behind it
// runs only sometimes, while the "movwf" after it always stores W: the pair
// is no zero store then. Only btfsc, btfss, decfsz and incfsz skip: a word
// that starts with another letter (in either case) is not looked up.
bool may_skip(Word word) {
    char c = static_cast<char>(word.p[0] | 0x20);
    if (c != 'b' && c != 'd' && c != 'i') return false;
    const OpcodeRow* row = find_opcode(word.p, word.n);
    return row && row->flow == kFlowSkip;
}

// Copies a word as a zero-terminated text (the word is shorter than a line).
void copy_word(char* out, Word w) {
    memcpy(out, w.p, w.n);
    out[w.n] = 0;
}

// Idle: does the line start a pattern?
void examine(uint32_t at, LazyWords& w) {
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
bool is_lower_case(Word w) {
    for (size_t i = 0; i < w.n; i++)
        if (w.p[i] >= 'A' && w.p[i] <= 'Z') return false;
    return true;
}

bool overwrites_w(LazyWords& w) {
    Word op = word(w, 0);
    const OpcodeRow* row = find_opcode(op.p, op.n);
    // Only mnemonics in lower case, as pass 9 writes them, are looked at.
    if (row && row->loads_w && is_lower_case(op)) return true;
    return is(op, "movf") && is(word(w, 2), "#0");
}

void zero_store() {
    char text[kWordSize + 16];
    snprintf(text, sizeof text, "clrf %s   ", g_peep.store);
    if (!fits(g_peep.first, text) || !fits(g_peep.second, kMarker11)) return;
    overwrite(g_peep.first, text);
    overwrite(g_peep.second, kMarker11);
}

// "goto _nnn_iN": the jump out of an if whose condition is false. The whole
// block-label form is asked for: a name such as "_001xiN" is an ordinary
// label, and a goto to it must stay (if it is defined nowhere, the
// assembler says so).
bool is_if_false_label(Word w) { return is_block_label(w.p, w.n) && is(Word{w.p + kSuffixAt, 2}, kSuffixIfFalse); }

void single_instruction_if() {
    overwrite(g_peep.first, g_peep.flipped_skip);
    if (fits(g_peep.second, kMarker12)) overwrite(g_peep.second, kMarker12);
}

// "#lbl label": the line that places the label. The directive word is
// compared exactly: the block labels are placed by pass 6's own "#lbl"
// lines, and a "#LBL" written in the source is not taken for one of them.
bool places_label(LazyWords& w, const char* label) { return is(word(w, 0), "#lbl") && is(word(w, 1), label); }

// The state machine of the first sweep, for the line L just written.
void step_state(uint32_t at, const char* line, LazyWords& w) {
    switch (g_peep.state) {
    case kIdle: examine(at, w); return;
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
        if (is_directive_line(line) || is_marker(line) || is_skip(word(w, 0)))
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
    LazyWords w;
    start_words(line, w);
    step_state(at, line, w);
    // Labels, directives and marker lines give no word and skip nothing.
    if (!is_directive_line(line) && !is_marker(line)) g_peep.after_skip = may_skip(word(w, 0));
}

// The pass-10 routine: copies one pass-9 group to the even stream as an
// instruction group with room behind every line, and lets the first sweep
// look at every line written.
namespace {

// The blanks of room, the line feed and the zero behind every line.
constexpr char kRoom[] = "          \n";
static_assert(sizeof kRoom == kLineRoom + 2);

}  // namespace

namespace {
const Run* g_optimizing;  // the run pass 10 was handed
}  // namespace

void pass10_prepare(Run& run) {
    g_optimizing = &run;
    peephole_reset();
}

int pass10_record(PassRecord& rec, bool&) {
    static char out[kLineBufferSize + 16];
    int lines = rec.nlines - 1;  // a passed-on statement brings its one line
    write_line_n(out, static_cast<size_t>(put_group_header(out, lines, rec.pos) - out));
    PassStream& s = g_even_stream;
    for (int i = 1; i <= lines; i++) {
        const char* text = rec.line[i];
        size_t len = static_cast<size_t>(strchrnul(text, '\n') - text);
        memcpy(out, text, len);  // len < kLineBufferSize: the blanks always fit
        memcpy(out + len, kRoom, sizeof kRoom);
        uint32_t at = s.cursor;
        write_line_n(out, len + sizeof kRoom - 1);
        peephole_step(at);
    }
    return 1 + lines;
}

int pass10_finish() {
    peephole_incdec(*g_optimizing, g_even_stream.start, g_even_stream.cursor);
    return 0;
}

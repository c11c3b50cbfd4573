// The peephole rewrites of pass 10, made in place in the stream being
// written. A rewritten instruction goes over the start of its own line; an
// instruction no longer needed becomes a marker line of dashes, which the
// assembler keeps in the listing but gives no program word. The ten blanks
// behind every copied line are the room that a longer replacement needs.
#include <cstdio>
#include <cstring>

#include "codegen/codegen.h"
#include "driver/arena.h"
#include "driver/text.h"
#include "optimize/optimize.h"

namespace {

constexpr size_t kWordSize = kLineBufferSize + 16;

// The first three words of a line, split at blanks and tabs.
struct LineWords {
    char w[3][kWordSize];
};

char* line_at(uint32_t at) { return reinterpret_cast<char*>(g_arena) + at; }

bool ends_word(char c) { return c == ' ' || c == '\t' || c == '\n' || c == 0; }

void split_words(const char* line, LineWords& out) {
    const char* p = line;
    for (int i = 0; i < 3; i++) {
        while (*p == ' ' || *p == '\t') p++;
        size_t n = 0;
        while (!ends_word(p[n])) n++;
        size_t k = n < kWordSize ? n : kWordSize - 1;
        memcpy(out.w[i], p, k);
        out.w[i][k] = 0;
        p += n;
    }
}

bool is(const char* word, const char* text) { return strcmp(word, text) == 0; }
bool is_skip(const char* word) { return is(word, "btfss") || is(word, "btfsc"); }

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
    char skip[8];             // "btfss" or "btfsc"
    char store[kWordSize];    // the register of the zero store
    char if_label[8];         // the block's "_iF" label
    char end_label[8];        // the block's "_bR" label
    bool after_skip;          // the last instruction line was a skip
};

Peephole& g_peep = work_buffer<Peephole>();
LineWords& g_words = work_buffer<LineWords>();

// An instruction that may skip the next one. "movlw #0000" right behind it
// runs only sometimes, while the "movwf" after it always stores W: the pair
// is no zero store then.
bool may_skip(const char* word) {
    static const char* const kSkips[] = {"btfss", "btfsc", "incfsz", "decfsz"};
    for (const char* m : kSkips)
        if (same_word(word, m)) return true;
    return false;
}

// Idle: does the line start a pattern?
void examine(uint32_t at, const LineWords& w) {
    g_peep.first = at;
    g_peep.state = kIdle;
    if (is(w.w[0], "movlw") && is(w.w[1], "#0000") && !g_peep.after_skip) {
        g_peep.state = kAfterZeroLoad;
    } else if (is_skip(w.w[0])) {
        strcpy(g_peep.skip, w.w[0]);
        g_peep.state = kAfterSkip;
    }
}

// The zero left in W by "movlw #0000" is dead when the next instruction
// replaces W without reading it. Only then may the pair become "clrf",
// which leaves W unchanged.
bool overwrites_w(const LineWords& w) {
    static const char* const kLoads[] = {"movlw", "clrw", "retlw"};
    for (const char* m : kLoads)
        if (is(w.w[0], m)) return true;
    return is(w.w[0], "movf") && is(w.w[2], "#0");
}

void zero_store() {
    char text[kWordSize + 16];
    snprintf(text, sizeof text, "clrf %s   ", g_peep.store);
    if (!fits(g_peep.first, text) || !fits(g_peep.second, kMarker11)) return;
    overwrite(g_peep.first, text);
    overwrite(g_peep.second, kMarker11);
}

// "goto _nnn_iN": the jump out of an if whose condition is false.
bool is_if_false_label(const char* w) {
    return strlen(w) == 7 && w[0] == '_' && w[5] == 'i' && w[6] == 'N';
}

void single_instruction_if() {
    overwrite(g_peep.first, is(g_peep.skip, "btfss") ? "btfsc" : "btfss");
    if (fits(g_peep.second, kMarker12)) overwrite(g_peep.second, kMarker12);
}

// The state machine of the first sweep, for the line L just written.
void step_state(uint32_t at, const char* line, const LineWords& w) {
    switch (g_peep.state) {
    case kIdle:
        examine(at, w);
        return;
    case kAfterZeroLoad:
        g_peep.second = at;
        if (!is(w.w[0], "movwf")) return examine(at, w);
        strcpy(g_peep.store, w.w[1]);
        g_peep.state = kAfterZeroStore;
        return;
    case kAfterZeroStore:
        if (line[0] == '-') return;  // a marker line is no instruction
        if (overwrites_w(w)) zero_store();
        return examine(at, w);
    case kAfterSkip:
        g_peep.second = at;
        if (!is(w.w[0], "goto") || !is_if_false_label(w.w[1])) return examine(at, w);
        strcpy(g_peep.if_label, w.w[1]);
        g_peep.if_label[6] = 'F';
        strcpy(g_peep.end_label, w.w[1]);
        g_peep.end_label[5] = 'b';
        g_peep.end_label[6] = 'R';
        g_peep.state = kAfterSkipGoto;
        return;
    case kAfterSkipGoto:
        if (is(w.w[0], "#lbl") && is(w.w[1], g_peep.if_label))
            g_peep.state = kAfterIfLabel;
        else
            examine(at, w);
        return;
    case kAfterIfLabel:
        if (line[0] == '#' || line[0] == '-' || is_skip(w.w[0]))
            examine(at, w);
        else
            g_peep.state = kAfterBody;  // the one instruction of the body
        return;
    case kAfterBody:
        if (is(w.w[0], "#lbl") && is(w.w[1], g_peep.end_label)) {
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
    LineWords& w = g_words;
    split_words(line, w);
    step_state(at, line, w);
    // Labels, directives and marker lines give no word and skip nothing.
    if (line[0] != '#' && line[0] != '-') g_peep.after_skip = may_skip(w.w[0]);
}

namespace {

// The line count K at the start of a group header "K file line".
int group_line_count(const char* header) {
    const char* p = header;
    while (*p == ' ' || *p == '\t') p++;
    int k = 0;
    for (; *p >= '0' && *p <= '9' && k < 100000; p++) k = 10 * k + (*p - '0');
    return k;
}

uint32_t next_line(uint32_t at) { return at + static_cast<uint32_t>(strlen(line_at(at))) + 1; }

// The second sweep: "incf"/"decf" followed by "btfss" on the Z bit becomes
// "incfsz"/"decfsz" and a marker line.
struct IncDec {
    bool open;
    uint32_t first;
    bool decrement;
    char reg[kWordSize], dest[kWordSize];
};

IncDec& g_incdec = work_buffer<IncDec>();

// Whether the line's first word starts with "d" or "i": no other line can
// open the pattern, and most lines need not be split at all.
bool may_open(const char* line) {
    while (*line == ' ' || *line == '\t') line++;
    return *line == 'd' || *line == 'i';
}

void incdec_line(uint32_t at, const char* z_bit) {
    if (!g_incdec.open && !may_open(line_at(at))) return;
    LineWords& w = g_words;
    split_words(line_at(at), w);
    if (!g_incdec.open) {
        if (is(w.w[0], "decf") || is(w.w[0], "incf")) {
            g_incdec = IncDec{true, at, is(w.w[0], "decf"), {}, {}};
            strcpy(g_incdec.reg, w.w[1]);
            strcpy(g_incdec.dest, w.w[2]);
        }
        return;
    }
    g_incdec.open = false;
    if (!is(w.w[0], "btfss") || !is(w.w[1], z_bit)) return;
    static char text[2 * kWordSize + 16];
    snprintf(text, sizeof text, "%s %s %s ", g_incdec.decrement ? "decfsz" : "incfsz", g_incdec.reg, g_incdec.dest);
    if (!fits(g_incdec.first, text) || !fits(at, kMarker13)) return;
    overwrite(g_incdec.first, text);
    overwrite(at, kMarker13);
}

}  // namespace

void peephole_incdec(uint32_t start, uint32_t end) {
    char z_bit[32];
    snprintf(z_bit, sizeof z_bit, "%%%04X.%d", g_status_bits.status_address, g_status_bits.z_bit);
    g_incdec.open = false;
    uint32_t at = start;
    while (at < end) {
        int lines = group_line_count(line_at(at));
        at = next_line(at);
        for (int i = 0; i < lines && at < end; i++) {
            incdec_line(at, z_bit);
            at = next_line(at);
        }
    }
}

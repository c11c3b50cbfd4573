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

// One word of a line, where it stands in the stream: compared in place,
// never copied.
struct Word {
    const char* p;
    size_t n;
};

// The first three words of a line, split at blanks and tabs. A word is split
// only when it is asked for: most lines are decided by their first word.
struct LineWords {
    const char* rest;  // where the next word is looked for
    int split;         // the words split so far
    Word w[3];
};

char* line_at(uint32_t at) { return reinterpret_cast<char*>(g_arena) + at; }

// The bytes that end a word: blank, tab, line feed (and the zero).
constexpr ByteSet kWordEnds(" \t\n");
bool ends_word(char c) { return kWordEnds[c]; }

void start_words(const char* line, LineWords& out) {
    out.rest = line;
    out.split = 0;
}

// Word i (0 to 2) of the line; a line with fewer words gives empty ones.
Word word(LineWords& lw, int i) {
    while (lw.split <= i) {
        const char* p = lw.rest;
        while (*p == ' ' || *p == '\t') p++;
        size_t n = 0;
        while (!ends_word(p[n])) n++;
        lw.w[lw.split++] = Word{p, n};
        lw.rest = p + n;
    }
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
    char if_label[8];         // the block's "_iF" label
    char end_label[8];        // the block's "_bR" label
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

// "goto _nnn_iN": the jump out of an if whose condition is false.
bool is_if_false_label(Word w) { return w.n == 7 && w.p[0] == '_' && w.p[5] == 'i' && w.p[6] == 'N'; }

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
        if (line[0] == '-') return;  // a marker line is no instruction
        if (overwrites_w(w)) zero_store();
        return examine(at, w);
    case kAfterSkip:
        g_peep.second = at;
        if (!is(word(w, 0), "goto") || !is_if_false_label(word(w, 1))) return examine(at, w);
        copy_word(g_peep.if_label, word(w, 1));
        g_peep.if_label[6] = 'F';
        copy_word(g_peep.end_label, word(w, 1));
        g_peep.end_label[5] = 'b';
        g_peep.end_label[6] = 'R';
        g_peep.state = kAfterSkipGoto;
        return;
    case kAfterSkipGoto:
        if (places_label(w, g_peep.if_label))
            g_peep.state = kAfterIfLabel;
        else
            examine(at, w);
        return;
    case kAfterIfLabel:
        if (line[0] == '#' || line[0] == '-' || is_skip(word(w, 0)))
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
    if (line[0] != '#' && line[0] != '-') g_peep.after_skip = may_skip(word(w, 0));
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
// "incfsz"/"decfsz" and a marker line. The register and destination words
// are kept where they stand: no line is rewritten while the pattern is open.
struct IncDec {
    bool open;
    uint32_t first;
    bool decrement;
    Word reg, dest;
};

IncDec& g_incdec = work_buffer<IncDec>();

// Whether the line's first word starts with "d" or "i": no other line can
// open the pattern, and most lines need not be split at all.
bool may_open(const char* line) {
    while (*line == ' ' || *line == '\t') line++;
    return *line == 'd' || *line == 'i';
}

// The replacement of the first line: "incfsz"/"decfsz", register and
// destination, each followed by a blank.
void incdec_text(char* out, size_t cap) {
    snprintf(out, cap, "%s %.*s %.*s ", g_incdec.decrement ? "decfsz" : "incfsz", static_cast<int>(g_incdec.reg.n),
             g_incdec.reg.p, static_cast<int>(g_incdec.dest.n), g_incdec.dest.p);
}

void incdec_line(uint32_t at, const char* z_bit) {
    const char* line = line_at(at);
    if (!g_incdec.open && !may_open(line)) return;
    LineWords w;
    start_words(line, w);
    Word op = word(w, 0);
    if (!g_incdec.open) {
        if (is(op, "decf") || is(op, "incf")) g_incdec = IncDec{true, at, is(op, "decf"), word(w, 1), word(w, 2)};
        return;
    }
    g_incdec.open = false;
    if (!is(op, "btfss") || !is(word(w, 1), z_bit)) return;
    static char text[2 * kWordSize + 16];
    incdec_text(text, sizeof text);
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

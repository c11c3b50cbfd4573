// Pass 5: block normalisation. Every record that opens a block ends with
// "{", every "}" starts its record, "} else {" and the end of a do loop are
// one record each, and an if with its statement on the same line becomes
// three records. A small state machine holds records in the output slots
// until it knows what the following record makes of them.
#include <cstdio>
#include <cstring>
#include <iterator>

#include "base/diag.h"
#include "base/text.h"
#include "defs/tokens.h"
#include "forms/header.h"
#include "front/front.h"
#include "front/records.h"

BlockState g_block_state;

namespace {

// The position of the last record given to the pass, where a fault found
// after it is reported.
SourcePos g_last_pos;

// The letters of a "} else {" record (its TextLine is kElseTextLine).
constexpr const char* kElseLetters = "}E{\n";

bool skeleton_is(const char* skel, const char* const* forms, size_t n) {
    for (size_t i = 0; i < n; i++)
        if (strcmp(skel, forms[i]) == 0) return true;
    return false;
}

// Length of a line counting its letters and its line feed.
size_t line_length(const char* line) { return strlen(line); }

// Position just after the first ")" that closes the condition.
int condition_end(const char* cls) {
    int depth = 0;
    for (int i = 0; cls[i] && cls[i] != '\n'; i++) {
        if (cls[i] == '(') depth++;
        if (cls[i] == ')' && depth-- == 1) return i + 1;
    }
    return static_cast<int>(strcspn(cls, "\n"));
}

// Appends the later record's line to the held one (merge_line): the held
// letters lose their line feed and get the later letters; the held tokens
// get a tab and the later tokens, and the count becomes the sum. False
// when the result would not fit in a record line.
bool merge_record(SlotRecord& held, const char* kind, const char* cls, const char* text) {
    char* h = held.line[kTextLine];
    int count = text_count(h) + text_count(text);
    static char merged[kRecordLines][kLineBufferSize];
    int nk = snprintf(merged[kKindLine], kLineBufferSize, "%.*s%s",
                      static_cast<int>(strcspn(held.line[kKindLine], "\n")), held.line[kKindLine], kind);
    int nc = snprintf(merged[kClassLine], kLineBufferSize, "%.*s%s",
                      static_cast<int>(strcspn(held.line[kClassLine], "\n")), held.line[kClassLine], cls);
    char tokens[2 * kLineBufferSize];
    TextToken first = all_text_tokens(h), second = all_text_tokens(text);
    snprintf(tokens, sizeof tokens, "%.*s\t%.*s", static_cast<int>(first.n), first.p, static_cast<int>(second.n),
             second.p);
    bool fits = nk < static_cast<int>(kLineBufferSize) && nc < static_cast<int>(kLineBufferSize) &&
                strlen(tokens) + 5 < kLineBufferSize && make_text_line(merged[kTextLine], count, tokens);
    if (!fits) return false;
    for (int k = kKindLine; k <= kTextLine; k++) memcpy(held.line[k], merged[k], kLineBufferSize);
    return true;
}

bool merge_into(int slot, const char* const* rec) {
    return merge_record(g_slot[slot], rec[kKindLine], rec[kClassLine], rec[kTextLine]);
}

// Slot 0 becomes the "} else {" record; it keeps its own header.
void make_else_slot() {
    SlotRecord& s = g_slot[0];
    snprintf(s.line[kKindLine], kLineBufferSize, "%s", kElseLetters);
    snprintf(s.line[kClassLine], kLineBufferSize, "%s", kElseLetters);
    snprintf(s.line[kTextLine], kLineBufferSize, "%s", kElseTextLine);
}

int drop(PlainMessage message) {
    report(message);
    g_block_state = kNormal;
    return kActDrop;
}

// At the end of the input nothing can follow that would set the state
// right: every message ends the run. It is reported at the held record that
// waited in vain (slot 0: the if or else without its "{", the while of a do
// loop), the last record of the input.
int fatal(PlainMessage message) {
    SourcePos held;
    read_record_header(g_slot[0].line[kHeader], held);
    report_fatal_at(held, message);
    g_block_state = kNormal;
    return kActFatal;
}

// The tokens of a TextLine cut after the first n: the head (with a tab and
// "{" appended) and the tail, each joined by tabs.
struct TokenCut {
    char head[kLineBufferSize];
    char tail[kLineBufferSize];
    int tail_count;
};

bool join_tokens(const TokenList& list, int from, int to, const char* extra, char* out) {
    size_t n = 0;
    out[0] = 0;
    for (int i = from; i < to; i++) {
        int k = snprintf(out + n, kLineBufferSize - n, "%s%s", i > from ? "\t" : "", list.token[i]);
        if (k < 0 || n + k >= kLineBufferSize) return false;
        n += k;
    }
    int k = snprintf(out + n, kLineBufferSize - n, "%s", extra);
    return k >= 0 && n + k < kLineBufferSize;
}

bool cut_tokens(const char* text, int n, TokenCut& cut) {
    static TokenList list;
    split_tokens(text, '\t', kTokensAt, list);
    if (n > list.count) return false;
    cut.tail_count = list.count - n;
    return join_tokens(list, 0, n, "\t{", cut.head) && join_tokens(list, n, list.count, "", cut.tail);
}

// An if with its statement on the same line: the if with "{", the
// statement, and a lone "}".
int split_one_line_if(const char* const* rec) {
    const char* kind = rec[kKindLine];
    const char* cls = rec[kClassLine];
    static TokenCut cut;
    int n = condition_end(cls);
    if (!cut_tokens(rec[kTextLine], n, cut)) return drop(Msg::kBadCode);
    char k0[kLineBufferSize], c0[kLineBufferSize], t0[kLineBufferSize], t1[kLineBufferSize];
    snprintf(k0, sizeof k0, "%.*s{\n", n, kind);
    snprintf(c0, sizeof c0, "%.*s{\n", n, cls);
    make_text_line(t0, n + 1, cut.head);
    make_text_line(t1, cut.tail_count, cut.tail);
    slot_set(0, rec, k0, c0, t0);
    slot_set(1, rec, kind + n, cls + n, t1);
    slot_set(2, rec, "}\n", "}\n", kCloseBraceTextLine);
    return 3;
}

int step_normal(const char* const* rec, const char* skel, size_t len) {
    static const char* const kPassed[] = {"", "I{", "}E{", "V{", "W{", "}W"};
    static const char* const kAwait[] = {"I", "V", "W", "}E"};
    if (skeleton_is(skel, kPassed, std::size(kPassed))) return kActWriteCurrent;
    if (strcmp(skel, "IC") == 0) return split_one_line_if(rec);
    if (strcmp(skel, "}") == 0) {
        if (len != 2) return drop(Msg::kCodeBeforeClose);
        g_block_state = kAfterClose;
        return kActHold;
    }
    if (skeleton_is(skel, kAwait, std::size(kAwait))) {
        g_block_state = kAwaitOpenBrace;
        return kActHold;
    }
    return drop(Msg::kBadCode);
}

int step_await_open_brace(const char* const* rec, const char* skel, size_t len) {
    if (len <= 1) return drop(Msg::kIfWithoutBrace1);
    if (strcmp(skel, "{") != 0) return drop(Msg::kIfWithoutBrace2);
    if (len != 2) return drop(Msg::kCodeAfterOpen);
    if (!merge_into(0, rec)) return drop(Msg::kBadCode);
    g_block_state = kNormal;
    return 1;
}

int step_after_close(const char* skel, size_t len) {
    if (strcmp(skel, "W") == 0) {
        g_block_state = kAfterCloseWhile;
        return kActHold;
    }
    if (len == 3 && strcmp(skel, "E{") == 0) {
        make_else_slot();
        g_block_state = kNormal;
        return 1;
    }
    if (len == 2 && strcmp(skel, "E") == 0) {
        g_block_state = kAfterCloseElse;
        return kActHold;
    }
    g_block_state = kNormal;
    return kActAgain + 1;
}

int step_after_close_else(const char* skel, size_t len) {
    if (len != 2 || strcmp(skel, "{") != 0) return drop(Msg::kElseWithoutBrace2);
    make_else_slot();
    g_block_state = kNormal;
    return 1;
}

// The held while line joins the "}" of slot 1: the end of a do loop.
bool merge_do_end() {
    SlotRecord& w = g_slot[0];
    return merge_record(g_slot[1], w.line[kKindLine], w.line[kClassLine], w.line[kTextLine]);
}

int step_after_close_while(const char* const* rec, const char* skel, size_t len) {
    if (strcmp(skel, "{") == 0) {
        // A "{" line here opens the while loop; like any "{" it stands alone.
        if (len != 2) return drop(Msg::kCodeAfterOpen);
        if (!merge_into(0, rec)) return drop(Msg::kBadCode);
        static SlotRecord swap;
        swap = g_slot[0];
        g_slot[0] = g_slot[1];
        g_slot[1] = swap;
        g_block_state = kNormal;
        return 2;
    }
    if (!merge_do_end()) return drop(Msg::kBadCode);
    for (int k = kKindLine; k <= kTextLine; k++) memcpy(g_slot[0].line[k], g_slot[1].line[k], kLineBufferSize);
    g_block_state = kNormal;
    return kActAgain + 1;
}

// The step at the end of the input: the state decides the last action.
int step_exhausted() {
    switch (g_block_state) {
    case kNormal: return kActEnd;
    case kAwaitOpenBrace: return fatal(Msg::kIfWithoutBrace3);
    case kAfterClose: g_block_state = kNormal; return kActEndAfter - 1;
    case kAfterCloseElse: return fatal(Msg::kElseWithoutBrace1);
    case kAfterCloseWhile:
        if (!merge_do_end()) return fatal(Msg::kBadCode);
        g_block_state = kNormal;
        return kActSlot1End;
    }
    return kActEnd;
}

}  // namespace

// The class letters a skeleton keeps: the block words and the braces.
constexpr ByteSet kSkeletonLetters("EIVW{}");

void block_skeleton(const char* cls, char* out) {
    int depth = 0, closings = 0, n = 0;
    for (const char* p = cls; *p && *p != '\n'; p++) {
        if (*p == '(') {
            depth++;
        } else if (*p == ')') {
            if (depth == 1) closings++;
            depth--;
        } else if (kSkeletonLetters[*p]) {
            out[n++] = *p;
        } else if (closings == 1) {
            if (n > 0) out[n++] = 'C';
            closings = 2;
        }
    }
    out[n] = 0;
}

int normalize_blocks(const char* const* rec) {
    if (!rec) return step_exhausted();
    char skel[kLineBufferSize];
    block_skeleton(rec[kClassLine], skel);
    size_t len = line_length(rec[kClassLine]);
    switch (g_block_state) {
    case kNormal: return step_normal(rec, skel, len);
    case kAwaitOpenBrace: return step_await_open_brace(rec, skel, len);
    case kAfterClose: return step_after_close(skel, len);
    case kAfterCloseElse: return step_after_close_else(skel, len);
    case kAfterCloseWhile: return step_after_close_while(rec, skel, len);
    }
    return kActDrop;
}

int carry_out_block_action(int code, const char* const* rec, bool& again, bool& ended) {
    again = ended = false;
    if (code == kActWriteCurrent && rec) {
        write_current(rec);
        return 1;
    }
    if (code >= 1 && code <= 3) {
        write_slots(code);
        return code;
    }
    if (code >= kActAgain + 1 && code <= kActAgain + 3) {
        write_slots(code - kActAgain);
        again = true;
        return code - kActAgain;
    }
    if (code == kActHold && rec) {
        g_slot[2] = g_slot[1];
        g_slot[1] = g_slot[0];
        slot_from_record(0, rec);
        return 0;
    }
    if (code == kActDrop && rec) return 0;
    if (code == kActFatal) return 0;
    ended = true;
    if (code == kActEnd) return 0;
    if (code <= kActEndAfter - 1 && code >= kActEndAfter - 3) {
        write_slots(kActEndAfter - code);
        return kActEndAfter - code;
    }
    if (code == kActSlot1End) {
        write_slot(1);
        return 1;
    }
    report(Msg::kInternalFault);
    return 0;
}

void pass5_prepare(Run&) {
    clear_slots();
    g_block_state = kNormal;
}

int pass5_record(PassRecord& rec, bool& again) {
    bool ended;
    g_last_pos = rec.pos;
    int code = normalize_blocks(rec.line);
    int written = carry_out_block_action(code, rec.line, again, ended);
    if (ended && !record_failed()) report(Msg::kInternalFault);
    return written;
}

int pass5_finish() {
    // At the end of the input the step is called until it ends the pass;
    // every state ends within two calls, so a longer run is a fault.
    int written = 0;
    for (int call = 0; call < 4; call++) {
        bool again, ended;
        int code = normalize_blocks(nullptr);
        written += carry_out_block_action(code, nullptr, again, ended);
        if (ended || record_level() == kFatal) return written;
    }
    report_at(g_last_pos, Msg::kInternalFault);
    return written;
}

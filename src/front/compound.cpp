// Pass 7: a condition joining two comparisons with one && or one || is
// split into two simple conditions of the same kind, with the jump and the
// label the short-circuit needs.
#include <cstdio>
#include <cstring>

#include "base/diag.h"
#include "defs/tokens.h"
#include "forms/label.h"
#include "forms/letters.h"
#include "forms/record_kind.h"
#include "front/front.h"
#include "front/records.h"

namespace {

// Where the depth of a split leaves a character or token: 0 both sides,
// 1 nowhere (the outer parentheses and the operator), 2 and more one side.
struct SplitWalk {
    int depth = 0;
    bool after = false;
    // Returns the depth at which the item is placed.
    int place(bool open, bool close, bool is_op) {
        if (open) depth++;
        int at = depth;
        if (is_op && at == 1) after = true;
        if (close) depth--;
        return at;
    }
};

// The operator must stand at depth 1 between exactly one inner group on
// each side; anything else at depth 1 would be lost by the split.
bool sides_well_formed(const char* cls, char op) {
    SplitWalk walk;
    int groups[2] = {0, 0}, ops = 0;
    for (const char* p = cls; *p && *p != '\n'; p++) {
        bool before = walk.after;
        int at = walk.place(*p == '(', *p == ')', *p == op);
        if (at == 2 && *p == '(') groups[before ? 1 : 0]++;
        if (at != 1) continue;
        if (*p == op)
            ops++;
        else if (*p != '(' && *p != ')')
            return false;
    }
    return ops == 1 && groups[0] == 1 && groups[1] == 1;
}

// Suffixes of the jump and label records of the or-split and the and-split.
struct Kinds {
    const char* or_jump;
    const char* or_label;
    const char* and_jump;
    const char* and_label;
};

// Records written per condition kind: with a jump name, the split writes
// left, the jump, the label and right; without, left and right.
const Kinds kIfRows = {kSuffixIfBody, kSuffixIfFalse, nullptr, nullptr};
const Kinds kWhileRows = {kSuffixWhileBody, kSuffixWhileFalse, nullptr, nullptr};
const Kinds kDoEndRows = {nullptr, nullptr, kSuffixEnd, kSuffixDoAgain};

const Kinds* condition_kind(const char* cls) {
    switch (record_kind(cls)) {
    case RecordKind::kIf: return &kIfRows;
    case RecordKind::kWhile: return &kWhileRows;
    case RecordKind::kDoEnd: return &kDoEndRows;
    default: return nullptr;
    }
}

}  // namespace

void count_logical(const char* cls, int& ands, int& ors) {
    int depth = 0;
    ands = ors = 0;
    for (const char* p = cls; *p && *p != '\n'; p++) {
        if (*p == '(') depth++;
        if (*p == ')') depth--;
        if (depth != 1) continue;
        ands += *p == kClassAnd;
        ors += *p == kClassOr;
    }
}

void split_condition(const char* line, char op, char* left, char* right) {
    SplitWalk walk;
    size_t nl = 0, nr = 0;
    for (const char* p = line; *p && *p != '\n'; p++) {
        bool before = !walk.after;
        int at = walk.place(*p == '(', *p == ')', *p == op);
        if (at == 0 || (at >= 2 && before)) left[nl++] = *p;
        if (at == 0 || (at >= 2 && !before)) right[nr++] = *p;
    }
    left[nl++] = right[nr++] = '\n';
    left[nl] = right[nr] = 0;
}

bool split_condition_tokens(const char* text, const char* op, char* left, char* right) {
    static TokenList list;
    split_tokens(text, '\t', kTokensAt, list);
    SplitWalk walk;
    char tokens[2][kLineBufferSize];
    size_t len[2] = {0, 0};
    int count[2] = {0, 0};
    bool fits = true;
    for (int i = 0; i < list.count; i++) {
        const char* t = list.token[i];
        bool before = !walk.after;
        int at = walk.place(strcmp(t, "(") == 0, strcmp(t, ")") == 0, strcmp(t, op) == 0);
        for (int s = 0; s < 2; s++) {
            bool to_side = at == 0 || (at >= 2 && before == (s == 0));
            if (!to_side) continue;
            int k = snprintf(tokens[s] + len[s], kLineBufferSize - len[s], "%s%s", count[s] ? "\t" : "", t);
            if (k < 0 || len[s] + k >= kLineBufferSize)
                fits = false;
            else
                len[s] += k;
            count[s]++;
        }
    }
    tokens[0][len[0]] = tokens[1][len[1]] = 0;
    return fits && make_text_line(left, count[0], tokens[0]) && make_text_line(right, count[1], tokens[1]);
}

// The right side of a && or || runs only when the left side lets it: of its
// letters that call for a warning, the last one gives it.
void right_side_check(const char* kind) {
    PlainMessage warning;
    for (const char* p = kind; *p && *p != '\n'; p++) {
        if (strchr("&+-=OS^abdfimopsx|~", *p))
            warning = Msg::kRightSideSkipped;
        else if (*p == kKindW)
            warning = Msg::kMindW;
    }
    if (warning.id != Msg::kNone) report(warning);
}

int split_compound(const char* const* rec) {
    const Kinds* kinds = condition_kind(rec[kClassLine]);
    if (!kinds) return 0;
    int ands, ors;
    count_logical(rec[kClassLine], ands, ors);
    if (ands == 0 && ors == 0) return 0;
    bool is_or = ors == 1 && ands == 0;
    bool is_and = ands == 1 && ors == 0;
    char op = is_or ? kClassOr : kClassAnd;
    if ((!is_or && !is_and) || !sides_well_formed(rec[kClassLine], op)) {
        report(Msg::kBadCondition);
        return 0;
    }
    static SlotRecord left, right;
    split_condition(rec[kKindLine], is_or ? kKindOr : kKindAnd, left.line[kKindLine], right.line[kKindLine]);
    split_condition(rec[kClassLine], op, left.line[kClassLine], right.line[kClassLine]);
    if (!split_condition_tokens(rec[kTextLine], is_or ? "||" : "&&", left.line[kTextLine], right.line[kTextLine])) {
        report(Msg::kBadCondition);
        return 0;
    }
    right_side_check(right.line[kKindLine]);
    const char* jump = is_or ? kinds->or_jump : kinds->and_jump;
    const char* label = is_or ? kinds->or_label : kinds->and_label;
    int block;
    read_block_number(rec[kKindLine], block);
    int n = 0;
    slot_set(n++, rec, left.line[kKindLine], left.line[kClassLine], left.line[kTextLine]);
    if (jump) {
        slot_jump(n++, rec, block, jump);
        slot_label(n++, rec, "@f", block, label);
    }
    slot_set(n++, rec, right.line[kKindLine], right.line[kClassLine], right.line[kTextLine]);
    return n;
}

void pass7_prepare(Run&) { clear_slots(); }

int pass7_record(PassRecord& rec, bool&) { return write_slots_or_current(split_compound(rec.line), rec.line); }

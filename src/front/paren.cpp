// Pass 8: the one parenthesised group inside a condition's parentheses is
// moved out into an expression record placed before the condition.
// Parentheses beyond that are refused.
#include <cstdio>
#include <cstring>

#include "base/diag.h"
#include "defs/tokens.h"
#include "forms/letters.h"
#include "forms/record_kind.h"
#include "front/front.h"
#include "front/records.h"

namespace {

// Depth of a character or token: "(" raises it before it is placed, ")"
// lowers it after. Depth 2 and more is the inner group.
struct GroupWalk {
    int depth = 0;
    // Places one item and returns its depth. For "(a(b)c)" the two outer parentheses, "a" and "c"
    // are at depth 1, while the inner "(", "b" and the inner ")" are at depth 2.
    int place(bool open, bool close) {
        if (open) depth++;
        int at = depth;
        if (close) depth--;
        return at;
    }
};

// Items at depth 1 or less, including the outer parentheses, go to outer. Inner-group items go to
// inner without their parentheses, so those parentheses appear in neither line. For "(a(b)c)"
// outer becomes "(ac)" and inner becomes "b".
void split_group_letters(const char* line, char* inner, char* outer) {
    GroupWalk walk;
    size_t ni = 0, no = 0;
    for (const char* p = line; *p && *p != '\n'; p++) {
        bool paren = *p == '(' || *p == ')';
        int at = walk.place(*p == '(', *p == ')');
        if (at <= 1)
            outer[no++] = *p;
        else if (!paren)
            inner[ni++] = *p;
    }
    inner[ni++] = outer[no++] = '\n';
    inner[ni] = outer[no] = 0;
}

bool split_group_tokens(const char* text, char* inner, char* outer) {
    static TokenList list;
    split_tokens(text, '\t', kTokensAt, list);
    GroupWalk walk;
    char tokens[2][kLineBufferSize];
    size_t len[2] = {0, 0};
    int count[2] = {0, 0};
    bool fits = true;
    for (int i = 0; i < list.count; i++) {
        const char* t = list.token[i];
        bool open = strcmp(t, "(") == 0, close = strcmp(t, ")") == 0;
        int at = walk.place(open, close);
        // Drops the inner group's "(" and ")" tokens so the token split matches the letter split.
        if (at >= 2 && (open || close)) continue;
        int s = at <= 1 ? 1 : 0;
        int k = snprintf(tokens[s] + len[s], kLineBufferSize - len[s], "%s%s", count[s] ? "\t" : "", t);
        if (k < 0 || len[s] + k >= kLineBufferSize)
            fits = false;
        else
            len[s] += k;
        // The count still grows when a side overflows; fits is already false, so the split is
        // rejected at the return.
        count[s]++;
    }
    tokens[0][len[0]] = tokens[1][len[1]] = 0;
    return fits && make_text_line(inner, count[0], tokens[0]) && make_text_line(outer, count[1], tokens[1]);
}

}  // namespace

int split_inner_group(const char* const* rec) {
    const char* cls = rec[kClassLine];
    int opens = 0;
    for (const char* p = cls; *p && *p != '\n'; p++) opens += *p == '(';
    // With at most one "(" there is no inner group, so the record is written unchanged.
    if (opens <= 1) return 0;
    // Refused records still return 0 after the message, so the caller writes them unchanged.
    if (opens > 2 || !is_condition(record_kind(cls))) {
        report(Msg::kBadGrouping);
        return 0;
    }
    SlotRecord& inner = g_slot[0];
    SlotRecord& outer = g_slot[1];
    split_group_letters(rec[kKindLine], inner.line[kKindLine], outer.line[kKindLine]);
    split_group_letters(cls, inner.line[kClassLine], outer.line[kClassLine]);
    if (!split_group_tokens(rec[kTextLine], inner.line[kTextLine], outer.line[kTextLine])) {
        report(Msg::kBadGrouping);
        return 0;
    }
    // Both records take the condition's header, so diagnostics on either point at the source line.
    // Slot 0, the inner expression, is written before slot 1, the condition.
    snprintf(inner.line[kHeader], kLineBufferSize, "%s", rec[kHeader]);
    snprintf(outer.line[kHeader], kLineBufferSize, "%s", rec[kHeader]);
    return 2;
}

void pass8_prepare(Run&) { clear_slots(); }

int pass8_record(PassRecord& rec, bool&) { return write_slots_or_current(split_inner_group(rec.line), rec.line); }

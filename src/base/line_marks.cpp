#include "base/line_marks.h"

namespace {

constexpr int kMarkedLines = 4096;

struct MarkedLine {
    SourcePos pos;
    uint8_t marks;
};

MarkedLine g_marked[kMarkedLines];
int g_count;
unsigned g_everywhere;  // the marks of a full table, which hold for every line

// Brace lines and the statements their jumps belong to. A full table moves
// no more findings: they stay at the brace's line.
struct MovedLine {
    SourcePos brace, statement;
};
MovedLine g_moved[kMarkedLines];
int g_moved_count;

bool same_line(SourcePos a, SourcePos b) { return a.file == b.file && a.line == b.line; }

}  // namespace

void line_marks_reset() {
    g_count = 0;
    g_moved_count = 0;
    g_everywhere = 0;
}

void mark_line(SourcePos pos, LineMark mark) {
    // Lines arrive in the order of their records: a line marked twice is
    // most often the last one marked.
    if (g_count > 0 && same_line(g_marked[g_count - 1].pos, pos)) {
        g_marked[g_count - 1].marks |= mark;
        return;
    }
    if (g_count == kMarkedLines) {
        g_everywhere |= mark;
        return;
    }
    g_marked[g_count++] = MarkedLine{pos, mark};
}

unsigned line_marks(SourcePos pos) {
    unsigned marks = g_everywhere;
    for (int k = 0; k < g_count; k++)
        if (same_line(g_marked[k].pos, pos)) marks |= g_marked[k].marks;
    return marks;
}

void move_jump_findings(SourcePos brace, SourcePos statement) {
    if (g_moved_count < kMarkedLines) g_moved[g_moved_count++] = MovedLine{brace, statement};
}

SourcePos jump_finding_line(SourcePos pos) {
    for (int k = 0; k < g_moved_count; k++)
        if (same_line(g_moved[k].brace, pos)) return g_moved[k].statement;
    return pos;
}

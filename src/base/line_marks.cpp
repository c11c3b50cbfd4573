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

bool same_line(SourcePos a, SourcePos b) { return a.file == b.file && a.line == b.line; }

}  // namespace

void line_marks_reset() {
    g_count = 0;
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

// The pass-10 routine: copies one pass-9 group to the even stream as an
// instruction group, "K file line" and then each line with its blanks of room
// at the end (forms/instruction.h), and lets the first peephole sweep look at
// every line written.
#include <cstring>

#include "base/arena.h"
#include "forms/header.h"
#include "forms/instruction.h"
#include "optimize/optimize.h"

namespace {

// The blanks of room, the line feed and the zero behind every line.
constexpr char kRoom[] = "          \n";
static_assert(sizeof kRoom == kLineRoom + 2);

}  // namespace

void pass10_prepare() { peephole_reset(); }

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
    peephole_incdec(g_even_stream.start, g_even_stream.cursor);
    return 0;
}

// The pass-9 routine: translates one statement record and writes its output
// group, "K\t" and the pass-8 header followed by K instruction lines, or
// "0\t" and the header followed by the statement's tokens when the record is
// passed on unchanged.
#include <cstring>

#include "base/diag.h"
#include "codegen/codegen.h"
#include "forms/header.h"
#include "forms/record.h"

namespace {

// A failed status-bit set-up is reported with the first record that is
// written, ahead of what that record reports itself; a record whose fatal
// error ends the run leaves it unreported.
bool g_setup_pending;
StatusBitFault g_setup_fault;

// A passed-on record's tokens as they stand, tab-separated, and a line
// feed: an empty line for a record of no tokens.
void write_token_line(const char* text) {
    static char line[kLineBufferSize + 1];
    TextToken tokens = all_text_tokens(text);
    memcpy(line, tokens.p, tokens.n);
    line[tokens.n] = '\n';
    write_line_n(line, tokens.n + 1);
}

}  // namespace

int pass9_write_group(const PassRecord& rec, int result) {
    static char header[kLineBufferSize + 16];
    if (result > kMaxStatementLines) {
        report(Msg::kStatementTooLarge);
        return 0;
    }
    // The line count and a tab in front of the record's header (it fits).
    write_line_n(header, static_cast<size_t>(put_counted_header(header, result, rec.line[kHeader]) - header));
    if (result == kPassOn) {
        write_token_line(rec.line[kTextLine]);
        return 2;
    }
    for (int i = 0; i < result; i++) write_line_n(g_line_buffer[i], static_cast<size_t>(g_line_length[i]));
    return result + 1;
}

Run* g_generating;

void codegen_reset(Run& run) {
    g_generating = &run;
    reset_flags();
    g_setup_pending = false;
    g_line_count = 0;
}

void pass9_prepare(Run& run) {
    codegen_reset(run);
    g_setup_pending = !setup_status_bits(run.status_bits, g_setup_fault);
}

int pass9_record(PassRecord& rec, bool&) {
    g_statement = Statement{rec.line[kHeader], rec.line[kKindLine], rec.line[kClassLine], rec.line[kTextLine]};
    int result = translate_statement();
    if (result == kDropRecord) return 0;
    int written = pass9_write_group(rec, result);
    if (g_setup_pending && record_level() != kFatal) {
        g_setup_pending = false;
        report_first(g_setup_fault.message, g_setup_fault.name);
    }
    return written;
}

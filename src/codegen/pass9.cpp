// The pass-9 routine: translates one statement record and writes its output
// group, "K\t" and the pass-8 header followed by K instruction lines, or
// "0\t" and the header followed by the statement's tokens when the record is
// passed on unchanged.
#include <cstring>

#include "codegen/codegen.h"
#include "base/diag.h"
#include "forms/header.h"
#include "forms/record.h"

namespace {

// A failed status-bit set-up is reported with the first record that is
// written, on its own line; the record's own report (if any) is kept aside
// and given on the routine's second call for the same record.
bool g_setup_pending;
char g_setup_message[kMessageSize];
bool g_own_report_pending;
int g_own_state;
char g_own_message[kMessageSize];

}  // namespace

int pass9_write_group(const PassRecord& rec, int result) {
    static char header[kLineBufferSize + 16];
    if (result > kMaxStatementLines) {
        set_error(kFatal, ":この行は大きすぎて展開できません、停止します\n");
        return 0;
    }
    // The line count and a tab in front of the record's header (it fits).
    write_line_n(header, static_cast<size_t>(put_counted_header(header, result, rec.line[kHeader]) - header));
    if (result == kPassOn) {
        const char* text = rec.line[kTextLine];
        size_t len = strlen(text);
        if (len >= kTokensAt)
            write_line_n(text + kTokensAt, len - kTokensAt);
        else
            write_line_n("\n", 1);
        return 2;
    }
    for (int i = 0; i < result; i++) write_line_n(g_line_buffer[i], static_cast<size_t>(g_line_length[i]));
    return result + 1;
}

namespace {

void report_setup_failure(bool& again) {
    g_setup_pending = false;
    g_own_state = g_error_state;
    memcpy(g_own_message, g_message, kMessageSize);
    g_own_report_pending = g_own_state != kNoError;
    g_error_state = kError;
    memcpy(g_message, g_setup_message, kMessageSize);
    again = g_own_report_pending;
}

}  // namespace

void codegen_reset() {
    reset_flags();
    g_setup_pending = false;
    g_own_report_pending = false;
    g_line_count = 0;
}

void pass9_prepare() {
    codegen_reset();
    if (!setup_status_bits()) {
        memcpy(g_setup_message, g_message, kMessageSize);
        g_setup_pending = true;
        g_error_state = kNoError;
    }
}

int pass9_record(PassRecord& rec, bool& again) {
    if (g_own_report_pending) {
        g_own_report_pending = false;
        g_error_state = g_own_state;
        memcpy(g_message, g_own_message, kMessageSize);
        return 0;
    }
    g_statement = Statement{rec.line[kHeader], rec.line[kKindLine], rec.line[kClassLine], rec.line[kTextLine]};
    int result = translate_statement();
    if (result == kDropRecord) return 0;
    int written = pass9_write_group(rec, result);
    if (g_setup_pending && g_error_state != kFatal) report_setup_failure(again);
    return written;
}

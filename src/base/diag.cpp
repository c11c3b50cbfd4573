#include "base/diag.h"

#include <cstdarg>
#include <cstdio>

#include "base/output.h"
#include "base/run_state.h"
#include "base/file_table.h"

int g_error_state;
char g_message[kMessageSize];
int g_error_count;
bool g_error_flag;
bool g_warning_pending;
char g_warning[kMessageSize];

namespace {

constexpr int kErrorLimit = 10;

void vformat_into(char* out, const char* fmt, va_list ap) {
    char conv[kMessageSize];
    utf8_to_cp932(fmt, conv, sizeof conv);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    vsnprintf(out, kMessageSize, conv, ap);
#pragma GCC diagnostic pop
}

}  // namespace

void set_error(int level, const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    vformat_into(g_message, fmt, ap);
    va_end(ap);
    g_error_state = level;
}

void set_error_text(int level, const char* message) {
    utf8_to_cp932(message, g_message, sizeof g_message);
    g_error_state = level;
}

void set_warning(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    vformat_into(g_warning, fmt, ap);
    va_end(ap);
    g_warning_pending = true;
}

void stop_run(int status) { throw RunStop{status}; }

void print_prefix(SourcePos pos) { out_printf("%s %d ", source_file_name(pos.file), pos.line); }

static void count_error() {
    g_error_flag = true;
    if (++g_error_count >= kErrorLimit) {
        out_printf("エラーの数が %d 個を超えたので、停止します\n", kErrorLimit);
        stop_run(1);
    }
}

void report_record(SourcePos pos) {
    if (g_error_state == kNoError) return;
    int level = g_error_state;
    g_error_state = kNoError;
    print_prefix(pos);
    out_text(g_message);
    if (level == kFatal) stop_run(1);
    count_error();
}

void report_unplaced() {
    if (g_error_state == kNoError) return;
    int level = g_error_state;
    g_error_state = kNoError;
    out_text(g_message);
    if (level == kFatal) stop_run(1);
    count_error();
}

void report_warning(SourcePos pos) {
    if (!g_warning_pending || !g_run.war_level) return;
    g_warning_pending = false;
    print_prefix(pos);
    out_text(g_warning);
}

void report_line_error(SourcePos pos, const char* message) {
    print_prefix(pos);
    out_text(message);
    count_error();
}

void diag_reset() {
    g_error_state = kNoError;
    g_message[0] = 0;
    g_error_count = 0;
    g_error_flag = false;
    g_warning_pending = false;
    g_warning[0] = 0;
}

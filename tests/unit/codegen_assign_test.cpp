// The assignment templates: each statement shape, as a pass-8 record, through
// pass 9; the lines, the flags left valid and the message or warning.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/arena.h"
#include "base/output.h"
#include "base/pass.h"
#include "codegen/codegen.h"
#include "codegen/shape_template.h"
#include "cp932_text.h"
#include "diag_helpers.h"
#include "forms/letters.h"
#include "forms/record.h"
#include "pic_lines.h"
#include "test_run.h"

namespace {

char g_buf[4][kLineBufferSize];

struct Result {
    std::string lines;  // joined with " / "
    std::string flags;  // "ZC", "Z_", "_C" or "__"
    std::string error;
    std::string warning;
};

// Translates the statement with the KindLine `kind` and the blank-separated
// tokens `tokens`; the ClassLine is derived unless given.
Result translate(const char* kind, const char* tokens, const char* classes = nullptr) {
    set_current_pass_for_test(9);
    stream_reset(g_odd_stream);
    test_run().status_bits = StatusBits{3, 2, 0, 5, kNoStatusBit};
    g_generating = &test_run();
    clear_record_diagnostics();
    std::string text, cls;
    int count = 0;
    for (const char* p = tokens; *p;) {
        while (*p == ' ') p++;
        const char* end = strchr(p, ' ');
        if (!end) end = p + strlen(p);
        text.append(count ? "\t" : "").append(p, end);
        count++;
        p = end;
    }
    for (const char* k = kind; *k; k++) cls += class_letter(*k);
    snprintf(g_buf[0], kLineBufferSize, "0 12\n");
    snprintf(g_buf[1], kLineBufferSize, "%s\n", kind);
    snprintf(g_buf[2], kLineBufferSize, "%s\n", classes ? classes : cls.c_str());
    make_text_line(g_buf[3], count, text.c_str());
    PassRecord rec{};
    for (int i = 0; i < 4; i++) rec.line[i] = g_buf[i];
    rec.nlines = 4;
    rec.pos = SourcePos{0, 12};
    bool again = false;
    pass9_record(rec, again);
    Result r;
    int result = 0;
    bool first = true;
    for (uint32_t at = g_odd_stream.start; at < g_odd_stream.cursor;) {
        const char* line = reinterpret_cast<const char*>(g_arena) + at;
        at += static_cast<uint32_t>(strlen(line)) + 1;
        if (first) {
            result = atoi(line);
            first = false;
            continue;
        }
        if (result == 0) break;
        std::string l(line);
        if (!l.empty() && l.back() == '\n') l.pop_back();
        r.lines += (r.lines.empty() ? "" : " / ") + l;
    }
    r.flags = std::string(1, g_flag_state.z_valid ? 'Z' : '_') + (g_flag_state.c_valid ? 'C' : '_');
    r.error = record_error();
    r.warning = record_warning();
    clear_record_diagnostics();
    return r;
}

const char* const kMacro = ":この行のマクロ文は展開できません\n";
const char* const kUndefined = ":未定義の変数名があるか、組込関数の書式が不正\n";
const char* const kSameAddress = ":同じアドレスに代入しています\n";
const char* const kSameOperands = ":同じアドレス同士の演算です\n";
const char* const kSameBit = ":同じビットアドレスに代入しています\n";

struct Case {
    const char* kind;
    const char* tokens;
    const char* lines;  // "" when refused
    const char* flags;
    const char* error;    // nullptr: none
    const char* warning;  // nullptr: none
};

// Registers r0 %0020, r1 %0021, r2 %0022; 16-bit i5 at 30, i6 at 40, i7 at
// 50; bits b1 %0025.1, b2 %0026.2, b3 %0027.3; STATUS at 3 (Z 2, C 0, RP0 5).
const Case kCases[] = {
    // Plain assignment.
    {"w=Y", "w = #0005", "movlw #0005", "__", nullptr, nullptr},
    {"w=Y", "w = #1234", "movlw #1234", "__", nullptr, nullptr},
    {"w=0", "w = %0020", "movf %0020 #0", "Z_", nullptr, nullptr},
    {"0=w", "%0020 = w", "movwf %0020", "__", nullptr, nullptr},
    {"0=Y", "%0020 = #0000", "clrf %0020", "Z_", nullptr, nullptr},
    {"0=Y", "%0020 = #0001", "movlw #0001 / movwf %0020", "__", nullptr, nullptr},
    {"0=1", "%0020 = %0021", "movf %0021 #0 / movwf %0020", "Z_", nullptr, nullptr},
    {"0=0", "%0020 = %0020", "movf %0020 #0 / movwf %0020", "Z_", nullptr, kSameAddress},
    {"5=w", "%00000030 = w", "movwf %0030 / clrf %0031", "__", nullptr, nullptr},
    {"5=Y", "%00000030 = #1234", "movlw #0034 / movwf %0030 / movlw #0012 / movwf %0031", "__", nullptr, nullptr},
    {"5=6", "%00000030 = %00000040", "movf %0040 #0 / movwf %0030 / movf %0041 #0 / movwf %0031", "__", nullptr,
     nullptr},
    {"5=5", "%00000030 = %00000030", "movf %0030 #0 / movwf %0030 / movf %0031 #0 / movwf %0031", "__", nullptr,
     kSameAddress},
    {"5=Y", "%000000FF = #0001", "movlw #0001 / movwf %00FF / movlw #0000 / movwf %0100", "__", nullptr, nullptr},
    {"B=B", "%0025.1 = %0026.2", "btfsc %0026.2 / bsf %0025.1 / btfss %0026.2 / bcf %0025.1", "__", nullptr, nullptr},
    {"B=B", "%0025.1 = %0025.1", "btfsc %0025.1 / bsf %0025.1 / btfss %0025.1 / bcf %0025.1", "__", nullptr, kSameBit},
    {"BbB", "%0025.1 -> %0026.2", "btfsc %0025.1 / bsf %0026.2 / btfss %0025.1 / bcf %0026.2", "__", nullptr, nullptr},
    {"BbB", "%0025.1 -> %0025.1", "btfsc %0025.1 / bsf %0025.1 / btfss %0025.1 / bcf %0025.1", "__", nullptr, kSameBit},
    {"B=Y", "%0025.1 = #0001", "bsf %0025.1", "__", nullptr, nullptr},
    {"B=Y", "%0025.1 = #0000", "bcf %0025.1", "__", nullptr, nullptr},
    {"B=Y", "%0025.1 = #0002", "", "__", kMacro, nullptr},
    {"YbB", "#0001 -> %0025.1", "bsf %0025.1", "__", nullptr, nullptr},
    {"YbB", "#0000 -> %0025.1", "bcf %0025.1", "__", nullptr, nullptr},
    {"0=5", "%0020 = %00000030", "", "__", kMacro, nullptr},
    {"0=f", "%0020 = foo", "", "__", kUndefined, nullptr},
    // Complement assignment.
    {"w=~w", "w = ~ w", "sublw #FF", "Z_", nullptr, nullptr},
    {"w=~0", "w = ~ %0020", "comf %0020 #0", "__", nullptr, nullptr},
    {"0=~w", "%0020 = ~ w", "movwf %0020 / comf %0020 #1", "__", nullptr, nullptr},
    {"0=~0", "%0020 = ~ %0020", "comf %0020 #1", "__", nullptr, nullptr},
    {"0=~1", "%0020 = ~ %0021", "movf %0021 #0 / movwf %0020 / comf %0020 #1", "__", nullptr, nullptr},
    {"5=~5", "%00000030 = ~ %00000030", "comf %0030 #1 / comf %0031 #1", "__", nullptr, nullptr},
    {"5=~6", "%00000030 = ~ %00000040",
     "movf %0040 #0 / movwf %0030 / comf %0030 #1 / movf %0041 #0 / movwf %0031 / comf %0031 #1", "__", nullptr,
     nullptr},
    {"0=~Y", "%0020 = ~ #0005", "", "__", kMacro, nullptr},

    // 8-bit compound assignment.
    {"wp0", "w += %0020", "addwf %0020 #0", "ZC", nullptr, nullptr},
    {"wa0", "w &= %0020", "andwf %0020 #0", "Z_", nullptr, nullptr},
    {"wm0", "w -= %0020", "", "__", kMacro, nullptr},
    {"wpY", "w += #0003", "addlw #0003", "ZC", nullptr, nullptr},
    {"wxY", "w ^= #0003", "xorlw #0003", "Z_", nullptr, nullptr},
    {"wmY", "w -= #0003", "", "__", kMacro, nullptr},
    {"0mw", "%0020 -= w", "subwf %0020 #1", "ZC", nullptr, nullptr},
    {"0ow", "%0020 |= w", "iorwf %0020 #1", "Z_", nullptr, nullptr},
    {"0m1", "%0020 -= %0021", "movf %0021 #0 / subwf %0020 #1", "ZC", nullptr, nullptr},
    {"0a1", "%0020 &= %0021", "movf %0021 #0 / andwf %0020 #1", "Z_", nullptr, nullptr},
    {"0xY", "%0020 ^= #0003", "movlw #0003 / xorwf %0020 #1", "Z_", nullptr, nullptr},
    {"0pY", "%0020 += #0003", "movlw #0003 / addwf %0020 #1", "ZC", nullptr, nullptr},
    {"0p0", "%0020 += %0020", "movf %0020 #0 / addwf %0020 #1", "ZC", nullptr, kSameAddress},
    {"0m0", "%0020 -= %0020", "clrf %0020", "Z_", nullptr, kSameAddress},
    {"0x0", "%0020 ^= %0020", "clrf %0020", "Z_", nullptr, kSameAddress},
    {"0a0", "%0020 &= %0020", "movf %0020 #1", "Z_", nullptr, kSameAddress},
    {"0o0", "%0020 |= %0020", "movf %0020", "Z_", nullptr, kSameAddress},
    // 8-bit three-operand assignment, destination W.
    {"w=w+0", "w = w + %0020", "addwf %0020 #0", "ZC", nullptr, nullptr},
    {"w=w-0", "w = w - %0020", "", "__", kMacro, nullptr},
    {"w=w&Y", "w = w & #0003", "andlw #0003", "Z_", nullptr, nullptr},
    {"w=0-w", "w = %0020 - w", "subwf %0020 #0", "ZC", nullptr, nullptr},
    {"w=0-1", "w = %0020 - %0021", "movf %0021 #0 / subwf %0020 #0", "ZC", nullptr, nullptr},
    {"w=0^Y", "w = %0020 ^ #0003", "movlw #0003 / xorwf %0020 #0", "Z_", nullptr, nullptr},
    {"w=Y-w", "w = #0003 - w", "sublw #0003", "ZC", nullptr, nullptr},
    {"w=Y-0", "w = #0003 - %0020", "movf %0020 #0 / sublw #0003", "ZC", nullptr, nullptr},
    {"w=Y|0", "w = #0003 | %0020", "movf %0020 #0 / iorlw #0003", "Z_", nullptr, nullptr},
    {"w=0+0", "w = %0020 + %0020", "movf %0020 #0 / addwf %0020 #0", "ZC", nullptr, kSameOperands},
    {"w=0-0", "w = %0020 - %0020", "clrw", "Z_", nullptr, kSameOperands},
    {"w=0|0", "w = %0020 | %0020", "movf %0020 #0", "Z_", nullptr, kSameOperands},
    {"w=w+w", "w = w + w", "", "__", kMacro, nullptr},
    // 8-bit three-operand assignment, destination a register.
    {"0=w+0", "%0020 = w + %0020", "addwf %0020 #1", "ZC", nullptr, nullptr},
    {"0=w-0", "%0020 = w - %0020", "comf %0020 #1 / incf %0020 #1 / addwf %0020 #1", "Z_", nullptr, nullptr},
    {"0=w&1", "%0020 = w & %0021", "andwf %0021 #0 / movwf %0020", "Z_", nullptr, nullptr},
    {"0=w-1", "%0020 = w - %0021", "movwf %0020 / movf %0021 #0 / subwf %0020 #1", "ZC", nullptr, nullptr},
    {"0=w+Y", "%0020 = w + #0003", "addlw #0003 / movwf %0020", "ZC", nullptr, nullptr},
    {"0=w-Y", "%0020 = w - #0003", "movwf %0020 / movlw #0003 / subwf %0020 #1", "ZC", nullptr, nullptr},
    {"0=0-w", "%0020 = %0020 - w", "subwf %0020 #1", "ZC", nullptr, nullptr},
    {"0=0|1", "%0020 = %0020 | %0021", "movf %0021 #0 / iorwf %0020 #1", "Z_", nullptr, nullptr},
    {"0=0-Y", "%0020 = %0020 - #0003", "movlw #0003 / subwf %0020 #1", "ZC", nullptr, nullptr},
    {"0=1^w", "%0020 = %0021 ^ w", "xorwf %0021 #0 / movwf %0020", "Z_", nullptr, nullptr},
    {"0=1+0", "%0020 = %0021 + %0020", "movf %0021 #0 / addwf %0020 #1", "ZC", nullptr, nullptr},
    {"0=1-0", "%0020 = %0021 - %0020", "movf %0020 #0 / subwf %0021 #0 / movwf %0020", "ZC", nullptr, nullptr},
    {"0=1-2", "%0020 = %0021 - %0022", "movf %0022 #0 / subwf %0021 #0 / movwf %0020", "ZC", nullptr, nullptr},
    {"0=1&Y", "%0020 = %0021 & #0003", "movlw #0003 / andwf %0021 #0 / movwf %0020", "Z_", nullptr, nullptr},
    {"0=Y-w", "%0020 = #0003 - w", "sublw #0003 / movwf %0020", "ZC", nullptr, nullptr},
    {"0=Y+0", "%0020 = #0003 + %0020", "movlw #0003 / addwf %0020 #1", "ZC", nullptr, nullptr},
    {"0=Y-0", "%0020 = #0003 - %0020", "movf %0020 #0 / sublw #0003 / movwf %0020", "ZC", nullptr, nullptr},
    {"0=Y|1", "%0020 = #0003 | %0021", "movlw #0003 / iorwf %0021 #0 / movwf %0020", "Z_", nullptr, nullptr},
    {"0=Y-1", "%0020 = #0003 - %0021", "movf %0021 #0 / sublw #0003 / movwf %0020", "ZC", nullptr, nullptr},
    {"0=0+0", "%0020 = %0020 + %0020", "movf %0020 #0 / addwf %0020 #1", "ZC", nullptr, kSameOperands},
    {"0=0^0", "%0020 = %0020 ^ %0020", "clrf %0020", "Z_", nullptr, kSameOperands},
    {"0=0&0", "%0020 = %0020 & %0020", "movf %0020 #1", "Z_", nullptr, kSameOperands},
    {"0=0|0", "%0020 = %0020 | %0020", "movf %0020", "Z_", nullptr, kSameOperands},
    {"0=1+1", "%0020 = %0021 + %0021", "movf %0021 #0 / addwf %0021 #0 / movwf %0020", "ZC", nullptr, kSameOperands},
    {"0=1-1", "%0020 = %0021 - %0021", "clrf %0020", "Z_", nullptr, kSameOperands},
    {"0=1&1", "%0020 = %0021 & %0021", "movf %0021 #0 / movwf %0020", "Z_", nullptr, kSameOperands},
    {"0=Y+Y", "%0020 = #0005 + #0006", "", "__", kMacro, nullptr},
    {"0=w+w", "%0020 = w + w", "", "__", kMacro, nullptr},
    {"0=5+1", "%0020 = %00000030 + %0021", "", "__", kMacro, nullptr},
    // 8-bit increment, decrement and complement in place.
    {"wi", "w ++", "addlw #1", "ZC", nullptr, nullptr},
    {"iw", "++ w", "addlw #1", "ZC", nullptr, nullptr},
    {"wd", "w --", "addlw #00FF", "ZC", nullptr, nullptr},
    {"dw", "-- w", "addlw #00FF", "ZC", nullptr, nullptr},
    {"0i", "%0020 ++", "incf %0020 #1", "Z_", nullptr, nullptr},
    {"i0", "++ %0020", "incf %0020 #1", "Z_", nullptr, nullptr},
    {"0d", "%0020 --", "decf %0020 #1", "Z_", nullptr, nullptr},
    {"d0", "-- %0020", "decf %0020 #1", "Z_", nullptr, nullptr},
    {"~w", "~ w", "sublw #FF", "Z_", nullptr, nullptr},
    {"~0", "~ %0020", "comf %0020 #1", "Z_", nullptr, nullptr},
    {"Yi", "#0001 ++", "", "__", kMacro, nullptr},
    // An expression moved out of a condition is computed into W.
    {"0+1", "%0020 + %0021", "movf %0021 #0 / addwf %0020 #0", "ZC", nullptr, nullptr},
    {"0&Y", "%0020 & #0003", "movlw #0003 / andwf %0020 #0", "Z_", nullptr, nullptr},
    {"5+6", "%00000030 + %00000040", "", "__", kMacro, nullptr},

    // 16-bit compound assignment.
    {"5pw", "%00000030 += w", "addwf %0030 #1 / btfsc %0003.0 / incf %0031 #1", "__", nullptr, nullptr},
    {"5mw", "%00000030 -= w", "subwf %0030 #1 / btfss %0003.0 / decf %0031 #1", "__", nullptr, nullptr},
    {"5p0", "%00000030 += %0020", "movf %0020 #0 / addwf %0030 #1 / btfsc %0003.0 / incf %0031 #1", "__", nullptr,
     nullptr},
    {"5m0", "%00000030 -= %0020", "movf %0020 #0 / subwf %0030 #1 / btfss %0003.0 / decf %0031 #1", "__", nullptr,
     nullptr},
    {"5p6", "%00000030 += %00000040",
     "movf %0040 #0 / addwf %0030 #1 / btfsc %0003.0 / incf %0031 #1 / movf %0041 #0 / addwf %0031 #1", "__", nullptr,
     nullptr},
    {"5m6", "%00000030 -= %00000040",
     "movf %0040 #0 / subwf %0030 #1 / btfss %0003.0 / decf %0031 #1 / movf %0041 #0 / subwf %0031 #1", "__", nullptr,
     nullptr},
    {"5pY", "%00000030 += #0005", "movlw #0005 / addwf %0030 #1 / btfsc %0003.0 / incf %0031 #1", "__", nullptr,
     nullptr},
    {"5pY", "%00000030 += #1234",
     "movlw #0034 / addwf %0030 #1 / btfsc %0003.0 / incf %0031 #1 / movlw #0012 / addwf %0031 #1", "__", nullptr,
     nullptr},
    {"5mY", "%00000030 -= #0005",
     "movlw #0005 / subwf %0030 #1 / btfss %0003.0 / decf %0031 #1 / movlw #0000 / subwf %0031 #1", "__", nullptr,
     nullptr},
    {"5a6", "%00000030 &= %00000040", "movf %0040 #0 / andwf %0030 #1 / movf %0041 #0 / andwf %0031 #1", "__", nullptr,
     nullptr},
    {"5o6", "%00000030 |= %00000040", "movf %0040 #0 / iorwf %0030 #1 / movf %0041 #0 / iorwf %0031 #1", "__", nullptr,
     nullptr},
    {"5xY", "%00000030 ^= #1234", "movlw #0034 / xorwf %0030 #1 / movlw #0012 / xorwf %0031 #1", "__", nullptr,
     nullptr},
    {"5p5", "%00000030 += %00000030", "bcf %0003.0 / rlf %0030 #1 / rlf %0031 #1", "__", nullptr, kSameAddress},
    {"5m5", "%00000030 -= %00000030", "clrf %0030 / clrf %0031", "Z_", nullptr, kSameAddress},
    {"5x5", "%00000030 ^= %00000030", "clrf %0030 / clrf %0031", "Z_", nullptr, kSameAddress},
    {"5a5", "%00000030 &= %00000030", "movf %0031 #1", "__", nullptr, kSameAddress},
    {"5o5", "%00000030 |= %00000030", "movf %0031 #1", "__", nullptr, kSameAddress},
    {"5aw", "%00000030 &= w", "", "__", kMacro, nullptr},
    {"5o0", "%00000030 |= %0020", "", "__", kMacro, nullptr},
    // 16-bit three-operand assignment.
    {"5=w+5", "%00000030 = w + %00000030", "addwf %0030 #1 / btfsc %0003.0 / incf %0031 #1", "__", nullptr, nullptr},
    {"5=5+w", "%00000030 = %00000030 + w", "addwf %0030 #1 / btfsc %0003.0 / incf %0031 #1", "__", nullptr, nullptr},
    {"5=5-w", "%00000030 = %00000030 - w", "subwf %0030 #1 / btfss %0003.0 / decf %0031 #1", "__", nullptr, nullptr},
    {"5=w-5", "%00000030 = w - %00000030",
     "comf %0030 #1 / incf %0030 #1 / btfsc %0003.2 / decf %0031 #1 / comf %0031 #1 / addwf %0030 #1 / "
     "btfsc %0003.0 / incf %0031 #1",
     "__", nullptr, nullptr},
    {"5=6+w", "%00000030 = %00000040 + w",
     "clrf %0031 / addwf %0040 #0 / movwf %0030 / btfsc %0003.0 / incf %0031 #1 / movf %0041 #0 / addwf %0031 #1", "__",
     nullptr, nullptr},
    {"5=w+6", "%00000030 = w + %00000040",
     "clrf %0031 / addwf %0040 #0 / movwf %0030 / btfsc %0003.0 / incf %0031 #1 / movf %0041 #0 / addwf %0031 #1", "__",
     nullptr, nullptr},
    {"5=w-6", "%00000030 = w - %00000040",
     "clrf %0031 / movwf %0030 / movf %0040 #0 / subwf %0030 #1 / btfss %0003.0 / decf %0031 #1 / movf %0041 #0 / "
     "subwf %0031 #1",
     "__", nullptr, nullptr},
    {"5=6-w", "%00000030 = %00000040 - w",
     "clrf %0031 / subwf %0040 #0 / movwf %0030 / btfss %0003.0 / decf %0031 #1 / movf %0041 #0 / addwf %0031 #1", "__",
     nullptr, nullptr},
    {"5=6+5", "%00000030 = %00000040 + %00000030",
     "movf %0040 #0 / addwf %0030 #1 / btfsc %0003.0 / incf %0031 #1 / movf %0041 #0 / addwf %0031 #1", "__", nullptr,
     nullptr},
    {"5=5-6", "%00000030 = %00000030 - %00000040",
     "movf %0040 #0 / subwf %0030 #1 / btfss %0003.0 / decf %0031 #1 / movf %0041 #0 / subwf %0031 #1", "__", nullptr,
     nullptr},
    {"5=6-5", "%00000030 = %00000040 - %00000030",
     "comf %0030 #1 / incf %0030 #1 / btfsc %0003.2 / decf %0031 #1 / comf %0031 #1 / "
     "movf %0040 #0 / addwf %0030 #1 / btfsc %0003.0 / incf %0031 #1 / movf %0041 #0 / addwf %0031 #1",
     "__", nullptr, nullptr},
    {"5=6|5", "%00000030 = %00000040 | %00000030", "movf %0040 #0 / iorwf %0030 #1 / movf %0041 #0 / iorwf %0031 #1",
     "__", nullptr, nullptr},
    {"5=Y+5", "%00000030 = #0102 + %00000030",
     "movlw #0002 / addwf %0030 #1 / btfsc %0003.0 / incf %0031 #1 / movlw #0001 / addwf %0031 #1", "__", nullptr,
     nullptr},
    {"5=5-Y", "%00000030 = %00000030 - #0102",
     "movlw #0002 / subwf %0030 #1 / btfss %0003.0 / decf %0031 #1 / movlw #0001 / subwf %0031 #1", "__", nullptr,
     nullptr},
    {"5=Y-5", "%00000030 = #0005 - %00000030",
     "comf %0030 #1 / incf %0030 #1 / btfsc %0003.2 / decf %0031 #1 / comf %0031 #1 / "
     "movlw #0005 / addwf %0030 #1 / btfsc %0003.0 / incf %0031 #1",
     "__", nullptr, nullptr},
    {"5=Y^5", "%00000030 = #1234 ^ %00000030", "movlw #0034 / xorwf %0030 #1 / movlw #0012 / xorwf %0031 #1", "__",
     nullptr, nullptr},
    {"5=6+7", "%00000030 = %00000040 + %00000050",
     "movf %0040 #0 / movwf %0030 / movf %0041 #0 / movwf %0031 / "
     "movf %0050 #0 / addwf %0030 #1 / btfsc %0003.0 / incf %0031 #1 / movf %0051 #0 / addwf %0031 #1",
     "__", nullptr, nullptr},
    {"5=6-7", "%00000030 = %00000040 - %00000050",
     "movf %0040 #0 / movwf %0030 / movf %0041 #0 / movwf %0031 / "
     "movf %0050 #0 / subwf %0030 #1 / btfss %0003.0 / decf %0031 #1 / movf %0051 #0 / subwf %0031 #1",
     "__", nullptr, nullptr},
    {"5=6&7", "%00000030 = %00000040 & %00000050",
     "movf %0040 #0 / movwf %0030 / movf %0041 #0 / movwf %0031 / "
     "movf %0050 #0 / andwf %0030 #1 / movf %0051 #0 / andwf %0031 #1",
     "__", nullptr, nullptr},
    {"5=6+Y", "%00000030 = %00000040 + #1234",
     "movlw #0034 / movwf %0030 / movlw #0012 / movwf %0031 / "
     "movf %0040 #0 / addwf %0030 #1 / btfsc %0003.0 / incf %0031 #1 / movf %0041 #0 / addwf %0031 #1",
     "__", nullptr, nullptr},
    {"5=Y-6", "%00000030 = #1234 - %00000040",
     "movlw #0034 / movwf %0030 / movlw #0012 / movwf %0031 / "
     "movf %0040 #0 / subwf %0030 #1 / btfss %0003.0 / decf %0031 #1 / movf %0041 #0 / subwf %0031 #1",
     "__", nullptr, nullptr},
    {"5=6-Y", "%00000030 = %00000040 - #0005",
     "movf %0040 #0 / movwf %0030 / movf %0041 #0 / movwf %0031 / "
     "movlw #0005 / subwf %0030 #1 / btfss %0003.0 / decf %0031 #1 / movlw #0000 / subwf %0031 #1",
     "__", nullptr, nullptr},
    {"5=Y&6", "%00000030 = #1234 & %00000040",
     "movf %0040 #0 / andlw #0034 / movwf %0030 / movf %0041 #0 / andlw #0012 / movwf %0031", "__", nullptr, nullptr},
    {"5=6+6", "%00000030 = %00000040 + %00000040",
     "bcf %0003.0 / rlf %0040 #0 / movwf %0030 / rlf %0041 #0 / movwf %0031", "_C", nullptr, kSameOperands},
    {"5=6-6", "%00000030 = %00000040 - %00000040", "clrf %0030 / clrf %0031", "Z_", nullptr, kSameOperands},
    {"5=6^6", "%00000030 = %00000040 ^ %00000040", "clrf %0030 / clrf %0031", "Z_", nullptr, kSameOperands},
    {"5=6&6", "%00000030 = %00000040 & %00000040", "movf %0040 #0 / movwf %0030 / movf %0041 #0 / movwf %0031", "__",
     nullptr, kSameOperands},
    {"5=5+5", "%00000030 = %00000030 + %00000030", "", "__", kMacro, nullptr},
    {"5=0+6", "%00000030 = %0020 + %00000040", "", "__", kMacro, nullptr},
    {"5=w&6", "%00000030 = w & %00000040", "", "__", kMacro, nullptr},
    {"5=w+w", "%00000030 = w + w", "", "__", kMacro, nullptr},
    {"5=Y+Y", "%00000030 = #0001 + #0002", "", "__", kMacro, nullptr},
    // 16-bit increment, decrement and complement in place.
    {"5i", "%00000030 ++", "incf %0030 #1 / btfsc %0003.2 / incf %0031 #1", "__", nullptr, nullptr},
    {"i5", "++ %00000030", "incf %0030 #1 / btfsc %0003.2 / incf %0031 #1", "__", nullptr, nullptr},
    {"5d", "%00000030 --", "movlw #1 / subwf %0030 #1 / btfss %0003.0 / decf %0031 #1", "__", nullptr, nullptr},
    {"d5", "-- %00000030", "movlw #1 / subwf %0030 #1 / btfss %0003.0 / decf %0031 #1", "__", nullptr, nullptr},
    {"~5", "~ %00000030", "comf %0030 #1 / comf %0031 #1", "__", nullptr, nullptr},

    // Shifts in place.
    {"0S=Y", "%0020 >> = #0003", "rrf %0020 #1 / rrf %0020 #1 / rrf %0020 #1", "_C", nullptr, nullptr},
    {"0S=Y", "%0020 >> = #0008", "", "__", ":Reg. >>= Lit. の Lit. は 1～7 まで\n", nullptr},
    {"0S=Y", "%0020 >> = #0000", "", "__", ":Reg. >>= Lit. の Lit. は 1～7 まで\n", nullptr},
    {"0s=Y", "%0020 << = #0007",
     "rlf %0020 #1 / rlf %0020 #1 / rlf %0020 #1 / rlf %0020 #1 / rlf %0020 #1 / rlf %0020 #1 / rlf %0020 #1", "_C",
     nullptr, nullptr},
    {"0s=Y", "%0020 << = #0010", "", "__", ":Reg. <<= Lit. の Lit. は 1～7 まで\n", nullptr},
    {"5S=Y", "%00000030 >> = #0002", "rrf %0031 #1 / rrf %0030 #1 / rrf %0031 #1 / rrf %0030 #1", "_C", nullptr,
     nullptr},
    {"5S=Y", "%00000030 >> = #0010", "", "__", ":Int. >>= Lit. の Lit. は 1～15 まで\n", nullptr},
    {"5s=Y", "%00000030 << = #0001", "rlf %0030 #1 / rlf %0031 #1", "_C", nullptr, nullptr},
    {"5s=Y", "%00000030 << = #0010", "", "__", ":Int. <<= Lit. の Lit. は 1～15 まで\n", nullptr},
    // Shifts with a copy.
    {"0=1SY", "%0020 = %0021 >> #0001", "movf %0021 #0 / movwf %0020 / rrf %0020 #1", "_C", nullptr, nullptr},
    {"0=1sY", "%0020 = %0021 << #0001", "movf %0021 #0 / movwf %0020 / rlf %0020 #1", "_C", nullptr, nullptr},
    {"0=0SY", "%0020 = %0020 >> #0002", "rrf %0020 #1 / rrf %0020 #1", "_C", nullptr, nullptr},
    {"0=0sY", "%0020 = %0020 << #0001", "rlf %0020 #1", "_C", nullptr, nullptr},
    {"0=0sY", "%0020 = %0020 << #0009", "", "__", ":Reg. = Reg. << Lit. の Lit. は 1～7 まで\n", nullptr},
    {"0=0SY", "%0020 = %0020 >> #0009", "", "__", ":Reg. = Reg. >> Lit. の Lit. は 1～7 まで\n", nullptr},
    {"5=6SY", "%00000030 = %00000040 >> #0001",
     "movf %0040 #0 / movwf %0030 / movf %0041 #0 / movwf %0031 / rrf %0031 #1 / rrf %0030 #1", "_C", nullptr, nullptr},
    {"5=6sY", "%00000030 = %00000040 << #0001",
     "movf %0040 #0 / movwf %0030 / movf %0041 #0 / movwf %0031 / rlf %0030 #1 / rlf %0031 #1", "_C", nullptr, nullptr},
    {"5=5SY", "%00000030 = %00000030 >> #0001", "rrf %0031 #1 / rrf %0030 #1", "_C", nullptr, nullptr},
    {"5=5sY", "%00000030 = %00000030 << #0001", "rlf %0030 #1 / rlf %0031 #1", "_C", nullptr, nullptr},
    {"5=6sY", "%00000030 = %00000040 << #0010", "", "__", ":Int. = Int. << Lit. の Lit. は 1～15 まで\n", nullptr},
    {"5=5SY", "%00000030 = %00000030 >> #0000", "", "__", ":Int. = Int. >> Lit. の Lit. は 1～15 まで\n", nullptr},
    {"0=5SY", "%0020 = %00000030 >> #0001", "", "__", kMacro, nullptr},

    // Bit operations.
    {"BaB", "%0025.1 &= %0026.2", "btfss %0026.2 / bcf %0025.1", "__", nullptr, nullptr},
    {"BoB", "%0025.1 |= %0026.2", "btfsc %0026.2 / bsf %0025.1", "__", nullptr, nullptr},
    {"BaY", "%0025.1 &= #0000", "bcf %0025.1", "__", nullptr, nullptr},
    {"BaY", "%0025.1 &= #0001", "nop", "__", nullptr, nullptr},
    {"BaY", "%0025.1 &= #0002", "", "__", kMacro, nullptr},
    {"BoY", "%0025.1 |= #0000", "nop", "__", nullptr, nullptr},
    {"BoY", "%0025.1 |= #0001", "bsf %0025.1", "__", nullptr, nullptr},
    {"BxY", "%0025.1 ^= #0000", "nop", "__", nullptr, nullptr},
    {"BpB", "%0025.1 += %0026.2", "", "__", kMacro, nullptr},
    {"Ba0", "%0025.1 &= %0020", "", "__", kMacro, nullptr},
    {"B=B&B", "%0025.1 = %0026.2 & %0027.3", "bsf %0025.1 / btfss %0026.2 / bcf %0025.1 / btfss %0027.3 / bcf %0025.1",
     "__", nullptr, nullptr},
    {"B=B|B", "%0025.1 = %0026.2 | %0027.3", "bcf %0025.1 / btfsc %0026.2 / bsf %0025.1 / btfsc %0027.3 / bsf %0025.1",
     "__", nullptr, nullptr},
    {"B=B&Y", "%0025.1 = %0026.2 & #0000", "bcf %0025.1", "__", nullptr, nullptr},
    {"B=Y&B", "%0025.1 = #0001 & %0026.2", "bsf %0025.1 / btfss %0026.2 / bcf %0025.1", "__", nullptr, nullptr},
    {"B=B|Y", "%0025.1 = %0026.2 | #0000", "bsf %0025.1 / btfss %0026.2 / bcf %0025.1", "__", nullptr, nullptr},
    {"B=Y|B", "%0025.1 = #0001 | %0026.2", "bsf %0025.1", "__", nullptr, nullptr},
    {"B=B^Y", "%0025.1 = %0026.2 ^ #0000", "bsf %0025.1 / btfss %0026.2 / bcf %0025.1", "__", nullptr, nullptr},
    {"B=Y^B", "%0025.1 = #0001 ^ %0026.2", "bsf %0025.1 / btfsc %0026.2 / bcf %0025.1", "__", nullptr, nullptr},
    {"B=B^Y", "%0025.1 = %0026.2 ^ #0002", "", "__", kMacro, nullptr},
    {"B=B+B", "%0025.1 = %0026.2 + %0027.3", "", "__", kMacro, nullptr},
    {"B=0&B", "%0025.1 = %0020 & %0027.3", "", "__", kMacro, nullptr},
    // The destination bit is also an operand: computed as a compound form.
    {"B=B&B", "%0025.1 = %0025.1 & %0027.3", "btfss %0027.3 / bcf %0025.1", "__", nullptr, nullptr},
    {"B=B|B", "%0025.1 = %0026.2 | %0025.1", "btfsc %0026.2 / bsf %0025.1", "__", nullptr, nullptr},
    {"B=B|Y", "%0025.1 = %0025.1 | #0000", "nop", "__", nullptr, nullptr},
    {"B=B&Y", "%0025.1 = %0025.1 & #0002", "", "__", kMacro, nullptr},

    // Built-in forms.
    {"f(0)", "swap ( %0020 )", "swapf %0020 #1", "__", nullptr, nullptr},
    {"f(0)", "SWAP ( %0020 )", "", "__", kUndefined, nullptr},
    {"f(Y)", "page ( #0001 )", "bsf %0003.5", "__", nullptr, nullptr},
    {"f(Y)", "page ( #0000 )", "bcf %0003.5", "__", nullptr, nullptr},
    {"f(Y)", "page ( #0002 )", "", "__", kUndefined, nullptr},
    {"f(Y)", "Page ( #0001 )", "", "__", kUndefined, nullptr},
    {"f(01)", "PUSH ( %0070 %0071 )", "movwf %0070 / swapf %0070 #1 / swapf %0003 #0 / movwf %0071", "__", nullptr,
     nullptr},
    {"f(01)", "push ( %0070 %0071 )", "movwf %0070 / swapf %0070 #1 / swapf %0003 #0 / movwf %0071", "__", nullptr,
     nullptr},
    {"f(01)", "POP ( %0070 %0071 )", "swapf %0071 #0 / movwf %0003 / swapf %0070 #0", "__", nullptr, nullptr},
    {"f(00)", "PUSH ( %0070 %0070 )", "", "__", kUndefined, nullptr},
    {"f(01)", "PULL ( %0070 %0071 )", "", "__", kUndefined, nullptr},
};

}  // namespace

TEST(Assignment, EveryShape) {
    for (const Case& c : kCases) {
        Result r = translate(c.kind, c.tokens);
        SCOPED_TRACE(std::string(c.kind) + ": " + c.tokens);
        EXPECT_EQ(r.lines, c.lines);
        EXPECT_EQ(r.flags, c.flags);
        EXPECT_EQ(r.error, c.error ? cp932(c.error) : "");
        EXPECT_EQ(r.warning, c.warning ? cp932(c.warning) : "");
    }
}

TEST(Assignment, ThreeTokensNeedAnAssignment) {
    Result r = translate("0e1", "%0020 == %0021");
    EXPECT_EQ(r.lines, "");
    EXPECT_EQ(r.error, cp932(kMacro));
}

TEST(Assignment, LongestShiftHas34Lines) {
    Result r = translate("5=6SY", "%00000030 = %00000040 >> #000F");
    size_t lines = 1;
    for (size_t at = r.lines.find(" / "); at != std::string::npos; at = r.lines.find(" / ", at + 1)) lines++;
    EXPECT_EQ(lines, 34u);
    EXPECT_EQ(r.lines.substr(0, 60), "movf %0040 #0 / movwf %0030 / movf %0041 #0 / movwf %0031 / ");
    EXPECT_EQ(r.lines.substr(r.lines.size() - 27), "rrf %0031 #1 / rrf %0030 #1");
    EXPECT_EQ(translate("5s=Y", "%00000030 << = #000F").flags, "_C");
}

TEST(Assignment, OperatorSymbol) {
    const char letters[] = "pmaxo=bi";
    const char symbols[] = "+-&^|???";
    for (int i = 0; letters[i]; i++) EXPECT_EQ(operator_symbol(letters[i]), symbols[i]) << letters[i];
}

// The bit operations that jump over their own lines, by their effect: for
// every value of the bits, the destination ends as the operator says and
// the operands are kept.
TEST(Assignment, BitOperationsComputeTheirResult) {
    struct BitCase {
        const char* kind;
        const char* tokens;  // b1 %0025.1, b2 %0026.2, b3 %0027.3
        int (*result)(int b1, int b2, int b3);
    };
    const BitCase cases[] = {
        {"BxB", "%0025.1 ^= %0026.2", [](int b1, int b2, int) { return b1 ^ b2; }},
        {"BxY", "%0025.1 ^= #0001", [](int b1, int, int) { return b1 ^ 1; }},
        {"~B", "~ %0025.1", [](int b1, int, int) { return b1 ^ 1; }},
        {"B=B^B", "%0025.1 = %0026.2 ^ %0027.3", [](int, int b2, int b3) { return b2 ^ b3; }},
        {"B=B^B", "%0025.1 = %0026.2 ^ %0025.1", [](int b1, int b2, int) { return b1 ^ b2; }},
        {"B=Y^B", "%0025.1 = #0001 ^ %0025.1", [](int b1, int, int) { return b1 ^ 1; }},
    };
    for (const BitCase& c : cases) {
        std::vector<std::string> lines;
        std::string joined = translate(c.kind, c.tokens).lines;
        for (size_t at = 0; at < joined.size();) {
            size_t end = joined.find(" / ", at);
            lines.push_back(joined.substr(at, end == std::string::npos ? end : end - at));
            at = end == std::string::npos ? joined.size() : end + 3;
        }
        for (int bits = 0; bits < 8; bits++) {
            int b1 = bits & 1, b2 = bits >> 1 & 1, b3 = bits >> 2 & 1;
            PicMachine m;
            m.reg[0x25] = static_cast<unsigned char>(b1 << 1);
            m.reg[0x26] = static_cast<unsigned char>(b2 << 2);
            m.reg[0x27] = static_cast<unsigned char>(b3 << 3);
            EXPECT_EQ(run_pic_lines(m, lines), PicExit::kFellThrough) << c.tokens;
            EXPECT_EQ(m.reg[0x25], c.result(b1, b2, b3) << 1) << c.tokens << " bits " << bits << ": " << joined;
            EXPECT_EQ(m.reg[0x26] | m.reg[0x27], b2 << 2 | b3 << 3) << c.tokens;
        }
    }
}

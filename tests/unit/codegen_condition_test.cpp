#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "base/diag.h"
#include "base/output.h"
#include "codegen/codegen.h"
#include "diag_helpers.h"
#include "forms/letters.h"

namespace {

char g_lines[4][1024];

// Translates a condition record of block `block` whose KindLine letters are
// `kinds` and whose tokens are the blank-separated `tokens`. Returns the
// generated lines joined by "; ", or the message when one was set.
std::string condition(int block, const char* kinds, const char* tokens) {
    snprintf(g_lines[0], sizeof g_lines[0], "0 12\n");
    snprintf(g_lines[1], sizeof g_lines[1], "%3d\t%s\n", block, kinds);
    size_t n = strlen(kinds);
    for (size_t i = 0; i < n; i++) g_lines[2][i] = class_letter(kinds[i]);
    g_lines[2][n] = '\n';
    g_lines[2][n + 1] = 0;
    std::string text;
    int count = 0;
    for (const char* p = tokens; *p;) {
        const char* end = strchr(p, ' ');
        if (!end) end = p + strlen(p);
        text.append("\t").append(p, end);
        count++;
        p = *end ? end + 1 : end;
    }
    snprintf(g_lines[3], sizeof g_lines[3], "%2d%s\n", count, text.c_str());
    g_statement = Statement{g_lines[0], g_lines[1], g_lines[2], g_lines[3]};
    clear_record_diagnostics();
    int result = translate_statement();
    if (record_failed()) {
        std::string error = record_error();
        clear_record_diagnostics();
        return error;
    }
    std::string out;
    for (int i = 0; i < result; i++) {
        std::string line = g_line_buffer[i];
        if (!line.empty() && line.back() == '\n') line.pop_back();
        out += (i ? "; " : "") + line;
    }
    return out;
}

std::string cp932(const char* utf8) {
    char buf[kMessageSize];
    utf8_to_cp932(utf8, buf, sizeof buf);
    return buf;
}

struct Case {
    int block;
    const char* kinds;
    const char* tokens;
    const char* lines;  // or the message
};

class Conditions : public ::testing::Test {
protected:
    void SetUp() override {
        g_status_bits = StatusBits{3, 2, 0, 5};
        codegen_reset();
    }
    void check(const Case* cases, size_t count) {
        for (size_t i = 0; i < count; i++) {
            const Case& c = cases[i];
            std::string want = c.lines[0] == ':' ? cp932(c.lines) : c.lines;
            EXPECT_EQ(condition(c.block, c.kinds, c.tokens), want) << c.tokens;
        }
    }
};

const char* const kMacro = ":この行のマクロ文は展開できません\n";
const char* const kUndefined = ":未定義の変数名があるか、組込関数の書式が不正\n";
const char* const kSameAddress = ":同じアドレス同士の比較です\n";

}  // namespace

TEST_F(Conditions, FlagTests) {
    const Case cases[] = {
        {1, "I(eY){", "if ( == #0000 ) {", "btfss %0003.2; goto _001_iN"},
        {1, "I(nY){", "if ( != #0000 ) {", "btfsc %0003.2; goto _001_iN"},
        {2, "W(lY){", "while ( >= #0000 ) {", "btfss %0003.0; goto _002_wN"},
        {2, "W(<Y){", "while ( < #0000 ) {", "btfsc %0003.0; goto _002_wN"},
        {3, "I(>Y){", "if ( > #00FF ) {", "btfss %0003.0; goto _003_iN"},
        {3, "I(gY){", "if ( <= #00FF ) {", "btfsc %0003.0; goto _003_iN"},
        {4, "}W(eY)", "} while ( == #0000 )", "btfsc %0003.2; goto _004_dN"},
        {4, "}W(nY)", "} while ( != #0000 )", "btfss %0003.2; goto _004_dN"},
        {4, "}W(lY)", "} while ( >= #0000 )", "btfsc %0003.0; goto _004_dN"},
        {4, "}W(<Y)", "} while ( < #0000 )", "btfss %0003.0; goto _004_dN"},
        {4, "}W(>Y)", "} while ( > #00FF )", "btfsc %0003.0; goto _004_dN"},
        {4, "}W(gY)", "} while ( <= #00FF )", "btfss %0003.0; goto _004_dN"},
        // Only the six combinations of letter and literal.
        {1, "I(>Y){", "if ( > #0000 ) {", kMacro},
        {1, "I(eY){", "if ( == #00FF ) {", kMacro},
        {1, "I(<Y){", "if ( < #00FF ) {", kMacro},
        {1, "I(e0){", "if ( == %0020 ) {", kMacro},
        {1, "I(ef){", "if ( == foo ) {", kUndefined},
    };
    check(cases, std::size(cases));
}

TEST_F(Conditions, FlagTestWarnsOnInvalidFlag) {
    reset_flags();
    note_flags("_C_");
    condition(1, "I(eY){", "if ( == #0000 ) {");
    EXPECT_EQ(record_warning(), cp932(":(警告)直前の式では Z フラグは無変化／不定です\n"));
    condition(1, "I(lY){", "if ( >= #0000 ) {");
    EXPECT_EQ(record_warning(), "");
    reset_flags();
    note_flags("Z__");
    EXPECT_EQ(condition(1, "}W(gY)", "} while ( <= #00FF )"), "btfss %0003.0; goto _001_dN");
    EXPECT_EQ(record_warning(), cp932(":(警告)直前の式では C フラグは無変化／不定です\n"));
    // A condition leaves the flag state as it was.
    condition(1, "I(0e1){", "if ( %0020 == %0021 ) {");
    EXPECT_TRUE(g_flag_state.z_valid);
    EXPECT_FALSE(g_flag_state.c_valid);
}

TEST_F(Conditions, StepAndTest) {
    const Case cases[] = {
        {1, "I(d0eY){", "if ( -- %0020 == #0000 ) {", "decfsz %0020 #1; goto _001_iN"},
        {1, "I(i0eY){", "if ( ++ %0020 == #0000 ) {", "incfsz %0020 #1; goto _001_iN"},
        {2, "W(d0eY){", "while ( -- %0021 == #0000 ) {", "decfsz %0021 #1; goto _002_wN"},
        {2, "W(i0eY){", "while ( ++ %0021 == #0000 ) {", "incfsz %0021 #1; goto _002_wN"},
        {3, "}W(d0nY)", "} while ( -- %0022 != #0000 )", "decfsz %0022 #1; goto _003_dN"},
        {3, "}W(i0nY)", "} while ( ++ %0022 != #0000 )", "incfsz %0022 #1; goto _003_dN"},
        {1, "I(d0eY){", "if ( -- %0020 == #0001 ) {", kMacro},
        {1, "I(d0nY){", "if ( -- %0020 != #0000 ) {", kMacro},
        {3, "}W(d0eY)", "} while ( -- %0022 == #0000 )", kMacro},
    };
    check(cases, std::size(cases));
}

TEST_F(Conditions, EightBitPrologues) {
    const Case cases[] = {
        {5, "I(0e1){", "if ( %0020 == %0021 ) {", "movf %0021 #0; subwf %0020 #0; btfss %0003.2; goto _005_iN"},
        {5, "I(0>1){", "if ( %0020 > %0021 ) {", "movf %0020 #0; subwf %0021 #0; btfsc %0003.0; goto _005_iN"},
        {5, "I(0eY){", "if ( %0020 == #0005 ) {", "movlw #0005; subwf %0020 #0; btfss %0003.2; goto _005_iN"},
        {5, "I(0gY){", "if ( %0020 <= #0005 ) {", "movf %0020 #0; sublw #0005; btfss %0003.0; goto _005_iN"},
        {5, "I(Y>0){", "if ( #0005 > %0020 ) {", "movlw #0005; subwf %0020 #0; btfsc %0003.0; goto _005_iN"},
        {5, "I(Yl0){", "if ( #0005 >= %0020 ) {", "movf %0020 #0; sublw #0005; btfss %0003.0; goto _005_iN"},
        {5, "I(0nw){", "if ( %0020 != w ) {", "subwf %0020 #0; btfsc %0003.2; goto _005_iN"},
        {3, "W(w>0){", "while ( w > %0020 ) {", "subwf %0020 #0; btfsc %0003.0; goto _003_wN"},
        {5, "I(Y<w){", "if ( #0005 < w ) {", "sublw #0005; btfsc %0003.0; goto _005_iN"},
        // w >= 5 is 5 <= w, tested on 5 - w: two tests.
        {5, "I(wlY){", "if ( w >= #0005 ) {", "sublw #0005; btfsc %0003.2; goto +3; btfsc %0003.0; goto _005_iN"},
    };
    check(cases, std::size(cases));
}

TEST_F(Conditions, EightBitTails) {
    // Register against W, so that the letter is tested as written.
    const Case cases[] = {
        {7, "I(0ew){", "if ( %0020 == w ) {", "subwf %0020 #0; btfss %0003.2; goto _007_iN"},
        {7, "I(0nw){", "if ( %0020 != w ) {", "subwf %0020 #0; btfsc %0003.2; goto _007_iN"},
        {7, "I(0<w){", "if ( %0020 < w ) {", "subwf %0020 #0; btfsc %0003.0; goto _007_iN"},
        {7, "I(0lw){", "if ( %0020 >= w ) {", "subwf %0020 #0; btfss %0003.0; goto _007_iN"},
        {7, "I(0>w){", "if ( %0020 > w ) {",
         "subwf %0020 #0; btfss %0003.0; goto _007_iN; btfsc %0003.2; goto _007_iN"},
        {7, "I(0gw){", "if ( %0020 <= w ) {", "subwf %0020 #0; btfsc %0003.2; goto +3; btfsc %0003.0; goto _007_iN"},
        {2, "}W(0ew)", "} while ( %0020 == w )", "subwf %0020 #0; btfsc %0003.2; goto _002_dN"},
        {2, "}W(0nw)", "} while ( %0020 != w )", "subwf %0020 #0; btfss %0003.2; goto _002_dN"},
        {2, "}W(0<w)", "} while ( %0020 < w )", "subwf %0020 #0; btfss %0003.0; goto _002_dN"},
        {2, "}W(0lw)", "} while ( %0020 >= w )", "subwf %0020 #0; btfsc %0003.0; goto _002_dN"},
        {2, "}W(0>w)", "} while ( %0020 > w )", "subwf %0020 #0; btfss %0003.0; goto +3; btfss %0003.2; goto _002_dN"},
        {2, "}W(0gw)", "} while ( %0020 <= w )",
         "subwf %0020 #0; btfsc %0003.2; goto _002_dN; btfss %0003.0; goto _002_dN"},
    };
    check(cases, std::size(cases));
}

TEST_F(Conditions, SixteenBit) {
    const Case cases[] = {
        {5, "I(5<Y){", "if ( %00000040 < #0005 ) {",
         "movlw #0000; subwf %0041 #0; btfss %0003.0; goto +7; btfss %0003.2; goto _005_iN; "
         "movlw #0005; subwf %0040 #0; btfsc %0003.0; goto _005_iN"},
        {9, "}W(5n6)", "} while ( %00000040 != %00000042 )",
         "movf %0043 #0; subwf %0041 #0; btfss %0003.2; goto _009_dN; "
         "movf %0042 #0; subwf %0040 #0; btfss %0003.2; goto _009_dN"},
        {9, "I(5e6){", "if ( %00000040 == %00000042 ) {",
         "movf %0043 #0; subwf %0041 #0; btfss %0003.2; goto _009_iN; "
         "movf %0042 #0; subwf %0040 #0; btfss %0003.2; goto _009_iN"},
        {9, "}W(5eY)", "} while ( %00000040 == #1234 )",
         "movlw #0012; subwf %0041 #0; btfss %0003.2; goto +5; "
         "movlw #0034; subwf %0040 #0; btfsc %0003.2; goto _009_dN"},
        {9, "W(5nY){", "while ( %00000040 != #1234 ) {",
         "movlw #0012; subwf %0041 #0; btfss %0003.2; goto +5; "
         "movlw #0034; subwf %0040 #0; btfsc %0003.2; goto _009_wN"},
        // #0102 > n is n < #0102: the mirrored letter on the same arrangement.
        {9, "I(Y>5){", "if ( #0102 > %00000040 ) {",
         "movlw #0001; subwf %0041 #0; btfss %0003.0; goto +7; btfss %0003.2; goto _009_iN; "
         "movlw #0002; subwf %0040 #0; btfsc %0003.0; goto _009_iN"},
        {9, "}W(5<6)", "} while ( %00000040 < %00000042 )",
         "movf %0043 #0; subwf %0041 #0; btfss %0003.0; goto _009_dN; btfss %0003.2; goto +5; "
         "movf %0042 #0; subwf %0040 #0; btfss %0003.0; goto _009_dN"},
        {9, "I(5>Y){", "if ( %00000040 > #0000 ) {",
         "movlw #0000; subwf %0041 #0; btfss %0003.0; goto _009_iN; btfss %0003.2; goto +7; "
         "movlw #0000; subwf %0040 #0; btfss %0003.0; goto _009_iN; btfsc %0003.2; goto _009_iN"},
        {9, "}W(5>Y)", "} while ( %00000040 > #0000 )",
         "movlw #0000; subwf %0041 #0; btfss %0003.0; goto +9; btfss %0003.2; goto _009_dN; "
         "movlw #0000; subwf %0040 #0; btfss %0003.0; goto +3; btfss %0003.2; goto _009_dN"},
        {9, "I(5lY){", "if ( %00000040 >= #FFFF ) {",
         "movlw #00FF; subwf %0041 #0; btfss %0003.0; goto _009_iN; btfss %0003.2; goto +5; "
         "movlw #00FF; subwf %0040 #0; btfss %0003.0; goto _009_iN"},
        {9, "}W(5lY)", "} while ( %00000040 >= #FFFF )",
         "movlw #00FF; subwf %0041 #0; btfss %0003.0; goto +7; btfss %0003.2; goto _009_dN; "
         "movlw #00FF; subwf %0040 #0; btfsc %0003.0; goto _009_dN"},
        {9, "W(5g6){", "while ( %00000040 <= %00000042 ) {",
         "movf %0043 #0; subwf %0041 #0; btfss %0003.0; goto +9; btfss %0003.2; goto _009_wN; "
         "movf %0042 #0; subwf %0040 #0; btfss %0003.0; goto +3; btfss %0003.2; goto _009_wN"},
        {9, "}W(Yl5)", "} while ( #0100 >= %00000040 )",
         "movlw #0001; subwf %0041 #0; btfss %0003.0; goto _009_dN; btfss %0003.2; goto +7; "
         "movlw #0000; subwf %0040 #0; btfss %0003.0; goto _009_dN; btfsc %0003.2; goto _009_dN"},
    };
    check(cases, std::size(cases));
}

TEST_F(Conditions, Bits) {
    const Case cases[] = {
        {1, "I(BeY){", "if ( %0030.3 == #0000 ) {", "btfsc %0030.3; goto _001_iN"},
        {1, "I(BeY){", "if ( %0030.3 == #0001 ) {", "btfss %0030.3; goto _001_iN"},
        {1, "I(YnB){", "if ( #0000 != %0030.3 ) {", "btfss %0030.3; goto _001_iN"},
        {1, "I(BnY){", "if ( %0030.3 != #0001 ) {", "btfsc %0030.3; goto _001_iN"},
        {2, "}W(BeY)", "} while ( %0030.3 == #0000 )", "btfss %0030.3; goto _002_dN"},
        {2, "}W(YeB)", "} while ( #0001 == %0030.3 )", "btfsc %0030.3; goto _002_dN"},
        {2, "}W(BnY)", "} while ( %0030.3 != #0000 )", "btfsc %0030.3; goto _002_dN"},
        {2, "}W(BnY)", "} while ( %0030.3 != #0001 )", "btfss %0030.3; goto _002_dN"},
        {1, "I(BeB){", "if ( %0030.3 == %0031.0 ) {",
         "btfsc %0030.3; goto +4; btfsc %0031.0; goto _001_iN; goto +3; btfss %0031.0; goto _001_iN"},
        {1, "W(BnB){", "while ( %0030.3 != %0031.0 ) {",
         "btfsc %0030.3; goto +4; btfss %0031.0; goto _001_wN; goto +3; btfsc %0031.0; goto _001_wN"},
        {2, "}W(BeB)", "} while ( %0030.3 == %0031.0 )",
         "btfsc %0030.3; goto +4; btfss %0031.0; goto _002_dN; goto +3; btfsc %0031.0; goto _002_dN"},
        {2, "}W(BnB)", "} while ( %0030.3 != %0031.0 )",
         "btfsc %0030.3; goto +4; btfsc %0031.0; goto _002_dN; goto +3; btfss %0031.0; goto _002_dN"},
        // The same bit on both sides is accepted.
        {1, "I(BeB){", "if ( %0030.3 == %0030.3 ) {",
         "btfsc %0030.3; goto +4; btfsc %0030.3; goto _001_iN; goto +3; btfss %0030.3; goto _001_iN"},
        {1, "I(BeY){", "if ( %0030.3 == #0002 ) {", kMacro},
        {1, "I(B<Y){", "if ( %0030.3 < #0001 ) {", kMacro},
        {1, "I(B>B){", "if ( %0030.3 > %0031.0 ) {", kMacro},
    };
    check(cases, std::size(cases));
}

TEST_F(Conditions, RefusedPairs) {
    const Case cases[] = {
        {1, "I(0e0){", "if ( %0020 == %0020 ) {", kSameAddress},
        {1, "}W(5<5)", "} while ( %00000040 < %00000040 )", kSameAddress},
        {1, "I(0e5){", "if ( %0020 == %00000040 ) {", kMacro},
        {1, "I(we5){", "if ( w == %00000040 ) {", kMacro},
        {1, "I(YeY){", "if ( #0001 == #0001 ) {", kMacro},
        {1, "I(5eX){", "if ( %00000040 == #00010000 ) {", kMacro},
        {1, "I(wew){", "if ( w == w ) {", kMacro},
        {1, "I(0ef){", "if ( %0020 == foo ) {", kUndefined},
        // Seven tokens that are no condition.
        {1, "0=1+2+3", "%0020 = %0021 + %0022 + %0023", kMacro},
    };
    check(cases, std::size(cases));
}

TEST_F(Conditions, EveryLetterOfEveryEightBitPair) {
    // Each pair and letter gives a prologue of 1 or 2 lines and a tail of 2 or 4.
    const char* pairs[][2] = {{"0", "1"}, {"0", "w"}, {"w", "0"}, {"0", "Y"}, {"Y", "0"}, {"Y", "w"}, {"w", "Y"}};
    auto text = [](const char* k) {
        return std::string(k[0] == '0' ? "%0020" : k[0] == '1' ? "%0021" : k[0] == 'w' ? "w" : "#0005");
    };
    const char* ops[][2] = {{"e", "=="}, {"n", "!="}, {"<", "<"}, {">", ">"}, {"l", ">="}, {"g", "<="}};
    for (auto& p : pairs)
        for (auto& o : ops)
            for (int kind = 0; kind < 3; kind++) {
                std::string kinds = std::string(kind == 2 ? "}W("
                                                : kind    ? "W("
                                                          : "I(") +
                                    p[0] + o[0] + p[1] + (kind == 2 ? ")" : "){");
                std::string tokens = std::string(kind == 2 ? "} while"
                                                 : kind    ? "while"
                                                           : "if") +
                                     " ( " + text(p[0]) + " " + o[1] + " " + text(p[1]) + (kind == 2 ? " )" : " ) {");
                std::string out = condition(4, kinds.c_str(), tokens.c_str());
                size_t lines = 1;
                for (char ch : out) lines += ch == ';';
                EXPECT_TRUE(out[0] != ':' && lines >= 3 && lines <= 6) << kinds << " " << out;
            }
}

/*
 * Pass 9 is driven here one record at a time. Each test builds a four-line record (header, kind
 * letters, class letters, token text), runs it through pass9_record and reads back what landed in
 * the odd stream, with the unit count and the record's diagnostic. The tables cover which records
 * are passed on, dropped or expanded, the data-table and group-size limits, the word and line
 * length limits, template operands and the trimming of a line for display. Every run first resets
 * the odd stream and the record diagnostics, so each case sees only its own output.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "base/arena.h"
#include "base/output.h"
#include "base/pass.h"
#include "codegen/codegen.h"
#include "codegen/shape_template.h"
#include "cp932_text.h"
#include "diag_helpers.h"

namespace {

// Holds the four line texts of the record; rec.line keeps pointers into these buffers, so they
// must stay unchanged until pass9_record returns.
char g_buf[4][kLineBufferSize];

// Runs one pass-8 record (header "0 12") through pass 9 and returns what was
// written to the odd stream; units and the message are returned beside it.
struct Pass9Run {
    // Every string pass 9 wrote, joined; the first is the group line: the count of instruction
    // lines that follow, a tab and the record header, e.g. "1\t0 12\n" before one movf line.
    std::string out;
    // The strings written, group line included: 2 for one instruction line, 2 for a passed-on
    // record, 0 when the record is dropped.
    int units;
    // The record's diagnostic level, kNoError or kError in these tables.
    int state;
    std::string message;
};

Pass9Run run_record(const char* kind, const char* cls, const char* text) {
    set_current_pass_for_test(9);
    // Starting the stream empty makes everything between start and cursor this record's output.
    stream_reset(g_odd_stream);
    clear_record_diagnostics();
    PassRecord rec{};
    strcpy(g_buf[0], "0 12\n");
    strcpy(g_buf[1], kind);
    strcpy(g_buf[2], cls);
    strcpy(g_buf[3], text);
    for (int i = 0; i < 4; i++) rec.line[i] = g_buf[i];
    rec.nlines = 4;
    rec.pos = SourcePos{0, 12};
    bool again = false;
    int units = pass9_record(rec, again);
    std::string out;
    // The stream is a run of zero-terminated strings in the arena; stepping by strlen plus 1
    // rejoins them in order.
    for (uint32_t at = g_odd_stream.start; at < g_odd_stream.cursor;) {
        const char* line = reinterpret_cast<const char*>(g_arena) + at;
        out += line;
        at += static_cast<uint32_t>(strlen(line)) + 1;
    }
    // Level and message are read before the clear below wipes them for the next case.
    Pass9Run r{out, units, record_level(), record_error()};
    clear_record_diagnostics();
    return r;
}

// Expected message texts as written in the source; they go through cp932 before they are compared.
const char* const kMacro = ":この行のマクロ文は展開できません\n";
const char* const kUndefined = ":未定義の変数名があるか、組込関数の書式が不正\n";

struct Case {
    const char* kind;
    const char* cls;
    const char* text;
    const char* out;
    int units;
    const char* message;  // nullptr: none
};

// The kind line picks the treatment: "@" and "N" pass the token text on behind a zero-line group,
// "V" and the brace kinds write nothing and give 0 units, and statement kinds expand to
// instruction lines. A passed-on record with a message is one pass 9 could not expand.
const Case kCases[] = {
    // Records passed on, dropped, or expanded by the dispatch letter.
    {"@\n", "@\n", " 2\t#lbl\t_005_iF\n", "0\t0 12\n#lbl\t_005_iF\n", 2, nullptr},
    {"N\n", "N\n", " 2\t#cnf\t#3FF1\n", "0\t0 12\n#cnf\t#3FF1\n", 2, nullptr},
    {"  3\tV\n", "V\n", " 1\tdo\n", "", 0, nullptr},
    {"}\n", "}\n", " 1\t}\n", "", 0, nullptr},
    {"}E{\n", "}E{\n", " 3\t}\telse\t{\n", "", 0, nullptr},
    // The register and W test.
    {"0\n", "D\n", " 1\t%0020\n", "1\t0 12\nmovf %0020 #1\n", 2, nullptr},
    {"w\n", "D\n", " 1\tw\n", "1\t0 12\niorlw #0\n", 2, nullptr},
    {"Y\n", "D\n", " 1\t#0005\n", "0\t0 12\n#0005\n", 2, kMacro},
    {"f\n", "f\n", " 1\tfoo\n", "0\t0 12\nfoo\n", 2, kUndefined},
    // Return forms.
    {"O(Y)\n", "O(D)\n", " 4\treturn\t(\t#0005\t)\n", "1\t0 12\nretlw #0005\n", 2, nullptr},
    {"O(Y)\n", "O(D)\n", " 4\tRETURN\t(\t#0005\t)\n", "1\t0 12\nretlw #0005\n", 2, nullptr},
    {"O()\n", "O()\n", " 3\treturn\t(\t)\n", "1\t0 12\nreturn\n", 2, nullptr},
    {"O\n", "O\n", " 1\treturn\n", "0\t0 12\nreturn\n", 2, nullptr},
    {"O(0)\n", "O(D)\n", " 4\treturn\t(\t%0020\t)\n", "0\t0 12\nreturn\t(\t%0020\t)\n", 2, nullptr},
    {"O(w)\n", "O(D)\n", " 4\treturn\t(\tw\t)\n", "0\t0 12\nreturn\t(\tw\t)\n", 2, nullptr},
    {"O0\n", "OD\n", " 2\tmovwf\t%0020\n", "0\t0 12\nmovwf\t%0020\n", 2, nullptr},
    // Swap.
    {"0=f(1)\n", "D=f(D)\n", " 6\t%0020\t=\tswap\t(\t%0021\t)\n", "2\t0 12\nswapf %0021 #0\nmovwf %0020\n", 3, nullptr},
    {"0=f(0)\n", "D=f(D)\n", " 6\t%0020\t=\tSwap\t(\t%0020\t)\n", "1\t0 12\nswapf %0020 #1\n", 2, nullptr},
    {"w=f(0)\n", "D=f(D)\n", " 6\tw\t=\tswap\t(\t%0021\t)\n", "1\t0 12\nswapf %0021 #0\n", 2, nullptr},
    {"0=f(w)\n", "D=f(D)\n", " 6\t%0020\t=\tswap\t(\tw\t)\n", "0\t0 12\n%0020\t=\tswap\t(\tw\t)\n", 2, kUndefined},
    // Data tables.
    {"T\n", "T\n", " 5\t#dat\t%0010\t%0001\t%0002\t%0003\n",
     "3\t0 12\n#dat %0010 %0001\n#dat %0011 %0002\n#dat %0012 %0003\n", 4, nullptr},
    {"T\n", "T\n", " 3\t#DAT\t%00FF\t#0041\n", "1\t0 12\n#dat %00FF #0041\n", 2, nullptr},
    // The unrecognised statement for 0 or 9 and more tokens.
    {"0=0+1+2+3\n", "D=D$D$D$D\n", " 9\t%0020\t=\t%0020\t+\t%0021\t+\t%0022\t+\t%0023\n",
     "0\t0 12\n%0020\t=\t%0020\t+\t%0021\t+\t%0022\t+\t%0023\n", 2, kMacro},
    {"0=0+1+2+f\n", "D=D$D$D$f\n", " 9\t%0020\t=\t%0020\t+\t%0021\t+\t%0022\t+\tzz\n",
     "0\t0 12\n%0020\t=\t%0020\t+\t%0021\t+\t%0022\t+\tzz\n", 2, kUndefined},
    // No tokens, in either form of the count: passed on as an empty line.
    {"\n", "\n", "0\n", "0\t0 12\n\n", 2, kMacro},
    {"\n", "\n", " 0\n", "0\t0 12\n\n", 2, kMacro},
};

}  // namespace

// Swapping %0021 into %0020 needs swapf into W and then movwf, two lines and 3 units; swapping a
// register into itself needs only swapf with #1, giving 2.
TEST(Pass9, DispatchAndFraming) {
    for (const Case& c : kCases) {
        Pass9Run r = run_record(c.kind, c.cls, c.text);
        EXPECT_EQ(r.out, c.out) << c.text;
        EXPECT_EQ(r.units, c.units) << c.text;
        EXPECT_EQ(r.message, c.message ? cp932(c.message) : std::string()) << c.text;
        // A case expects kError exactly when it expects a message, so a silent pass-on such as
        // return ( %0020 ) must leave the level at kNoError.
        EXPECT_EQ(r.state, c.message ? kError : kNoError) << c.text;
    }
}

// The count 65 is #dat, the start address and 63 data, the most a table takes: 63 lines plus the
// group line make 64 units, and the 63rd datum lands at %0000 plus 62, that is %003E.
TEST(Pass9, DataTableLimit) {
    std::string text = "65\t#dat\t%0000";
    for (int i = 0; i < 63; i++) text += "\t#0001";
    Pass9Run r = run_record("T\n", "T\n", (text + "\n").c_str());
    EXPECT_EQ(r.units, 64);
    EXPECT_EQ(r.state, kNoError);
    EXPECT_EQ(r.out.substr(0, 8), "63\t0 12\n");
    EXPECT_NE(r.out.find("#dat %003E #0001\n"), std::string::npos);
    // Rewriting the count to 66 and adding one datum makes 64 data, one over the limit; the record
    // is then passed on with the message, 2 units.
    text[1] = '6';  // 66 tokens: 64 data
    r = run_record("T\n", "T\n", (text + "\t#0001\n").c_str());
    EXPECT_EQ(r.units, 2);
    EXPECT_EQ(r.message, cp932(":#dat name data... で定義できる data の個数は 63 以下です\n"));
}

// A group of 64 lines is one more than the largest table writes; pass9_write_group refuses it as
// fatal and leaves the cursor where it was, not even writing the group line.
TEST(Pass9, TooManyLinesIsFatalAndWritesNothing) {
    set_current_pass_for_test(9);
    stream_reset(g_odd_stream);
    PassRecord rec{};
    strcpy(g_buf[0], "0 12\n");
    rec.line[0] = g_buf[0];
    clear_record_diagnostics();
    EXPECT_EQ(pass9_write_group(rec, 64), 0);
    EXPECT_EQ(record_level(), kFatal);
    EXPECT_EQ(record_error(), cp932(":この行は大きすぎて展開できません、停止します\n"));
    EXPECT_EQ(g_odd_stream.cursor, g_odd_stream.start);
    clear_record_diagnostics();
}

// g_line_count goes on rising past kLineSlots, so it stays the true number of lines even when the
// extra lines are not stored.
TEST(Pass9, LinesBeyondTheBufferAreCountedNotStored) {
    g_line_count = 0;
    for (int i = 0; i < kLineSlots + 2; i++) emit_words("nop");
    EXPECT_EQ(g_line_count, kLineSlots + 2);
}

TEST(Pass9, LongWordsAndLinesAreRefused) {
    std::string w79(79, 'a'), w80(80, 'a');
    Pass9Run r = run_record("Of\n", "Of\n", (" 2\tgoto\t" + w80 + "\n").c_str());
    EXPECT_EQ(r.message, cp932(":この行に 79 文字を超える語があります\n"));
    EXPECT_EQ(r.units, 2);
    r = run_record("Of\n", "Of\n", (" 2\tgoto\t" + w79 + "\n").c_str());
    EXPECT_EQ(r.state, kNoError);
    r = run_record("O(Y)\n", "O(D)\n", (" 4\treturn\t(\t#" + w79.substr(1) + "\t)\n").c_str());
    EXPECT_EQ(r.message, cp932(":展開した命令行が 79 文字を超えます\n"));
    EXPECT_EQ(r.out, "0\t0 12\nreturn\t(\t#" + w79.substr(1) + "\t)\n");
}

TEST(Pass9, TemplateOperands) {
    strcpy(g_word[2], "%00000040");
    strcpy(g_word[3], "#1234");
    g_line_count = 0;
    g_line_too_long = false;
    // Kind letters "w=5Y" put the i5 operand in slot 2 and the constant in slot 3: %00000040 gives
    // %0040 for lo and %0041 for hi, and #1234 gives #0012 for hi(k) and #0034 for lo(k).
    EXPECT_EQ(write_template("movf i5.lo / movwf i5.hi / movlw hi(k) / movlw lo(k)", ShapeInput{"w=5Y", 0}), 4);
    EXPECT_STREQ(g_line_buffer[0], "movf %0040\n");
    EXPECT_STREQ(g_line_buffer[1], "movwf %0041\n");
    EXPECT_STREQ(g_line_buffer[2], "movlw #0012\n");
    EXPECT_STREQ(g_line_buffer[3], "movlw #0034\n");
    // mirror_comparison swaps the sides of a comparison: < and > trade places, as do g and l,
    // while e and n stay the same.
    const char* pairs[] = {"<>", "><", "gl", "lg", "ee", "nn"};
    for (const char* p : pairs) EXPECT_EQ(mirror_comparison(p[0]), p[1]) << p;
}

TEST(Pass9, TrimLine) {
    static char buf[kLineBufferSize];
    // Tabs become blanks and the trailing line feed is cut, so "  5\tI(0eY){\n" shows as "  5
    // I(0eY){".
    EXPECT_STREQ(trimmed_copy("  5\tI(0eY){\n", buf), "  5 I(0eY){");
    std::string longer(300, 'x');
    longer += "\t\n";
    // only the first 256 characters are looked at
    EXPECT_EQ(std::string(trimmed_copy(longer.c_str(), buf)), longer);
}

// The trim, in place, as the rule says it: within the first 256 characters
// every tab becomes a blank and the first line feed ends the text.
void trim_in_place(char* text) {
    // Only the first 256 characters are looked at, so a tab or line feed beyond them is left as it
    // is.
    for (size_t i = 0; i < 256 && text[i]; i++) {
        if (text[i] == '\t') text[i] = ' ';
        if (text[i] == '\n') {
            text[i] = 0;
            return;
        }
    }
}

// trimmed_copy gives what a copy cut to the buffer and trimmed in place
// gives: at the line feed, at the zero, at the end of the trimmed part and
// at the end of the buffer.
TEST(Pass9, TrimmedCopy) {
    // The cases reach the edges of the rule: text ending within, at and beyond character 256, text
    // with no line feed, and text longer than the buffer, which the reference first cuts to
    // kLineBufferSize - 1 characters.
    const std::string cases[] = {
        "",
        "\n",
        "I(0eY){\n",
        "a\tb\tc\nafter\tthe line feed",
        "no line feed\tat all",
        std::string(255, 'x') + "\t\n",
        std::string(255, 'x') + "\n\t",
        std::string(256, 'x') + "\t\n",
        std::string(300, 'x') + "\ttail\n",
        std::string(2000, '\t'),
        std::string(100, 'y') + std::string(2000, 'x'),
    };
    for (const std::string& text : cases) {
        static char expected[kLineBufferSize];
        size_t n = std::min(text.size(), kLineBufferSize - 1);
        memcpy(expected, text.data(), n);
        expected[n] = 0;
        trim_in_place(expected);
        static char buf[kLineBufferSize];
        // trimmed_copy returns the buffer it was given as well as filling it.
        EXPECT_EQ(trimmed_copy(text.c_str(), buf), buf);
        EXPECT_EQ(std::string(buf), std::string(expected)) << text.size();
    }
}

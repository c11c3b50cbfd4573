// Hints for the words of gpasm (and of the vendor's assembler) that a PIC
// programmer writes out of habit: when a line that starts with one fails,
// standard error names the word and the way tarsel says it. The line is
// read again from its file only then, so a compile without errors pays
// nothing for the hints.
#include <cstdio>
#include <cstring>
#include <string>

#include "base/arena.h"
#include "base/diag.h"
#include "base/file_table.h"
#include "base/output.h"
#include "base/text.h"
#include "source/source.h"

namespace {

// Where the word stands: first on the line, or second (after a name).
enum WordPlace { kFirstWord, kSecondWord };

struct Habit {
    const char* word;  // compared without regard to case
    WordPlace place;
    const char* hint;
};

const Habit kHabits[] = {
    {"processor", kFirstWord, "the device is chosen by including its device file: #INCLUDE p16f877a.src"},
    {"__config", kFirstWord, "a configuration word is written with #cnf: #cnf _CONFIG _XT_OSC & _WDT_OFF"},
    {"__idlocs", kFirstWord, "ID locations are written with #cnf: #cnf _IDLOC0 5"},
    {"equ", kSecondWord, "a name is given its value with #DEF: #DEF x 20"},
    {"set", kSecondWord, "a name is given its value with #DEF: #DEF x 20"},
    {"#define", kFirstWord, "a name is given its value with #DEF: #DEF x 20"},
    {"dt", kFirstWord, "a table of retlw words is one line: retlw \"text\", 0Dh, 0"},
    {"cblock", kFirstWord,
     "variables are declared with #CHAR name (a byte) or #INT name (two bytes), placed for you; "
     "#DEF name 20 names a fixed register"},
    {"endc", kFirstWord, "variables are declared one by one with #CHAR name or #INT name; there is no block to end"},
    {"end", kFirstWord, "nothing ends a program: it ends with its file"},
    {"list", kFirstWord,
     "the device comes from #INCLUDE p16f877a.src; a listing is asked for with an option word "
     "(tarsel prog.src asm_list)"},
    {"radix", kFirstWord, "numbers are hexadecimal (20, 0FFh); a decimal number starts with a point (.10)"},
    {"org", kFirstWord, "the address is set with #ORG: #ORG 100"},
    {"include", kFirstWord, "a file is included with #INCLUDE and its name, without quotes: #INCLUDE p16f877a.src"},
    {"#include", kFirstWord, "a file is included with #INCLUDE and its name, without quotes: #INCLUDE p16f877a.src"},
    {"lcall", kFirstWord, "select the label's page first: pagesel label, then call label"},
    {"lgoto", kFirstWord, "select the label's page first: pagesel label, then goto label"},
    {"errorlevel", kFirstWord,
     "tarsel has no message levels; the check of banks and pages is set with TARSEL_CHECK "
     "(off, warn, error), and a comment holding nocheck silences one line"},
};

// Each line is hinted once, however many errors it has (ten at most stop the run).
constexpr int kHintedLines = 16;
SourcePos g_hinted[kHintedLines];
int g_hinted_count;

bool hinted_before(SourcePos pos) {
    for (int k = 0; k < g_hinted_count; k++)
        if (g_hinted[k].file == pos.file && g_hinted[k].line == pos.line) return true;
    if (g_hinted_count < kHintedLines) g_hinted[g_hinted_count++] = pos;
    return false;
}

// Reads line `number` of the file into line; false when it cannot.
bool read_line_again(SourcePos pos, char* line) {
    FILE* f = open_source_file(source_file_path(pos.file));
    if (!f) return false;
    static LineReader& reader = work_buffer<LineReader>();
    line_reader_open(reader, f);
    int n = 0, len = -1;
    while (n < pos.line && (len = line_reader_next(reader, line)) >= 0) n++;
    fclose(f);
    return n == pos.line && len >= 0;
}

bool ends_word(char c) { return c == ' ' || c == '\t' || c == ',' || c == ';' || c == '\n' || c == '\r' || !c; }

// The next word of the line from p on: its start and length.
const char* next_word(const char* p, size_t& n) {
    while (*p == ' ' || *p == '\t') p++;
    n = 0;
    while (!ends_word(p[n])) n++;
    return p;
}

// The habit the line shows, and the word as the line writes it.
const Habit* habit_of(const char* line, std::string& written) {
    size_t n[2];
    const char* w[2];
    w[0] = next_word(line, n[0]);
    w[1] = next_word(w[0] + n[0], n[1]);
    for (const Habit& h : kHabits)
        if (same_word_n(w[h.place], n[h.place], h.word)) {
            written.assign(w[h.place], n[h.place]);
            return &h;
        }
    return nullptr;
}

}  // namespace

void habits_reset() { g_hinted_count = 0; }

void hint_habit(SourcePos pos) {
    static char line[kLineBufferSize];
    if (pos.file < 0 || pos.file >= source_file_count() || hinted_before(pos) || !read_line_again(pos, line)) return;
    std::string word;
    const Habit* h = habit_of(line, word);
    if (!h) return;
    output_flush();  // the message first, where both streams reach one terminal
    out_note(Note::kHabitHint, shown(source_file_name(pos.file)).c_str(), pos.line, shown(word.c_str()).c_str(),
             h->hint);
}

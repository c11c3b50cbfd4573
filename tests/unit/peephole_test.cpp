#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/arena.h"
#include "base/pass.h"
#include "codegen/codegen.h"
#include "forms/header.h"
#include "optimize/optimize.h"
#include "test_run.h"

namespace {

char g_buf[kMaxGroupLines][kLineBufferSize];

// Groups as pass 9 writes them: each a list of lines; a group given as
// {"=", line} is a passed-on statement (count 0, one line).
using Group = std::vector<std::string>;

// Runs pass 10 over the groups (with STATUS at 3, Z at bit 2, a program
// memory of rom_words words) and returns the even stream, one line per
// entry, without the ten blanks of room and the line feed.
std::vector<std::string> run_pass10(const std::vector<Group>& groups, int rom_words = 1024) {
    test_run().status_bits = StatusBits{3, 2, 0, 5, kNoStatusBit};
    test_run().settings.maxromsize = rom_words;
    set_current_pass_for_test(10);
    stream_reset(g_even_stream);
    pass10_prepare(test_run());
    int n = 0;
    for (const Group& g : groups) {
        PassRecord rec{};
        bool passed_on = !g.empty() && g[0] == "=";
        int count = passed_on ? 0 : static_cast<int>(g.size());
        char record_header[kHeaderSize];
        put_record_header(record_header, SourcePos{0, ++n});
        put_counted_header(g_buf[0], count, record_header);
        rec.line[0] = g_buf[0];
        int i = 1;
        for (size_t k = passed_on ? 1 : 0; k < g.size(); k++, i++) {
            snprintf(g_buf[i], kLineBufferSize, "%s\n", g[k].c_str());
            rec.line[i] = g_buf[i];
        }
        rec.nlines = i;
        rec.pos = SourcePos{0, n};
        bool again = false;
        EXPECT_EQ(pass10_record(rec, again), i);
    }
    pass10_finish();
    std::vector<std::string> out;
    int left = 0;  // instruction lines still to come in the current group
    for (uint32_t at = g_even_stream.start; at < g_even_stream.cursor;) {
        std::string line(reinterpret_cast<const char*>(g_arena) + at);
        at += static_cast<uint32_t>(line.size()) + 1;
        EXPECT_EQ(line.back(), '\n');
        if (left == 0) {
            SourcePos pos;
            EXPECT_TRUE(read_group_header(line.c_str(), left, pos)) << line;
            line.pop_back();
            out.push_back("H " + line);
            continue;
        }
        line.pop_back();
        left--;
        while (!line.empty() && line.back() == ' ') line.pop_back();
        out.push_back(line);
    }
    return out;
}

// Only the instruction lines, headers left out.
std::vector<std::string> lines_of(const std::vector<Group>& groups, int rom_words = 1024) {
    std::vector<std::string> out;
    for (const std::string& l : run_pass10(groups, rom_words))
        if (l.rfind("H ", 0) != 0) out.push_back(l);
    return out;
}

const std::string M11 = "-----------", M12 = "------------", M13 = "-------------";

}  // namespace

TEST(Pass10, CopiesGroupsWithRoom) {
    auto out = run_pass10({{"movf %0020 #0", "movwf %0021"}, {"=", "#lbl\t_005_iF"}});
    std::vector<std::string> expect = {"H 2 0 1", "movf %0020 #0", "movwf %0021", "H 1 0 2", "#lbl\t_005_iF"};
    EXPECT_EQ(out, expect);
    // Exactly ten blanks and a line feed behind the text.
    const char* first = reinterpret_cast<const char*>(g_arena) + g_even_stream.start + strlen("2 0 1\n") + 1;
    EXPECT_STREQ(first, "movf %0020 #0          \n");
}

TEST(Pass10, ZeroStore) {
    struct Case {
        std::vector<Group> in;
        std::vector<std::string> out;
    } cases[] = {
        // The zero in W is overwritten next: the store becomes clrf.
        {{{"movlw #0000", "movwf %0020", "movlw #0005"}}, {"clrf %0020", M11, "movlw #0005"}},
        {{{"movlw #0000", "movwf %0020", "clrw"}}, {"clrf %0020", M11, "clrw"}},
        {{{"movlw #0000", "movwf %0020", "retlw #0001"}}, {"clrf %0020", M11, "retlw #0001"}},
        {{{"movlw #0000", "movwf %0020", "movf %0021 #0"}}, {"clrf %0020", M11, "movf %0021 #0"}},
        // The state crosses groups.
        {{{"movlw #0000"}, {"movwf %0020"}, {"movlw #0001"}}, {"clrf %0020", M11, "movlw #0001"}},
        // Two zero loads: the second starts the pattern.
        {{{"movlw #0000", "movlw #0000", "movwf %0020", "clrw"}}, {"movlw #0000", "clrf %0020", M11, "clrw"}},
        // W's zero is used afterwards (w = #0000, x = w, y = w): nothing changes.
        {{{"movlw #0000", "movwf %0020", "movwf %0021"}}, {"movlw #0000", "movwf %0020", "movwf %0021"}},
        {{{"movlw #0000", "movwf %0020", "movf %0021 #1"}}, {"movlw #0000", "movwf %0020", "movf %0021 #1"}},
        {{{"movlw #0000", "movwf %0020", "addwf %0021 #1"}}, {"movlw #0000", "movwf %0020", "addwf %0021 #1"}},
        // A label between, or the end of the stream: not provably dead.
        {{{"movlw #0000", "movwf %0020"}, {"=", "#lbl\t_001_bR"}, {"movlw #0001"}},
         {"movlw #0000", "movwf %0020", "#lbl\t_001_bR", "movlw #0001"}},
        {{{"movlw #0000", "movwf %0020"}}, {"movlw #0000", "movwf %0020"}},
        // Upper-case mnemonics are never matched.
        {{{"MOVLW #0000", "movwf %0020", "clrw"}}, {"MOVLW #0000", "movwf %0020", "clrw"}},
        // A load that an instruction before it may skip, in either case, stays;
        // behind any other instruction it goes.
        {{{"btfsc %0021.0", "movlw #0000", "movwf %0020", "clrw"}},
         {"btfsc %0021.0", "movlw #0000", "movwf %0020", "clrw"}},
        {{{"BTFSS %0021.0", "movlw #0000", "movwf %0020", "clrw"}},
         {"BTFSS %0021.0", "movlw #0000", "movwf %0020", "clrw"}},
        {{{"decfsz %0021 #1", "movlw #0000", "movwf %0020", "clrw"}},
         {"decfsz %0021 #1", "movlw #0000", "movwf %0020", "clrw"}},
        {{{"Incfsz %0021 #1", "movlw #0000", "movwf %0020", "clrw"}},
         {"Incfsz %0021 #1", "movlw #0000", "movwf %0020", "clrw"}},
        {{{"bcf %0021.0", "movlw #0000", "movwf %0020", "clrw"}}, {"bcf %0021.0", "clrf %0020", M11, "clrw"}},
        {{{"decf %0021 #1", "movlw #0000", "movwf %0020", "clrw"}}, {"decf %0021 #1", "clrf %0020", M11, "clrw"}},
        {{{"iorwf %0021 #1", "movlw #0000", "movwf %0020", "clrw"}}, {"iorwf %0021 #1", "clrf %0020", M11, "clrw"}},
    };
    for (const Case& c : cases) EXPECT_EQ(lines_of(c.in), c.out) << c.out[0] << " / " << c.out.back();
    // The rewritten line keeps the rest of its room.
    run_pass10({{"movlw #0000", "movwf %0020", "clrw"}});
    const char* first = reinterpret_cast<const char*>(g_arena) + g_even_stream.start + strlen("3 0 1\n") + 1;
    EXPECT_STREQ(first, "clrf %0020           \n");
}

TEST(Pass10, SingleInstructionIf) {
    Group cond = {"btfss %0003.2", "goto _005_iN"};
    Group if_label = {"=", "#lbl\t_005_iF"}, end_label = {"=", "#lbl\t_005_bR"};
    EXPECT_EQ(lines_of({cond, if_label, {"goto _002_bR"}, end_label}),
              (std::vector<std::string>{"btfsc %0003.2", M12, "#lbl\t_005_iF", "goto _002_bR", "#lbl\t_005_bR"}));
    EXPECT_EQ(lines_of({{"btfsc %0020.1", "goto _005_iN"}, if_label, {"movwf %0021"}, end_label}),
              (std::vector<std::string>{"btfss %0020.1", M12, "#lbl\t_005_iF", "movwf %0021", "#lbl\t_005_bR"}));
    // A body of two instructions, or one followed by the else label, stays.
    std::vector<std::string> two = {"btfss %0003.2", "goto _005_iN", "#lbl\t_005_iF", "clrw", "clrw", "#lbl\t_005_bR"};
    EXPECT_EQ(lines_of({cond, if_label, {"clrw", "clrw"}, end_label}), two);
    std::vector<std::string> els = {"btfss %0003.2", "goto _005_iN", "#lbl\t_005_iF", "clrw", "#lbl\t_005_eL"};
    EXPECT_EQ(lines_of({cond, if_label, {"clrw"}, {"=", "#lbl\t_005_eL"}}), els);
}

TEST(Pass10, IncrementAndTest) {
    EXPECT_EQ(lines_of({{"decf %0020 #0"}, {"btfss %0003.2"}, {"clrw"}, {"clrf %0021"}}),
              (std::vector<std::string>{"decfsz %0020 #0", M13, "clrw", "clrf %0021"}));
    EXPECT_EQ(lines_of({{"incf %0020 #1", "btfss %0003.0", "clrw", "clrw"}}),
              (std::vector<std::string>{"incf %0020 #1", "btfss %0003.0", "clrw", "clrw"}));
    // The second incf is not a new first line.
    EXPECT_EQ(lines_of({{"incf %0020 #1", "incf %0021 #1", "btfss %0003.2", "clrw", "clrw"}}),
              (std::vector<std::string>{"incf %0020 #1", "incf %0021 #1", "btfss %0003.2", "clrw", "clrw"}));
}

namespace {

// incfsz/decfsz skip as incf/decf and btfss on Z did but leave Z as it was:
// the pair is rewritten only where no path from it reads Z before an
// instruction writes it. Each case is the lines `before`, then the pair
// "incf %0020 #1" / "btfss %0003.2" after the label "top", then the paths
// after it (`rest`), all in one group, in a program memory of rom_words
// words. The answer is whether the pair was rewritten; the two lines of the
// pair must change together.
using Lines = std::vector<std::string>;

struct PairCase {
    const char* what;
    Lines rest;
    bool rewritten;
    Lines before = {};
    int rom_words = 1024;
};

void expect_pair(const PairCase& c) {
    Group g = c.before;
    g.insert(g.end(), {"#lbl top", "incf %0020 #1", "btfss %0003.2"});
    g.insert(g.end(), c.rest.begin(), c.rest.end());
    Lines out = lines_of({g}, c.rom_words);
    size_t at = c.before.size() + 1;
    EXPECT_EQ(out[at], c.rewritten ? "incfsz %0020 #1" : "incf %0020 #1") << c.what;
    EXPECT_EQ(out[at + 1], c.rewritten ? M13 : "btfss %0003.2") << c.what;
}

// n copies of a line.
Lines repeat(int n, const std::string& line) { return Lines(n, line); }

Lines operator+(Lines a, const Lines& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

}  // namespace

TEST(Pass10, IncrementAndTestOnlyWhereZIsDead) {
    const PairCase cases[] = {
        {"both paths write Z", {"goto _001_dN", "movf %0021 #0", "#lbl _001_dN", "clrf %0022"}, true},
        {"a loop back to the pair", {"goto top", "clrw"}, true},
        {"an endless loop reads nothing", {"goto fin", "movlw #01", "#lbl fin", "goto fin"}, true},
        {"bank bit set, then Z written", {"goto L", "bsf %0003.5", "clrw", "#lbl L", "bcf %0003.2"}, true},
        {"a page selected (a bit of PCLATH), then Z written",
         {"goto L", "pagesel far", "clrw", "#lbl L", "pagesel far", "clrw"},
         true},
        {"the if body tests Z",
         {"goto _002_iN", "#lbl _002_iF", "btfsc %0003.2", "bsf %0021.3", "#lbl _002_bR", "clrw"},
         false},
        {"Z tested as two operands", {"goto L", "btfsc %0003 #0002", "nop", "#lbl L", "clrw"}, false},
        {"STATUS read whole at the target", {"goto L", "clrw", "#lbl L", "movf %0003 #0"}, false},
        {"a bank-1 mirror of STATUS", {"goto L", "clrw", "#lbl L", "swapf %0083 #0"}, false},
        {"a call on the way", {"goto L", "call sub", "#lbl L", "clrw", "#lbl sub", "clrw"}, false},
        {"a return on the way", {"goto L", "clrw", "#lbl L", "return"}, false},
        {"a local label forward, past a local label of that digit behind",
         {"goto 1f", "clrw", "btfsc %0003.2", "#lbl 1", "clrw"},
         true,
         {"#lbl 1", "btfsc %0003.2", "nop"}},
        {"a local label backward, to a test of Z",
         {"goto 1b", "clrw", "#lbl 1", "clrw"},
         false,
         {"#lbl 1", "btfsc %0003.2", "nop"}},
        {"a relative jump past a test of Z", {"goto +3", "clrw", "btfsc %0003.2", "clrw"}, true},
        {"a relative jump onto a test of Z", {"goto +2", "clrw", "btfsc %0003.2", "clrw"}, false},
        {"a relative jump over another pair, whose test may take no word",
         {"goto +4", "clrw", "incf %0021 #1", "btfss %0003.2", "clrw", "clrw"},
         false},
        {"an if's exit falls back to its else part",
         {"goto _003_iN", "clrw", "#lbl _003_eL", "btfss %0003.2", "nop", "#lbl _003_bR", "clrw"},
         false},
        {"an if's exit falls back to its end", {"goto _004_iN", "clrw", "#lbl _004_bR", "clrf %0021"}, true},
    };
    for (const PairCase& c : cases) expect_pair(c);
}

// A skip has two paths, the next word and the one after it, and Z must be
// dead on both: the pair's own two, and those of every skip on the way (a
// test of a bit other than Z, another pair that may be rewritten).
TEST(Pass10, IncrementAndTestFollowsBothPathsOfEverySkip) {
    // The pair's not-skipped path is "goto L"; L starts the lines given.
    auto at_l = [](Lines l) { return Lines{"goto L", "clrw", "#lbl L"} + l; };
    const PairCase cases[] = {
        {"the pair's next word writes Z, the skipped path reads it", {"clrw", "btfsc %0003.2", "nop", "clrw"}, false},
        {"the pair's next word reads Z, the skipped path writes it", {"btfsc %0003.2", "clrw", "clrw"}, false},
        {"a skip on C: both of its paths write Z", at_l({"btfsc %0003.0", "clrw", "clrf %0021"}), true},
        {"a skip on C whose next word reads Z", at_l({"btfsc %0003.0", "movf %0003 #0", "clrw"}), false},
        {"a skip on C whose next word jumps to a read of Z",
         at_l({"btfsc %0003.0", "goto M", "clrw", "#lbl M", "btfss %0003.2", "nop", "clrw"}), false},
        {"a skip on C whose next word writes Z and whose skipped path reads it",
         at_l({"btfsc %0003.0", "clrw", "btfsc %0003.2", "nop", "clrw"}), false},
        {"a skip on C whose next word jumps past a write, the skipped path writing",
         at_l({"btfss %0003.0", "goto M", "clrw", "#lbl M", "clrf %0021"}), true},
        {"nested skips, every path writing Z", at_l({"btfsc %0003.0", "btfss %0021.1", "clrw", "clrf %0021"}), true},
        {"nested skips, the inner skipped path reading Z",
         at_l({"btfsc %0003.0", "btfss %0021.1", "clrw", "btfsc %0003.2", "nop", "clrw"}), false},
        {"nested skips, the outer skipped path jumping to a read of Z",
         at_l({"btfsc %0003.0", "btfss %0021.1", "goto M", "clrw", "#lbl M", "rlf %0003 #0"}), false},
        {"a counting skip (decfsz) on the way, both paths writing Z", at_l({"decfsz %0021 #1", "clrw", "clrf %0021"}),
         true},
        {"a counting skip (incfsz) whose skipped path reads Z",
         at_l({"incfsz %0021 #1", "clrw", "btfss %0003.2", "nop", "clrw"}), false},
        {"another pair on the way whose skipped path reads Z",
         at_l({"decf %0021 #1", "btfss %0003.2", "goto M", "btfsc %0003.2", "nop", "#lbl M", "clrw"}), false},
        {"a skip as the program's last word", at_l({"btfsc %0003.0"}), true},
    };
    for (const PairCase& c : cases) expect_pair(c);
}

// INDF is the register FSR points at, which may be STATUS: an instruction
// that reads INDF (a bit test of it included, whatever the bit) may read
// Z. Setting or clearing a bit of it reads nothing. INDF at every bank's
// address.
TEST(Pass10, IncrementAndTestTakesIndfForStatus) {
    auto at_l = [](Lines l) { return Lines{"goto L", "clrw", "#lbl L"} + l; };
    const PairCase cases[] = {
        {"btfsc INDF,2", at_l({"btfsc %0000.2", "nop", "clrw"}), false},
        {"btfss INDF,2", at_l({"btfss %0000.2", "nop", "clrw"}), false},
        {"btfsc INDF,0", at_l({"btfsc %0000.0", "nop", "clrw"}), false},
        {"btfss INDF,2 through its bank-1 address", at_l({"btfss %0080.2", "nop", "clrw"}), false},
        {"btfsc INDF,2 through its bank-2 address", at_l({"btfsc %0100 #0002", "nop", "clrw"}), false},
        {"btfsc INDF,2 on the pair's skipped path", {"clrw", "btfsc %0000.2", "nop", "clrw"}, false},
        {"btfsc INDF,2 on a skip's skipped path", at_l({"btfsc %0003.0", "clrw", "btfsc %0000.2", "nop", "clrw"}),
         false},
        {"movf INDF,w", at_l({"movf %0000 #0", "clrw"}), false},
        {"movf INDF,f", at_l({"movf %0000 #1", "clrw"}), false},
        {"movf INDF through its bank-3 address", at_l({"movf %0180 #0", "clrw"}), false},
        {"swapf INDF,w", at_l({"swapf %0000 #0", "clrw"}), false},
        {"addwf INDF,w", at_l({"addwf %0000 #0", "clrw"}), false},
        {"andwf INDF,w", at_l({"andwf %0000 #0", "clrw"}), false},
        {"rrf INDF,w", at_l({"rrf %0000 #0", "clrw"}), false},
        {"incf INDF,f", at_l({"incf %0000 #1", "clrw"}), false},
        {"decfsz INDF,w", at_l({"decfsz %0000 #0", "clrw", "clrw"}), false},
        {"bsf INDF,3 reads nothing", at_l({"bsf %0000.3", "clrw"}), true},
        {"bcf INDF,2 reads nothing", at_l({"bcf %0000.2", "clrw"}), true},
        {"a bit test of another register", at_l({"btfsc %0004.2", "nop", "clrw"}), true},
    };
    for (const PairCase& c : cases) expect_pair(c);
}

// Behind the program's last word the chip runs into unprogrammed words
// (3FFF, "addlw FF"), which set Z: the end of the program writes Z. When
// the program fills memory to its last word, execution goes on at address
// 0. The pair, its group and what comes before it are the whole program;
// each line before "top" and each instruction line is one word.
TEST(Pass10, IncrementAndTestAtTheEndOfTheProgram) {
    const Lines z_read_at_0 = {"btfsc %0003.2", "nop"};
    const Lines off_the_end = {"goto L", "clrw", "#lbl L", "nop"};  // 7 words with z_read_at_0
    const PairCase cases[] = {
        {"the pair's jump lands behind the last word", {"goto L", "clrw", "#lbl L"}, true},
        {"a path runs on behind the last word", {"goto L", "clrw", "#lbl L", "nop"}, true},
        {"the pair is the program's last two words", {}, true},
        {"the pair ends where memory has one more word", {}, false, {}, 3},
        {"the pair ends where memory has two more words", {}, true, {}, 4},
        {"memory full: execution goes on at address 0, which reads Z", off_the_end, false, z_read_at_0, 7},
        {"one word to spare: an unprogrammed word", off_the_end, true, z_read_at_0, 8},
        {"memory full: address 0 writes Z", off_the_end, true, {"clrw", "nop"}, 7},
        {"memory full: address 0 is the pair", off_the_end, true, {}, 5},
        {"memory full: address 0 is unprogrammed", off_the_end, true, Lines{"#org %0002"} + z_read_at_0, 8},
        {"memory full from an #org: address 0 reads Z", off_the_end, false,
         Lines{"#org %0000"} + z_read_at_0 + Lines{"#org %0004"}, 9},
        {"a path into an #org is not followed", {"goto L", "clrw", "#lbl L", "nop", "#org %0100", "clrw"}, false},
        {"an #org behind the last word is not followed", {"goto L", "clrw", "#lbl L", "nop", "#org %0100"}, false},
        {"directives behind the last word place nothing",
         {"goto L", "clrw", "#lbl L", "nop", "#dat %0000 #0001", "#cnf %2007 #3FFB", "#print L", "#lbl end"},
         true},
        {"marker lines place nothing", {"goto L", "clrw", "#lbl L", "-----------", "nop"}, true, {}, 6},
    };
    for (const PairCase& c : cases) expect_pair(c);
}

// The walk looks at no more than 62 word lines after the pair; where a path
// needs more, the pair stays. Here the pair's next word starts a run of
// nops that every path passes (the skipped path joins it at its second
// line): the line after the n nops is the (n + 1)th the walk looks at.
TEST(Pass10, IncrementAndTestWalksUpToItsBound) {
    const PairCase cases[] = {
        {"Z written at the 62nd line", repeat(61, "nop") + Lines{"clrw"}, true},
        {"Z written at the 63rd line", repeat(62, "nop") + Lines{"clrw"}, false},
        {"Z read at the 62nd line", repeat(61, "nop") + Lines{"movf %0003 #0", "clrw"}, false},
        {"Z read at the 63rd line", repeat(62, "nop") + Lines{"movf %0003 #0", "clrw"}, false},
        {"a skip at the 60th line, both its paths writing Z by the 62nd",
         repeat(59, "nop") + Lines{"btfsc %0003.0", "clrw", "clrf %0021"}, true},
        {"a skip at the 61st line: its skipped path starts at the 63rd",
         repeat(60, "nop") + Lines{"btfsc %0003.0", "clrw", "clrf %0021"}, false},
        {"a skip at the 62nd line", repeat(61, "nop") + Lines{"btfsc %0003.0", "clrw", "clrw"}, false},
        {"lines passed again are not counted again",
         Lines{"#lbl again", "btfsc %0021.0", "goto again"} + repeat(59, "nop") + Lines{"clrw"}, true},
        {"a path far too long", repeat(100, "nop") + Lines{"clrw"}, false},
    };
    for (const PairCase& c : cases) expect_pair(c);
}

// A skip before the pair skips its first word: as incfsz/decfsz the pair is
// one word, and the skip would land on the word behind the test instead of
// the test. Such a pair stays, whatever the paths after it; a label or a
// marker line between takes no word and changes nothing.
TEST(Pass10, IncrementAndTestNotWhereASkipMaySkipIt) {
    const Lines dead = {"goto L", "clrw", "#lbl L", "clrw"};
    const PairCase cases[] = {
        {"btfss STATUS,Z before it", dead, false, {"btfss %0003.2"}},
        {"btfsc on another bit before it", dead, false, {"btfsc %0021.0"}},
        {"decfsz before it", dead, false, {"decfsz %0021 #1"}},
        {"incfsz before it", dead, false, {"incfsz %0021 #1"}},
        {"a skip written in capitals", dead, false, {"BTFSS %0021.0"}},
        {"a marker line between", dead, false, {"btfsc %0021.0", M12}},
        {"another pair's test before it", dead, false, {"incf %0022 #1", "btfss %0003.2"}},
        {"a skip two words before it", dead, true, {"btfss %0021.0", "nop"}},
        {"a bit set before it", dead, true, {"bsf %0021.0"}},
    };
    for (const PairCase& c : cases) expect_pair(c);
}

// Two pairs in a row: each path of the first passes through the second,
// which may itself become a skip that leaves Z; both are still rewritten.
TEST(Pass10, IncrementAndTestThroughAnotherPair) {
    EXPECT_EQ(lines_of({{"incf %0020 #1", "btfss %0003.2", "goto L", "decf %0021 #1", "btfss %0003.2", "goto M", "clrw",
                         "#lbl L", "clrw", "#lbl M", "clrw"}}),
              (std::vector<std::string>{"incfsz %0020 #1", M13, "goto L", "decfsz %0021 #1", M13, "goto M", "clrw",
                                        "#lbl L", "clrw", "#lbl M", "clrw"}));
}

TEST(Pass10, RewritesStayInsideTheirLine) {
    // A store register too long for the zero-load line leaves both lines.
    std::string reg = "%" + std::string(20, '1');
    EXPECT_EQ(lines_of({{"movlw #0000", "movwf " + reg, "clrw"}}),
              (std::vector<std::string>{"movlw #0000", "movwf " + reg, "clrw"}));
}

// More names placed than the label index takes (the assembler refuses them
// later): the sweep still ends, and a jump to a name it could not index is
// not followed, so the pair stays.
TEST(Pass10, IncrementAndTestWithMoreLabelsThanIndexed) {
    std::vector<Group> groups;
    for (int i = 0; i < 5000; i++) groups.push_back({"#lbl l" + std::to_string(i)});
    groups.push_back({"incf %0020 #1", "btfss %0003.2", "goto l4999", "clrw"});
    std::vector<std::string> out = lines_of(groups);
    EXPECT_EQ(out[5000], "incf %0020 #1");
    EXPECT_EQ(out[5001], "btfss %0003.2");
}

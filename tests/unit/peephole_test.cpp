#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/arena.h"
#include "base/pass.h"
#include "codegen/codegen.h"
#include "optimize/optimize.h"

namespace {

char g_buf[kMaxGroupLines][kLineBufferSize];

// Groups as pass 9 writes them: each a list of lines; a group given as
// {"=", line} is a passed-on statement (count 0, one line).
using Group = std::vector<std::string>;

// Runs pass 10 over the groups (with STATUS at 3, Z at bit 2) and returns
// the even stream, one line per entry, without the ten blanks of room and
// the line feed.
std::vector<std::string> run_pass10(const std::vector<Group>& groups) {
    g_status_bits = StatusBits{3, 2, 0, 5};
    set_current_pass_for_test(10);
    stream_reset(g_even_stream);
    pass10_prepare();
    int n = 0;
    for (const Group& g : groups) {
        PassRecord rec{};
        bool passed_on = !g.empty() && g[0] == "=";
        int count = passed_on ? 0 : static_cast<int>(g.size());
        snprintf(g_buf[0], kLineBufferSize, "%d\t0 %d\n", count, ++n);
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
        line.pop_back();
        if (left == 0) {
            left = atoi(line.c_str());
            out.push_back("H " + line);
            continue;
        }
        left--;
        while (!line.empty() && line.back() == ' ') line.pop_back();
        out.push_back(line);
    }
    return out;
}

// Only the instruction lines, headers left out.
std::vector<std::string> lines_of(const std::vector<Group>& groups) {
    std::vector<std::string> out;
    for (const std::string& l : run_pass10(groups))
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

// incfsz/decfsz skip as incf/decf and btfss on Z did but leave Z as it was:
// the pair is rewritten only where no path from it reads Z before an
// instruction writes it. Each case is one group that starts with the pair
// "incf %0020 #1" / "btfss %0003.2"; the rest are the paths after it.
TEST(Pass10, IncrementAndTestOnlyWhereZIsDead) {
    struct Case {
        const char* what;
        std::vector<std::string> rest;
        bool rewritten;
    };
    std::vector<std::string> long_path(70, "nop");
    long_path.insert(long_path.begin(), "goto L");
    long_path.insert(long_path.end(), {"clrw", "#lbl L", "clrw"});
    const Case cases[] = {
        {"both paths write Z", {"goto _001_dN", "movf %0021 #0", "#lbl _001_dN", "clrf %0022"}, true},
        {"a loop back to the pair", {"goto top", "clrw"}, true},
        {"an endless loop reads nothing", {"goto fin", "movlw #01", "#lbl fin", "goto fin"}, true},
        {"a skip on C: both of its paths write Z",
         {"goto L", "btfsc %0003.0", "clrw", "clrf %0021", "#lbl L", "addlw #01"},
         true},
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
        {"INDF may be STATUS", {"goto L", "clrw", "#lbl L", "movf %0000 #0"}, false},
        {"a call on the way", {"goto L", "call sub", "#lbl L", "clrw", "#lbl sub", "clrw"}, false},
        {"a return on the way", {"goto L", "clrw", "#lbl L", "return"}, false},
        {"a local label is not followed", {"goto 1f", "clrw", "#lbl 1", "clrw"}, false},
        {"the end of the program", {"goto L", "clrw", "#lbl L", "nop"}, false},
        {"a path too long to follow", long_path, false},
        {"an if's exit falls back to its else part",
         {"goto _003_iN", "clrw", "#lbl _003_eL", "btfss %0003.2", "nop", "#lbl _003_bR", "clrw"},
         false},
        {"an if's exit falls back to its end", {"goto _004_iN", "clrw", "#lbl _004_bR", "clrf %0021"}, true},
    };
    for (const Case& c : cases) {
        Group g = {"#lbl top", "incf %0020 #1", "btfss %0003.2"};
        g.insert(g.end(), c.rest.begin(), c.rest.end());
        std::vector<std::string> out = lines_of({g});
        EXPECT_EQ(out[1], c.rewritten ? "incfsz %0020 #1" : "incf %0020 #1") << c.what;
        EXPECT_EQ(out[2], c.rewritten ? M13 : "btfss %0003.2") << c.what;
    }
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

/*
 * Checks the diagnostics layer: how the catalogue classifies its format texts and formats them in
 * code page 932, how the current record collects its diagnostics, and how report_record prints
 * that list behind a source position, counts errors and stops the run. Printed installs itself as
 * the output sink, so each test can take what was printed since its last take. fresh_run resets
 * the settings, the diagnostics state and the file table, which leaves "m.src" as file 0.
 * print_record turns a RunStop thrown by report_record into its status.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "base/diag.h"
#include "base/file_table.h"
#include "base/output.h"
#include "cp932_text.h"
#include "test_run.h"

namespace {

struct Printed {
    std::string text;
    // Appends exactly n bytes, so the sink needs no terminator and may deliver a line in several
    // pieces.
    static void write(void* ctx, const char* data, size_t n) { static_cast<Printed*>(ctx)->text.append(data, n); }
    Printed() { output_begin(OutputSink{&Printed::write, this}); }
    std::string take() {
        // Flushing first makes buffered output reach write before the text is copied; without it
        // the last lines could be missing.
        output_flush();
        std::string t = text;
        // Cleared so that the next take returns only what was printed after this one.
        text.clear();
        return t;
    }
};

// A fresh run: the main file "m.src", no errors counted yet.
void fresh_run(bool war_level) {
    // A fresh Settings is assigned before war_level is set, so nothing an earlier test set
    // survives; war_level decides whether warnings are printed and counted.
    test_run().settings = Settings{};
    test_run().settings.war_level = war_level;
    // diag_reset takes the settings, so it has to follow the assignments above.
    diag_reset(test_run().settings);
    file_table_reset();
    // The first file added is file 0, which is why SourcePos{0, n} prints as "m.src n".
    file_table_add("m.src");
}

// Prints the record's list; the status of a stop, or -1 when the run goes on.
int print_record(SourcePos pos, WarningPlace place = kWarningsAfter) {
    // report_record throws RunStop when the run must end (a fatal entry, or too many errors), and
    // it returns normally otherwise.
    try {
        report_record(pos, place);
    } catch (const RunStop& stop) {
        return stop.status;
    }
    // -1 is never a stop status, so it marks a run that goes on.
    return -1;
}

}  // namespace

// The expected kinds: no conversion gives kNothing, one %s gives kText, one %d or %c gives
// kNumber, and exactly two %s give kTexts. Three or more %s, any other mix, two %d, a lone
// trailing % and %% are all kMalformed.
TEST(Catalogue, ArgumentsOfTheTexts) {
    EXPECT_EQ(argument_of(""), MessageArgument::kNothing);
    EXPECT_EQ(argument_of(":[ %s ] は未定義です\n"), MessageArgument::kText);
    EXPECT_EQ(argument_of(":%d 語\n"), MessageArgument::kNumber);
    EXPECT_EQ(argument_of(":[ %c ]\n"), MessageArgument::kNumber);
    EXPECT_EQ(argument_of("%s %d"), MessageArgument::kMalformed);
    EXPECT_EQ(argument_of(":[ %s ] %s / %s\n"), MessageArgument::kTexts);
    EXPECT_EQ(argument_of("%s %s"), MessageArgument::kTexts);
    EXPECT_EQ(argument_of("%s %s %s %s"), MessageArgument::kMalformed);
    EXPECT_EQ(argument_of("%d %d"), MessageArgument::kMalformed);
    EXPECT_EQ(argument_of("%s %s %c"), MessageArgument::kMalformed);
    EXPECT_EQ(argument_of("100%"), MessageArgument::kMalformed);
    EXPECT_EQ(argument_of("%%"), MessageArgument::kMalformed);
    EXPECT_EQ(message_row(Msg::kNone).level, kNoError);
    EXPECT_EQ(message_row(Msg::kUndefinedWord).level, kError);
}

TEST(Catalogue, FormattedInCodePage932) {
    char out[kMessageSize];
    // The text is converted, the argument (user bytes) is not.
    int n = format_message(out, sizeof out, Msg::kUndefinedWord, "x\x82\xa0", 0);
    EXPECT_EQ(std::string(out), cp932(":[ ") + "x\x82\xa0" + cp932(" ] は未定義です\n"));
    EXPECT_EQ(n, static_cast<int>(strlen(out)));
    // With no text, the number fills %c as a character: '3' is printed as 3.
    format_message(out, sizeof out, Msg::kLocalLabelMissing, nullptr, '3');
    EXPECT_EQ(std::string(out), cp932(":ローカル・ラベル [ 3 ] は見つかりませんでした\n"));
    // kBraceCount takes no argument, so both the text and the number given are left out of the
    // result.
    format_message(out, sizeof out, Msg::kBraceCount, "unused", 7);
    EXPECT_EQ(std::string(out), cp932("'{'と'}'の数が合いません\n"));
}

// record_error_text is the text of the last error reported, not the first: after kUndefinedWord
// and then kTooManyTokens it is the kTooManyTokens line, with 99 filled in.
TEST(RecordList, InTheOrderReported) {
    clear_record_diagnostics();
    EXPECT_EQ(record_level(), kNoError);
    EXPECT_EQ(record_error_text(), nullptr);
    report(Msg::kZFlagUnset);
    EXPECT_EQ(record_level(), kNoError);  // a warning is no error
    EXPECT_EQ(record_error_text(), nullptr);
    report(Msg::kUndefinedWord, "w");
    report(Msg::kTooManyTokens, 99);
    EXPECT_EQ(record_level(), kError);
    EXPECT_EQ(std::string(record_error_text()), cp932(":1行のトークンの数は 99 個以内です\n"));
    // The levels below show that report_first places its entry at index 0, ahead of the three that
    // were already in the list.
    report_first(Msg::kStatusBitUndefined, "STATUS.RP0");
    // report_fatal_at only raises the record's level to kFatal here; nothing is thrown until the
    // record is printed.
    report_fatal_at(SourcePos{0, 9}, Msg::kBadCode);
    EXPECT_EQ(record_level(), kFatal);
    ASSERT_EQ(record_diagnostic_count(), 5);
    const Level levels[] = {kError, kWarning, kError, kError, kFatal};
    for (int k = 0; k < 5; k++) EXPECT_EQ(record_diagnostic(k).level, levels[k]) << k;
    EXPECT_EQ(std::string(record_diagnostic(0).text), cp932(":STATUS.RP0 が未定義\n"));
    clear_record_diagnostics();
}

// By default (kWarningsAfter) errors are printed first, in the order reported, and warnings follow
// them; every line begins with the file name and line number of the record. A report_formatted
// text is printed as given.
TEST(RecordList, PrintedBehindThePositionAndCounted) {
    Printed out;
    fresh_run(true);
    report(Msg::kMindW);
    report(Msg::kBadCondition);
    report_formatted("already formatted\n");
    EXPECT_EQ(print_record(SourcePos{0, 7}), -1);
    EXPECT_EQ(out.take(), "m.src 7 " + cp932(":条件式が不正です\n") + "m.src 7 already formatted\n" + "m.src 7 " +
                              cp932(":(警告)Wレジスタの値に注意が必要\n"));
    // Two errors, because the warning kMindW is not counted. Printing also empties the record's
    // list, as the count of 0 below shows.
    EXPECT_EQ(g_error_count, 2);
    EXPECT_TRUE(g_error_flag);
    EXPECT_EQ(record_diagnostic_count(), 0);
    // Pass 9 gives its warning first.
    report(Msg::kCannotExpand);
    report(Msg::kSameAddressAssigned);
    EXPECT_EQ(print_record(SourcePos{0, 8}, kWarningsFirst), -1);
    EXPECT_EQ(out.take(), "m.src 8 " + cp932(":同じアドレスに代入しています\n") + "m.src 8 " +
                              cp932(":この行のマクロ文は展開できません\n"));
}

// With war_level off, a warning is neither printed nor counted, and it leaves g_error_flag unset.
TEST(RecordList, WarningsOnlyWithWarLevel) {
    Printed out;
    fresh_run(false);
    report(Msg::kSameAddressAssigned);
    EXPECT_EQ(print_record(SourcePos{0, 1}), -1);
    EXPECT_EQ(out.take(), "");
    EXPECT_EQ(g_error_count, 0);
    EXPECT_FALSE(g_error_flag);
}

TEST(RecordList, TheTenthErrorStops) {
    Printed out;
    fresh_run(false);
    // These eight are printed and counted, so g_error_count stands at 8 when the next record
    // starts.
    for (int k = 0; k < 8; k++) report(Msg::kBadGrouping);
    EXPECT_EQ(print_record(SourcePos{0, 1}), -1);
    out.take();
    // Twelve more: the second of them is the tenth, the rest is not printed
    // (and the list keeps no more than it could print).
    for (int k = 0; k < 12; k++) report(Msg::kBadCode);
    // The ninth and tenth errors are printed, then the stop line and status 1; the ten remaining
    // kBadCode entries are never printed.
    EXPECT_EQ(print_record(SourcePos{0, 2}), 1);
    std::string line = "m.src 2 " + cp932(":この行のコードは不正です\n");
    EXPECT_EQ(out.take(), line + line + cp932("エラーの数が 10 個を超えたので、停止します\n"));
}

TEST(RecordList, AFatalErrorStops) {
    Printed out;
    fresh_run(false);
    // A fatal entry stops the run as soon as it is printed: the kBadCode behind it is not printed,
    // and g_error_count stays 0.
    report(Msg::kInternalFault);
    report(Msg::kBadCode);
    EXPECT_EQ(print_record(SourcePos{0, 3}), 1);
    EXPECT_EQ(out.take(), "m.src 3 " + cp932(":この近辺で、バグが発生、停止します\n"));
    EXPECT_EQ(g_error_count, 0);
    // Without a record: the message alone.
    report(Msg::kBraceCount);
    try {
        // report_unplaced prints the list without a position; in this case it is expected to throw
        // RunStop with status 1, and FAIL is reached only if it returns.
        report_unplaced();
        FAIL();
    } catch (const RunStop& stop) {
        EXPECT_EQ(stop.status, 1);
    }
    EXPECT_EQ(out.take(), cp932("'{'と'}'の数が合いません\n"));
}

// The positions the error-line hook is called with.
std::string g_hooked;
// Appends "file:line " for each call, so a single string records both the order and the positions
// of the calls.
void record_hook(SourcePos pos) { g_hooked += std::to_string(pos.file) + ":" + std::to_string(pos.line) + " "; }

// Each report_at entry is printed at its own position, the record's position applies to the
// others, and the warning still comes last. The hook runs once per printed error, with the
// position printed: the warning at 0:2 does not call it.
TEST(RecordList, ReportedAtAPositionOfItsOwn) {
    Printed out;
    fresh_run(true);
    file_table_add("i.h");
    g_hooked.clear();
    set_error_line_hook(record_hook);
    report(Msg::kBadCondition);
    report_at(SourcePos{1, 4}, Msg::kUndefinedWord, "w");
    report_at(SourcePos{0, 2}, Msg::kMindW);
    report_at(SourcePos{0, 5}, Msg::kTooManyTokens, 99);
    EXPECT_EQ(print_record(SourcePos{0, 7}), -1);
    EXPECT_EQ(out.take(), "m.src 7 " + cp932(":条件式が不正です\n") + "i.h 4 " + cp932(":[ w ] は未定義です\n") +
                              "m.src 5 " + cp932(":1行のトークンの数は 99 個以内です\n") + "m.src 2 " +
                              cp932(":(警告)Wレジスタの値に注意が必要\n"));
    EXPECT_EQ(g_hooked, "0:7 1:4 0:5 ");
    EXPECT_EQ(g_error_count, 3);
    // After the last record: a placed message behind its position, the
    // others alone; a fatal one stops the run where it is printed.
    g_hooked.clear();
    // The list was emptied by the print above, so these entries belong to no record: the unplaced
    // error prints alone, the fatal one prints behind its own position and stops the run, and the
    // kBadCode after it is not printed.
    report(Msg::kBadGrouping);
    report_fatal_at(SourcePos{1, 6}, Msg::kBadCode);
    report(Msg::kBadCode);
    try {
        report_unplaced();
        FAIL();
    } catch (const RunStop& stop) {
        EXPECT_EQ(stop.status, 1);
    }
    EXPECT_EQ(out.take(), cp932(":()の使用が不適切\n") + "i.h 6 " + cp932(":この行のコードは不正です\n"));
    EXPECT_EQ(g_hooked, "1:6 ");
    // Removed so that later tests never call record_hook.
    set_error_line_hook(nullptr);
    // An entry reused after a placed one belongs to its record again.
    report_at(SourcePos{1, 1}, Msg::kBadCondition);
    clear_record_diagnostics();
    report(Msg::kBadCondition);
    EXPECT_EQ(print_record(SourcePos{0, 3}), -1);
    EXPECT_EQ(out.take(), "m.src 3 " + cp932(":条件式が不正です\n"));
}

// print_message bypasses the record and prints at once. kUsage and kFileNotFound come out as plain
// ASCII, while the kStreamFull text is converted and gets its number filled in.
TEST(RunMessages, PrintedAtOnce) {
    Printed out;
    print_message(Msg::kUsage);
    print_message(Msg::kFileNotFound, "a.src");
    print_message(Msg::kStreamFull, 4);
    EXPECT_EQ(out.take(), "\ntarsel filename [option] !!\n\nFile [ a.src ] not found!!\n" +
                              cp932("\nバッファが一杯です(pass 4)\n"));
}

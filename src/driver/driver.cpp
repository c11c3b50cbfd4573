#include "driver/driver.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>

#include "assemble/assemble.h"
#include "base/arena.h"
#include "base/diag.h"
#include "base/file_table.h"
#include "base/output.h"
#include "base/pass.h"
#include "base/run.h"
#include "base/text.h"
#include "check/check.h"
#include "codegen/codegen.h"
#include "defs/defs.h"
#include "driver/command_line.h"
#include "forms/header.h"
#include "forms/instruction.h"
#include "forms/record.h"
#include "front/front.h"
#include "optimize/optimize.h"
#include "output/cod.h"
#include "output/listing.h"
#include "output/object.h"
#include "output/replace.h"
#include "source/charcheck.h"
#include "source/source.h"

namespace {

// The context of the run, which the driver hands to each pass and to each
// stage after the passes.
Run& g_run = work_buffer<Run>();

// When the driver tests the written stream for fullness.
enum FullTest {
    kTestBeforeRecord,  // before each input record is handled
    kTestAfterRecord,   // after each input record is handled
    kTestEachLine,      // before every line written (and before each group)
    kTestEachLineOnly,  // before every line written
};

// The record being handled.
PassRecord g_record;

// What the driver prints after a record: the record's list of diagnostics
// behind its position, its warnings after its errors (or before them, for
// pass 9).
void report_error() { report_record(g_record.pos); }
void report_warning_first() { report_record(g_record.pos, kWarningsFirst); }

// A reading of the whole input before the routine's, what it reports after
// each record, and the step between the two readings.
struct FirstReading {
    int (*routine)(PassRecord&);
    void (*report)();
    void (*then)();
};

// Pass 11 reads its input twice: the labels get their addresses first.
constexpr FirstReading kLabelReading = {pass11_label_record, report_error, pass11_encode_prepare};

// The input of passes 10 and 11: line groups (header and K lines).
constexpr int kLineGroup = 0;

// One row per pass from 2 on: how its input is framed, when the written
// stream is tested, the routines that do the work and what is reported.
struct PassDef {
    int pass;
    int in_lines;  // lines per input record, or kLineGroup
    FullTest full_test;
    void (*prepare)(Run&);
    const FirstReading* first_reading;  // none: nullptr
    int (*routine)(PassRecord&, bool&);
    void (*report)();  // after each record
    // A step after the last record, which returns the units it wrote. It
    // reports at the position where it finds the fault (report_at), or at
    // none (the brace count of pass 6). None: nullptr.
    int (*finish)();
};

// A record's warnings are printed after its errors, in pass 9 before them.
constexpr PassDef kPasses[] = {
    {2, kSourceRecordLines, kTestBeforeRecord, pass2_prepare, nullptr, pass2_record, report_error, nullptr},
    {3, kSourceRecordLines, kTestBeforeRecord, pass3_prepare, nullptr, pass3_record, report_error, nullptr},
    {4, kSourceRecordLines, kTestBeforeRecord, pass4_prepare, nullptr, pass4_record, report_error, nullptr},
    {5, kRecordLines, kTestAfterRecord, pass5_prepare, nullptr, pass5_record, report_error, pass5_finish},
    {6, kRecordLines, kTestBeforeRecord, pass6_prepare, nullptr, pass6_record, report_error, pass6_finish},
    {7, kRecordLines, kTestBeforeRecord, pass7_prepare, nullptr, pass7_record, report_error, nullptr},
    {8, kRecordLines, kTestBeforeRecord, pass8_prepare, nullptr, pass8_record, report_error, nullptr},
    {9, kRecordLines, kTestBeforeRecord, pass9_prepare, nullptr, pass9_record, report_warning_first, nullptr},
    {10, kLineGroup, kTestEachLine, pass10_prepare, nullptr, pass10_record, report_error, pass10_finish},
    {11, kLineGroup, kTestEachLineOnly, pass11_prepare, &kLabelReading, pass11_record, report_error, nullptr},
};

// Tables printed behind a dump or a listing.
enum Tables : unsigned char { kNoTables = 0, kSymbolTable = 1, kLabelTable = 2 };

void print_label_statistics(const Run&) {
    out_printf("Lbl adr. tbl. = %d (%%)\n", label_count() * 100 / kLabelSlots);
    out_printf("Lbl buf.      = %d (%%)\n", label_bytes() * 100 / static_cast<int>(kLabelRecordsSize));
}

// The record counter of a stream of line groups counts its lines.
constexpr int kCountedLines = 1;

// One row per pass: what follows it. With #WAR_LEVEL 1 the statistics lines
// (the fill of the stream it wrote, behind its label, and the further lines
// of the pass); with the option word of its dump, the stream it wrote.
struct PassEnd {
    int pass;
    int out_lines;         // lines per record of the stream it writes, or kCountedLines
    unsigned char tables;  // Tables printed behind its dump or listing
    const char* buffer_label;
    void (*statistics_before)(const Run&);
    void (*statistics_after)(const Run&);
};

constexpr PassEnd kPassEnds[] = {
    {1, kSourceRecordLines, kNoTables, "Pass1 buf. ", nullptr, nullptr},
    {2, kSourceRecordLines, kSymbolTable, "Pass2 buf. ", print_settings, nullptr},
    {3, kSourceRecordLines, kSymbolTable, "Pass3 buf. ", nullptr, nullptr},
    {4, kRecordLines, kSymbolTable, "Pass4 buf. ", nullptr, nullptr},
    {5, kRecordLines, kSymbolTable, "Pass5 buf. ", nullptr, nullptr},
    {6, kRecordLines, kSymbolTable, "Pass6 buf. ", nullptr, nullptr},
    {7, kRecordLines, kSymbolTable, "Pass7 buf. ", nullptr, nullptr},
    {8, kRecordLines, kSymbolTable, "Pass8 buf. ", nullptr, nullptr},
    {9, kCountedLines, kSymbolTable, "Pass9 buf. ", nullptr, nullptr},
    {10, kCountedLines, kSymbolTable, "Pass10 buf. ", nullptr, nullptr},
    {11, kCountedLines, kSymbolTable | kLabelTable, "Pass11 buf.   ", nullptr, print_label_statistics},
};

constexpr int kLastPass = 11;

// The rows follow the passes: row i is pass i + 2, and pass i + 1.
constexpr bool rows_in_pass_order() {
    for (int i = 0; i < static_cast<int>(std::size(kPasses)); i++)
        if (kPasses[i].pass != i + 2) return false;
    for (int i = 0; i < static_cast<int>(std::size(kPassEnds)); i++)
        if (kPassEnds[i].pass != i + 1) return false;
    return std::size(kPassEnds) == kLastPass && std::size(kPasses) == kLastPass - 1;
}
static_assert(rows_in_pass_order());

// The argument with the extension of its last path component cut at that
// component's first ".", then the extension. The directory part is kept as
// it is.
std::string output_file_name(const char* source, const char* extension) {
    std::string name(source);
    size_t slash = name.find_last_of('/');
    size_t base = slash == std::string::npos ? 0 : slash + 1;
    size_t dot = name.find('.', base);
    if (dot != std::string::npos) name.resize(dot);
    return name + extension;
}

// One row per file a full run writes beside its source, in the order of
// output/replace.h (the debug file names the object file, so it is built
// second): the extension of its name, a check of its settings before the run
// begins (false after the message), the routine that builds it under a
// temporary name (false after the message), the one that drops that
// temporary file, and the one that removes the file an earlier run left.
struct OutputFile {
    ReplacedFile file;
    const char* extension;
    bool (*check_settings)();  // none: nullptr
    bool (*prepare)(const Run& run, const char* name);
    void (*discard)();
    void (*remove_stale)(const char* name);
};

constexpr OutputFile kOutputFiles[] = {
    {kObjectOutput, ".obj", nullptr, object_prepare, object_discard, object_remove_stale},
    {kDebugOutput, ".cod", debug_date_check, debug_prepare, debug_discard, debug_remove_stale},
};

constexpr bool output_rows_in_order() {
    for (int i = 0; i < static_cast<int>(std::size(kOutputFiles)); i++)
        if (kOutputFiles[i].file != i) return false;
    return std::size(kOutputFiles) == kReplacedFiles;
}
static_assert(output_rows_in_order());

struct Request {
    Option option;
    int option_pass;  // the pass after which the dump or the listing is printed
    // A full run has opened its main file: when it fails, the files of
    // these names must not be left to look like its result.
    bool object_at_stake;
    std::string output_name[kReplacedFiles];  // a row of kOutputFiles each
};

Request g_request;

// Line buffers: a line too long for a buffer is read into one, cut to
// kLineBufferSize - 1 bytes; the dump reads through them.
auto& g_lines = work_buffer<char[kMaxGroupLines][kLineBufferSize]>();

// Reads line i of the record cut into its buffer, from the stream position
// at: a line too long for it, or one that the region's end cuts. Returns
// false: the record cannot be copied whole.
[[gnu::noinline]] bool read_cut_line(PassStream& in, uint32_t at, int i) {
    in.cursor = at;
    stream_read(in, g_lines[i]);
    g_record.line[i] = g_lines[i];
    return false;
}

// Reads line i of the record where it lies in the stream; a line longer
// than a buffer holds is cut into its buffer. Returns false for a line cut.
inline bool read_line(PassStream& in, int i) {
    uint32_t at = in.cursor;
    size_t len;
    const char* p = stream_line(in, len);
    if (p && len < kLineBufferSize) [[likely]] {
        g_record.line[i] = p;
        return true;
    }
    return read_cut_line(in, at, i);
}

// Reads one record (or line group) of the stream; returns the units it used.
// The lines are read where they lie: the routines do not write into them.
int read_record(PassStream& in, bool group, int in_lines) {
    PassRecord& rec = g_record;
    uint32_t start = in.cursor;
    bool whole = read_line(in, 0);
    int count = 0;
    if (group)
        read_group_header(rec.line[0], count, rec.pos);
    else
        read_record_header(rec.line[0], rec.pos);
    int body = group_body_lines(count);
    int lines = group ? 1 + body : in_lines;
    if (lines > kMaxGroupLines) lines = kMaxGroupLines;
    for (int i = 1; i < lines; i++) whole &= read_line(in, i);
    rec.nlines = lines;
    note_record_read(rec.line, lines, start, in.cursor, whole);
    return group ? 1 + body : 1;
}

void check_full(int pass) {
    if (stream_is_full(stream_of_pass(pass))) stop_stream_full(pass);
}

// Prints the stream the pass wrote, as many records as the counter says.
void dump_stream(const PassEnd& end) {
    PassStream& s = stream_of_pass(end.pass);
    s.cursor = s.start;
    char* buf = g_lines[0];
    for (int r = 0; r < g_record_counter; r++)
        for (int i = 0; i < end.out_lines; i++) {
            size_t n = stream_read(s, buf);
            out_bytes(buf, n);
        }
}

void print_tables(unsigned char tables) {
    if (tables & kSymbolTable) dump_symbols();
    if (tables & kLabelTable) dump_labels();
}

void print_statistics(const PassEnd& end) {
    if (end.statistics_before) end.statistics_before(g_run);
    out_printf("%s= %d (%%)\n", end.buffer_label, stream_percent(stream_of_pass(end.pass)));
    if (end.statistics_after) end.statistics_after(g_run);
}

// The listing's sink: the run's standard output, in order with its messages.
void write_output(void*, const char* data, size_t n) { out_bytes(data, n); }

// After a successful pass: the statistics, and the dump or the listing that
// the option word asks for here, which ends the run.
void after_pass(int pass) {
    if (g_error_flag) stop_run(1);
    const PassEnd& end = kPassEnds[pass - 1];
    if (g_run.settings.war_level) print_statistics(end);
    if (g_request.option_pass != pass) return;
    if (g_request.option == kDump)
        dump_stream(end);
    else
        print_listing(pass, OutputSink{write_output, nullptr});
    print_tables(end.tables);
    stop_run(0);
}

// Handles one record: the routine, again while it asks, the diagnostics.
int handle_record(const PassDef& def) {
    int written = 0;
    bool again;
    do {
        again = false;
        written += def.routine(g_record, again);
        if (record_diagnostic_count()) def.report();  // most records report nothing
    } while (again);
    return written;
}

// The loop over the records of the input.
int run_loop(const PassDef& def, PassStream& in) {
    bool group = def.in_lines == kLineGroup;
    int units = g_record_counter, written = 0;
    for (int used = 0; used < units;) {
        if (def.full_test == kTestBeforeRecord || def.full_test == kTestEachLine) check_full(def.pass);
        used += read_record(in, group, def.in_lines);
        written += handle_record(def);
        if (def.full_test == kTestAfterRecord) check_full(def.pass);
    }
    return written;
}

// A first reading of the input; it writes nothing.
void run_first_reading(const PassDef& def, PassStream& in) {
    bool group = def.in_lines == kLineGroup;
    int units = g_record_counter;
    for (int used = 0; used < units;) {
        used += read_record(in, group, def.in_lines);
        def.first_reading->routine(g_record);
        def.first_reading->report();
    }
}

void run_pass(const PassDef& def) {
    g_error_flag = false;
    PassStream& in = stream_of_pass(def.pass - 1);
    PassStream& out = stream_of_pass(def.pass);
    def.prepare(g_run);
    stream_reset(in);
    stream_reset(out);
    begin_pass_output(def.pass, def.full_test == kTestEachLine || def.full_test == kTestEachLineOnly);
    if (def.first_reading) {
        // Errors of the first reading do not stop the second; the run ends
        // after both.
        run_first_reading(def, in);
        stream_reset(in);
        def.first_reading->then();
    }
    int written = run_loop(def, in);
    if (def.finish) {
        written += def.finish();
        report_unplaced();
    }
    g_record_counter = written;
    after_pass(def.pass);
}

// Pass 1 reads the source files; it reports its records itself.
void run_source_pass(FILE* main_file) {
    begin_pass_output(1, false);
    int records;
    try {
        records = run_pass1(g_run, main_file);
    } catch (...) {
        fclose(main_file);
        throw;
    }
    fclose(main_file);
    g_record_counter = records;
    after_pass(1);
}

// The check of banks and pages, as TARSEL_CHECK asks: its findings go to
// standard error; with "error" they fail the run before any file is written.
void run_check() {
    bool unknown;
    const char* value = getenv("TARSEL_CHECK");
    CheckMode mode = check_mode_of(value, unknown);
    if (unknown) out_note(Note::kUnknownCheckMode, shown(value).c_str());
    if (mode == CheckMode::kOff) return;
    if (check_banks_and_pages(g_run) > 0 && mode == CheckMode::kFail) stop_run(1);
}

// The object file is put in place last, once the checksum line and all
// other output have reached standard output: a run that ends with status 1
// never leaves a new object file.
void end_of_run() {
    if (assembler_address_pointer() > g_run.settings.maxromsize) {
        print_message(Msg::kProgramTooLarge, g_run.settings.maxromsize);
        stop_run(1);
    }
    run_check();
    if (g_request.option == kNoObject) {
        write_object(g_run, false, "");
        if (g_run.settings.check_sum) print_checksum(g_run);
        return;
    }
    // Every other option word has ended the run before: this is a full run.
    for (const OutputFile& f : kOutputFiles)
        if (!f.prepare(g_run, g_request.output_name[f.file].c_str())) stop_run(1);
    if (g_run.settings.check_sum) print_checksum(g_run);
    if (!output_finish() || !replace_commit_all()) stop_run(1);
}

// After a failed run: no temporary object file stays, and a full run that
// read its main file removes the object file an earlier run left, so that
// it is not taken for the result of this one. A main file that could not
// be read (a typo, a bad disk) leaves every file alone, as do option runs.
void clean_up_failed_run() {
    for (const OutputFile& f : kOutputFiles) f.discard();
    if (!g_request.object_at_stake || g_run.settings.main_unreadable) return;
    for (const OutputFile& f : kOutputFiles) f.remove_stale(g_request.output_name[f.file].c_str());
}

// The settings of every output file a full run writes are checked first.
bool output_settings_valid() {
    for (const OutputFile& f : kOutputFiles)
        if (f.check_settings && !f.check_settings()) return false;
    return true;
}

int run(int argc, const char* const* argv) {
    if (argc < 2) {
        print_message(Msg::kUsage);
        return 1;
    }
    const char* source = argv[1];
    if (argc == 2 && answer_information_word(source)) return 0;
    g_run.settings = Settings{};
    g_run.status_bits = StatusBits{};
    OptionChoice choice = parse_option(argc > 2 ? argv[2] : "");
    g_request.option = choice.option;
    g_request.option_pass = choice.pass;
    g_run.settings.obj_list = choice.encoded_words;
    diag_reset(g_run.settings);
    habits_reset();
    set_error_line_hook(hint_habit);
    arena_reset();
    file_table_reset();
    if (g_request.option == kFullRun && !output_settings_valid()) return 1;
    if (strlen(source) > kMaxMainNameLength) {
        print_message(Msg::kMainNameTooLong, source);
        return 1;
    }
    struct stat st;
    FILE* main_file = open_source_file(source, &st);
    if (!main_file) {
        print_file_fault(Msg::kFileNotFound, source, errno);
        return 1;
    }
    file_table_set_identity(file_table_add(source), st.st_dev, st.st_ino);
    if (g_request.option == kFullRun) {
        for (const OutputFile& f : kOutputFiles) g_request.output_name[f.file] = output_file_name(source, f.extension);
        g_request.object_at_stake = true;
    }
    run_source_pass(main_file);
    for (const PassDef& def : kPasses) run_pass(def);
    end_of_run();
    return 0;
}

}  // namespace

std::string object_file_name(const char* source) {
    return output_file_name(source, kOutputFiles[kObjectOutput].extension);
}

std::string debug_file_name(const char* source) {
    return output_file_name(source, kOutputFiles[kDebugOutput].extension);
}

int run_tarsel(int argc, const char* const* argv, OutputSink sink) {
    output_begin(sink);
    g_request.object_at_stake = false;
    int status;
    try {
        status = run(argc, argv);
    } catch (const RunStop& stop) {
        status = stop.status;
    }
    // Output that did not arrive makes any run a failure.
    if (!output_finish()) status = 1;
    if (status != 0) clean_up_failed_run();
    return status;
}

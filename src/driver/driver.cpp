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
#include "base/run_state.h"
#include "base/text.h"
#include "check/check.h"
#include "codegen/codegen.h"
#include "defs/defs.h"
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
#include "version.h"

RunState g_run;

namespace {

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
// pass 9); or, after a finish step, the list without a position.
void report_error() { report_record(g_record.pos); }
void report_warning_first() { report_record(g_record.pos, kWarningsFirst); }
void report_unplaced_error() { report_unplaced(); }

// A reading of the whole input before the routine's, what it reports after
// each record, and the step between the two readings.
struct FirstReading {
    int (*routine)(PassRecord&);
    void (*report)();
    void (*then)();
};

// Pass 11 reads its input twice: the labels get their addresses first.
constexpr FirstReading kLabelReading = {pass11_label_record, report_error, pass11_encode_prepare};

// A step after the last record, which returns the units it wrote, and what
// it reports. Its report belongs to the end of the input: the position of
// the last record read, or none (the brace count of pass 6).
struct Finish {
    int (*routine)();
    void (*report)();
};

constexpr Finish kHeldRecords = {pass5_finish, report_error};
constexpr Finish kBraceCount = {pass6_finish, report_unplaced_error};
constexpr Finish kIncDecSweep = {pass10_finish, report_error};

// The input of passes 10 and 11: line groups (header and K lines).
constexpr int kLineGroup = 0;

// One row per pass from 2 on: how its input is framed, when the written
// stream is tested, the routines that do the work and what is reported.
struct PassDef {
    int pass;
    int in_lines;  // lines per input record, or kLineGroup
    FullTest full_test;
    void (*prepare)();
    const FirstReading* first_reading;  // none: nullptr
    int (*routine)(PassRecord&, bool&);
    void (*report)();      // after each record
    const Finish* finish;  // none: nullptr
};

// A record's warnings are printed after its errors, in pass 9 before them.
constexpr PassDef kPasses[] = {
    {2, kSourceRecordLines, kTestBeforeRecord, pass2_prepare, nullptr, pass2_record, report_error, nullptr},
    {3, kSourceRecordLines, kTestBeforeRecord, pass3_prepare, nullptr, pass3_record, report_error, nullptr},
    {4, kSourceRecordLines, kTestBeforeRecord, pass4_prepare, nullptr, pass4_record, report_error, nullptr},
    {5, kRecordLines, kTestAfterRecord, pass5_prepare, nullptr, pass5_record, report_error, &kHeldRecords},
    {6, kRecordLines, kTestBeforeRecord, pass6_prepare, nullptr, pass6_record, report_error, &kBraceCount},
    {7, kRecordLines, kTestBeforeRecord, pass7_prepare, nullptr, pass7_record, report_error, nullptr},
    {8, kRecordLines, kTestBeforeRecord, pass8_prepare, nullptr, pass8_record, report_error, nullptr},
    {9, kRecordLines, kTestBeforeRecord, pass9_prepare, nullptr, pass9_record, report_warning_first, nullptr},
    {10, kLineGroup, kTestEachLine, pass10_prepare, nullptr, pass10_record, report_error, &kIncDecSweep},
    {11, kLineGroup, kTestEachLineOnly, pass11_prepare, &kLabelReading, pass11_record, report_error, nullptr},
};

// Tables printed behind a dump or a listing.
enum Tables : unsigned char { kNoTables = 0, kSymbolTable = 1, kLabelTable = 2 };

void print_label_statistics() {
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
    void (*statistics_before)();
    void (*statistics_after)();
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

// What the option word asks for. Option words are compared without regard
// to case.
enum Option { kFullRun, kDump, kListing, kNoObject };

// The option words: what each asks for, the pass after which its dump or
// listing is printed, and its line of the help text. obj_list has pass 11
// write the encoded word on each line.
struct OptionWord {
    const char* word;
    Option option;
    int pass;
    bool encoded_words;
    const char* help;
};

constexpr OptionWord kOptionWords[] = {
    {"pass1_out", kDump, 1, false, "the source lines as read and normalised"},
    {"pass2_out", kDump, 2, false, "the lines after the directives, then the symbol table"},
    {"pass3_out", kDump, 3, false, "names and numbers replaced by their values, then the symbol table"},
    {"pass4_out", kDump, 4, false, "the statements as token letters and kinds, then the symbol table"},
    {"pass5_out", kDump, 5, false, "the same with the braces one per line, then the symbol table"},
    {"pass6_out", kDump, 6, false, "blocks numbered, labels and jumps added, then the symbol table"},
    {"pass7_out", kDump, 7, false, "&& and || conditions split in two, then the symbol table"},
    {"pass8_out", kDump, 8, false, "parentheses of conditions moved out, then the symbol table"},
    {"pass9_out", kDump, 9, false, "the generated instructions, then the symbol table"},
    {"pass10_out", kDump, 10, false, "the instructions after the optimiser, then the symbol table"},
    {"pass11_out", kDump, 11, false, "addresses and data, then the symbol and label tables"},
    {"org_list", kListing, 9, false, "the generated instructions beside the source lines"},
    {"opt_list", kListing, 10, false, "the same after the peephole optimiser"},
    {"asm_list", kListing, 11, false, "the assembled lines with their addresses, then the tables"},
    {"obj_list", kListing, 11, true, "as asm_list, with each encoded instruction word"},
    {"non", kNoObject, 0, false, "the object records on standard output instead of the file"},
};

struct RunContext {
    std::string option_word;  // as typed, at most 255 characters
    Option option;
    int option_pass;  // the pass after which the dump or the listing is printed
    int pass;         // the pass being run
    bool test_each_line;
    // A full run has opened its main file: when it fails, the object file
    // of this name must not be left to look like its result.
    bool object_at_stake;
    std::string object_name;
    std::string debug_name;  // the debug file beside the object file
};

RunContext g_ctx;

// Line buffers of the record being handled.
auto& g_lines = work_buffer<char[kMaxGroupLines][kLineBufferSize]>();

// Where the current record lies in the stream it was read from, and whether
// every line of it came whole into its buffer (none was cut).
struct RawRecord {
    uint32_t start, end;
    bool whole;
};
RawRecord g_raw;

constexpr size_t kMaxOptionLength = 255;

// A word that is no option word changes nothing: the run is a full run, and
// standard error says so and lists the words.
void note_unknown_option(const char* word) {
    std::string line = "tarsel: unknown option word \"" + shown(word) + "\" ignored; the option words are";
    for (const OptionWord& w : kOptionWords) line += std::string(" ") + w.word;
    out_note_line((line + "\n").c_str());
}

// Reads the option word; the encoder's switch of obj_list goes to g_run.
// An empty word is no word.
void parse_option(const char* word) {
    g_ctx.option_word.assign(word, strnlen(word, kMaxOptionLength));
    g_ctx.option = kFullRun;
    g_ctx.option_pass = 0;
    const char* w = g_ctx.option_word.c_str();
    for (const OptionWord& row : kOptionWords)
        if (same_word(w, row.word)) {
            g_ctx.option = row.option;
            g_ctx.option_pass = row.pass;
            g_run.obj_list = row.encoded_words;
            return;
        }
    if (*word) note_unknown_option(word);
}

// The words that, alone on the command line, print the help text or the
// version instead of compiling. A file of such a name is compiled as ./-h.
bool is_word(const char* arg, const char* long_word, const char* short_word) {
    return strcmp(arg, long_word) == 0 || strcmp(arg, short_word) == 0;
}

void print_version() {
    out_text("tarsel " TARSEL_VERSION);
    if (*TARSEL_COMMIT) out_text(" (git " TARSEL_COMMIT ")");
    out_text("\n");
}

// The device directory #INCLUDE will look in, or every directory considered
// for it and why none was taken.
void print_device_directory() {
    const DeviceChoice& c = device_choice();
    if (c.dir) {
        out_printf("Device directory: %s (%s)\n", shown(c.dir).c_str(), device_source_text(c.from));
        return;
    }
    out_text("Device directory: none found; tried\n");
    for (int i = 0; i < c.count; i++) {
        const DeviceCandidate& d = c.tried[i];
        out_printf("  %s (%s): %s\n", shown(d.path).c_str(), device_source_text(d.from), reason_text(d.err));
    }
}

void print_help() {
    out_text(
        "Usage: tarsel filename [option]\n"
        "       tarsel --help | -h | --version | -V\n"
        "\n"
        "Compiles a PIC mid-range source file and its #INCLUDE files into an\n"
        "Intel HEX object file beside it (prog.src gives prog.obj), and a debug\n"
        "file for gpsim beside that (prog.cod). Exit status 0 on success, 1 on\n"
        "any error. With an option word (any case) it prints instead, and writes\n"
        "no file:\n");
    for (const OptionWord& w : kOptionWords) out_printf("  %-11s %s\n", w.word, w.help);
    out_text(
        "\n"
        "Environment:\n"
        "  TARSEL_ENCODING  utf-8 or cp932: the encoding of messages\n"
        "  TARSEL_INCLUDE   directories searched for #INCLUDE files, ':'-separated\n"
        "  TARSEL_DEVICE_DIR  the device directory, in place of the one below\n"
        "  SOURCE_DATE_EPOCH  the date stored in the debug file\n"
        "  TARSEL_CHECK     off, warn (the default) or error: the check of banks and\n"
        "                   pages; its findings go to standard error, and with error\n"
        "                   they fail the run (a comment \"nocheck\" silences a line)\n"
        "\n");
    print_device_directory();
    out_text("In the source tree the device files are in devices/.\n");
}

// Reads one record (or line group) of the stream; returns the units it used.
int read_record(PassStream& in, bool group, int in_lines) {
    PassRecord& rec = g_record;
    g_raw.start = in.cursor;
    size_t kept = stream_read(in, rec.line[0]) + 1;
    int count = 0;
    if (group)
        read_group_header(rec.line[0], count, rec.pos);
    else
        read_record_header(rec.line[0], rec.pos);
    int body = group_body_lines(count);
    int lines = group ? 1 + body : in_lines;
    if (lines > kMaxGroupLines) lines = kMaxGroupLines;
    for (int i = 1; i < lines; i++) kept += stream_read(in, rec.line[i]) + 1;
    rec.nlines = lines;
    g_raw.end = in.cursor;
    g_raw.whole = kept == g_raw.end - g_raw.start;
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
    if (end.statistics_before) end.statistics_before();
    out_printf("%s= %d (%%)\n", end.buffer_label, stream_percent(stream_of_pass(end.pass)));
    if (end.statistics_after) end.statistics_after();
}

// After a successful pass: the statistics, and the dump or the listing that
// the option word asks for here, which ends the run.
void after_pass(int pass) {
    if (g_error_flag) stop_run(1);
    const PassEnd& end = kPassEnds[pass - 1];
    if (g_run.war_level) print_statistics(end);
    if (g_ctx.option_pass != pass) return;
    if (g_ctx.option == kDump)
        dump_stream(end);
    else
        print_listing(pass);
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
        def.report();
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
    g_ctx.pass = def.pass;
    g_error_flag = false;
    PassStream& in = stream_of_pass(def.pass - 1);
    PassStream& out = stream_of_pass(def.pass);
    def.prepare();
    stream_reset(in);
    stream_reset(out);
    g_ctx.test_each_line = def.full_test == kTestEachLine || def.full_test == kTestEachLineOnly;
    if (def.first_reading) {
        // Errors of the first reading do not stop the second; the run ends
        // after both.
        run_first_reading(def, in);
        stream_reset(in);
        def.first_reading->then();
    }
    int written = run_loop(def, in);
    if (def.finish) {
        written += def.finish->routine();
        def.finish->report();
    }
    g_record_counter = written;
    after_pass(def.pass);
}

// Pass 1 reads the source files; it reports its records itself.
void run_source_pass(FILE* main_file) {
    build_pass1_classes();
    g_ctx.pass = 1;
    g_ctx.test_each_line = false;
    int records;
    try {
        records = run_pass1(main_file);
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
    if (unknown)
        out_note_line(
            ("tarsel: TARSEL_CHECK=\"" + shown(value) + "\" ignored; the values are off warn error\n").c_str());
    if (mode == CheckMode::kOff) return;
    if (check_banks_and_pages() > 0 && mode == CheckMode::kFail) stop_run(1);
}

// The object file is put in place last, once the checksum line and all
// other output have reached standard output: a run that ends with status 1
// never leaves a new object file.
void end_of_run() {
    if (assembler_address_pointer() > g_run.maxromsize) {
        print_message(Msg::kProgramTooLarge, g_run.maxromsize);
        stop_run(1);
    }
    run_check();
    if (g_ctx.option == kNoObject) {
        write_object(false, "");
        if (g_run.check_sum) print_checksum();
        return;
    }
    // Every other option word has ended the run before: this is a full run.
    if (!object_prepare(g_ctx.object_name.c_str()) || !debug_prepare(g_ctx.debug_name.c_str())) stop_run(1);
    if (g_run.check_sum) print_checksum();
    if (!output_finish() || !replace_commit_all()) stop_run(1);
}

// After a failed run: no temporary object file stays, and a full run that
// read its main file removes the object file an earlier run left, so that
// it is not taken for the result of this one. A main file that could not
// be read (a typo, a bad disk) leaves every file alone, as do option runs.
void clean_up_failed_run() {
    object_discard();
    debug_discard();
    if (g_ctx.object_at_stake && !g_run.main_unreadable) {
        object_remove_stale(g_ctx.object_name.c_str());
        debug_remove_stale(g_ctx.debug_name.c_str());
    }
}

int run(int argc, const char* const* argv) {
    if (argc < 2) {
        print_message(Msg::kUsage);
        return 1;
    }
    const char* source = argv[1];
    if (argc == 2 && is_word(source, "--help", "-h")) {
        print_help();
        return 0;
    }
    if (argc == 2 && is_word(source, "--version", "-V")) {
        print_version();
        return 0;
    }
    g_run = RunState{};
    parse_option(argc > 2 ? argv[2] : "");
    diag_reset();
    habits_reset();
    set_error_line_hook(hint_habit);
    arena_reset();
    file_table_reset();
    if (g_ctx.option == kFullRun && !debug_date_check()) return 1;
    if (strlen(source) > kMaxMainNameLength) {
        print_message(Msg::kMainNameTooLong, source);
        return 1;
    }
    struct stat st;
    FILE* main_file = open_source_file(source, &st);
    if (!main_file) {
        int err = errno;
        print_message(Msg::kFileNotFound, source);
        out_note(source, err);
        return 1;
    }
    file_table_set_identity(file_table_add(source), st.st_dev, st.st_ino);
    if (g_ctx.option == kFullRun) {
        g_ctx.object_name = object_file_name(source);
        g_ctx.debug_name = debug_file_name(source);
        g_ctx.object_at_stake = true;
    }
    run_source_pass(main_file);
    for (const PassDef& def : kPasses) run_pass(def);
    end_of_run();
    return 0;
}

}  // namespace

namespace {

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

}  // namespace

std::string object_file_name(const char* source) { return output_file_name(source, ".obj"); }

std::string debug_file_name(const char* source) { return output_file_name(source, ".cod"); }

int current_pass() { return g_ctx.pass; }

void set_current_pass_for_test(int pass) {
    g_ctx.pass = pass;
    g_ctx.test_each_line = false;
}

void stop_stream_full(int pass) {
    print_message(Msg::kStreamFull, pass);
    stop_run(1);
}

void write_line_n(const char* text, size_t n) {
    PassStream& s = stream_of_pass(g_ctx.pass);
    if (g_ctx.test_each_line && stream_is_full(s)) stop_stream_full(g_ctx.pass);
    if (!stream_append_n(s, text, n)) stop_stream_full(g_ctx.pass);
}

void write_line(const char* text) { write_line_n(text, strlen(text)); }

bool write_record_unchanged(const char* const* lines, int count) {
    if (lines != g_record.line || count != g_record.nlines || !g_raw.whole) return false;
    PassStream& s = stream_of_pass(g_ctx.pass);
    uint32_t n = g_raw.end - g_raw.start;
    // Only where the stream cannot become full on the way: then the bytes
    // are those that writing the lines one by one would give.
    if (s.cursor - s.start + n >= kStreamFullAt) return false;
    memcpy(g_arena + s.cursor, g_arena + g_raw.start, n);
    s.cursor += n;
    return true;
}

int run_tarsel(int argc, const char* const* argv, OutputSink sink) {
    output_begin(sink);
    for (int i = 0; i < kMaxGroupLines; i++) g_record.line[i] = g_lines[i];
    g_ctx.object_at_stake = false;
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

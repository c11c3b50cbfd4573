#include "driver/driver.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "assemble/assemble.h"
#include "codegen/codegen.h"
#include "defs/defs.h"
#include "base/arena.h"
#include "base/diag.h"
#include "base/output.h"
#include "base/pass.h"
#include "base/run_state.h"
#include "base/text.h"
#include "front/front.h"
#include "optimize/optimize.h"
#include "output/object.h"
#include "source/charcheck.h"
#include "base/file_table.h"
#include "source/source.h"

RunState g_run;


namespace {

// When the driver tests the written stream for fullness.
enum FullTest {
    kTestBeforeRecord,  // before each input record is handled
    kTestAfterRecord,   // after each input record is handled
    kTestEachLine,      // before every line written (and before each group)
    kTestEachLineOnly,  // before every line written
};

// One row per pass from 2 on: how its input is framed, when the written
// stream is tested, and the routines that do the work.
struct PassDef {
    int pass;
    int in_lines;  // lines per input record; 0 for a line group (header + K lines)
    FullTest full_test;
    void (*prepare)();
    int (*routine)(PassRecord&, bool&);
    int (*finish)();  // after the loop; returns the units it wrote
};

const PassDef kPasses[] = {
    {2, 2, kTestBeforeRecord, pass2_prepare, pass2_record, nullptr},
    {3, 2, kTestBeforeRecord, pass3_prepare, pass3_record, nullptr},
    {4, 2, kTestBeforeRecord, pass4_prepare, pass4_record, nullptr},
    {5, 4, kTestAfterRecord, pass5_prepare, pass5_record, pass5_finish},
    {6, 4, kTestBeforeRecord, pass6_prepare, pass6_record, pass6_finish},
    {7, 4, kTestBeforeRecord, pass7_prepare, pass7_record, nullptr},
    {8, 4, kTestBeforeRecord, pass8_prepare, pass8_record, nullptr},
    {9, 4, kTestBeforeRecord, pass9_prepare, pass9_record, nullptr},
    {10, 0, kTestEachLine, pass10_prepare, pass10_record, pass10_finish},
    {11, 0, kTestEachLineOnly, pass11_prepare, pass11_record, nullptr},
};

// Option words, compared without regard to case.
enum Option { kOptNone, kOptPassOut, kOptOrgList, kOptOptList, kOptAsmList, kOptObjList, kOptNon };

struct RunContext {
    std::string option_word;  // as typed, at most 255 characters
    Option option;
    int dump_pass;  // for kOptPassOut: 1..11
    int pass;       // the pass being run
    bool test_each_line;
    // A full run has opened its main file: when it fails, the object file
    // of this name must not be left to look like its result.
    bool object_at_stake;
    std::string object_name;
};

RunContext g_ctx;

// Line buffers of the record being handled.
auto& g_lines = work_buffer<char[kMaxGroupLines][kLineBufferSize]>();
PassRecord g_record;

// Where the current record lies in the stream it was read from, and whether
// every line of it came whole into its buffer (none was cut).
struct RawRecord {
    uint32_t start, end;
    bool whole;
};
RawRecord g_raw;

constexpr size_t kMaxOptionLength = 255;

void parse_option(const char* word) {
    g_ctx.option_word.assign(word, strnlen(word, kMaxOptionLength));
    g_ctx.option = kOptNone;
    g_ctx.dump_pass = 0;
    const char* w = g_ctx.option_word.c_str();
    for (int n = 1; n <= 11; n++) {
        char name[16];
        snprintf(name, sizeof name, "pass%d_out", n);
        if (same_word(w, name)) {
            g_ctx.option = kOptPassOut;
            g_ctx.dump_pass = n;
            return;
        }
    }
    static const struct { const char* word; Option option; } kWords[] = {
        {"org_list", kOptOrgList}, {"opt_list", kOptOptList}, {"asm_list", kOptAsmList},
        {"obj_list", kOptObjList}, {"non", kOptNon},
    };
    for (const auto& row : kWords)
        if (same_word(w, row.word)) g_ctx.option = row.option;
}

// Reads the header numbers of a record: "%d %d" for passes up to 9, the
// group count and the position ("%d %d %d") for passes 10 and 11.
// The numbers are read as a "%d" scan reads them (leading white space, an
// optional sign, decimal digits; a value beyond int stays at its limit),
// without the cost of a scanf call for every record.
const char* scan_decimal(const char* p, int* value) {
    if (!p) return nullptr;
    while (*p == ' ' || (*p >= '\t' && *p <= '\r')) p++;
    bool negative = *p == '-';
    if (*p == '-' || *p == '+') p++;
    if (*p < '0' || *p > '9') return nullptr;
    long long v = 0;
    for (; *p >= '0' && *p <= '9'; p++)
        if (v <= 0x80000000LL) v = v * 10 + (*p - '0');
    if (v > 0x80000000LL) v = 0x80000000LL;
    if (!negative && v > 0x7FFFFFFF) v = 0x7FFFFFFF;
    *value = static_cast<int>(negative ? -v : v);
    return p;
}

// The usual header: short unsigned numbers, one blank between them and a
// line feed behind. Returns false for anything else, which scan_decimal reads.
bool read_plain_header(const char* p, int* v, int n) {
    for (int k = 0; k < n; k++) {
        if (*p < '0' || *p > '9') return false;
        int x = 0;
        for (int d = 0; d < 9 && *p >= '0' && *p <= '9'; d++, p++) x = 10 * x + (*p - '0');
        if (*p != (k + 1 < n ? ' ' : '\n')) return false;
        v[k] = x;
        p++;
    }
    return true;
}

void read_header(PassRecord& rec, bool group, int& count) {
    int v[3];
    int n = group ? 3 : 2;
    if (read_plain_header(rec.line[0], v, n)) {
        count = group ? v[0] : 0;
        rec.pos = SourcePos{v[n - 2], v[n - 1]};
        return;
    }
    count = 0;
    rec.pos = SourcePos{0, 0};
    const char* p = rec.line[0];
    if (group) p = scan_decimal(p, &count);
    p = scan_decimal(p, &rec.pos.file);
    scan_decimal(p, &rec.pos.line);
}

// Reads one record (or line group) of the stream; returns the units it used.
int read_record(PassStream& in, bool group, int in_lines) {
    PassRecord& rec = g_record;
    g_raw.start = in.cursor;
    size_t kept = stream_read(in, rec.line[0]) + 1;
    int count;
    read_header(rec, group, count);
    // A group of count 0 is a statement passed on by pass 9: one line follows.
    int body = count > 0 ? count : 1;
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

void print_stream_statistics(int pass) {
    int percent = stream_percent(stream_of_pass(pass));
    if (pass == 11)
        out_printf("Pass11 buf.   = %d (%%)\n", percent);
    else
        out_printf("Pass%d buf. = %d (%%)\n", pass, percent);
}


// Prints the stream pass n wrote, as many records as the counter says.
void dump_stream(int pass) {
    PassStream& s = stream_of_pass(pass);
    s.cursor = s.start;
    int per = pass <= 3 ? 2 : pass <= 8 ? 4 : 1;
    char* buf = g_lines[0];
    for (int r = 0; r < g_record_counter; r++)
        for (int i = 0; i < per; i++) {
            size_t n = stream_read(s, buf);
            out_bytes(buf, n);
        }
}

// The option tests after a successful pass; ends the run when one applies.
void after_pass_options(int pass) {
    if (g_ctx.option == kOptPassOut && g_ctx.dump_pass == pass) {
        dump_stream(pass);
        if (pass >= 2) dump_symbols();
        if (pass == 11) dump_labels();
        stop_run(0);
    }
    Option listing = pass == 9 ? kOptOrgList : pass == 10 ? kOptOptList : kOptNone;
    if (pass == 11 && (g_ctx.option == kOptAsmList || g_ctx.option == kOptObjList)) listing = g_ctx.option;
    if (listing != kOptNone && g_ctx.option == listing) {
        print_listing(pass);
        dump_symbols();
        if (pass == 11) dump_labels();
        stop_run(0);
    }
}

void after_pass(int pass) {
    if (g_error_flag) stop_run(1);
    if (g_run.war_level) {
        if (pass == 2) print_settings();
        print_stream_statistics(pass);
        if (pass == 11) {
            out_printf("Lbl adr. tbl. = %d (%%)\n", label_count() * 100 / kLabelSlots);
            out_printf("Lbl buf.      = %d (%%)\n", label_bytes() * 100 / static_cast<int>(kLabelRecordsSize));
        }
    }
    after_pass_options(pass);
}

// Handles one record: the routine, again while it asks, the diagnostics.
int handle_record(const PassDef& def) {
    int written = 0;
    bool again;
    do {
        again = false;
        written += def.routine(g_record, again);
        // Pass 9 reports a record's warning before its errors.
        report_record(g_record.pos, def.pass == 9 ? kWarningsFirst : kWarningsAfter);
    } while (again);
    return written;
}

// The loop of passes 2 to 10 and the second reading of pass 11.
int run_loop(const PassDef& def, PassStream& in) {
    bool group = def.in_lines == 0;
    int units = g_record_counter, written = 0;
    for (int used = 0; used < units;) {
        if (def.full_test == kTestBeforeRecord || def.full_test == kTestEachLine) check_full(def.pass);
        used += read_record(in, group, def.in_lines);
        written += handle_record(def);
        if (def.full_test == kTestAfterRecord) check_full(def.pass);
    }
    return written;
}

// The first reading of pass 11: every label gets its address.
void run_label_reading(PassStream& in) {
    int units = g_record_counter;
    for (int used = 0; used < units;) {
        used += read_record(in, true, 0);
        pass11_label_record(g_record);
        report_record(g_record.pos);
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
    if (def.pass == 11) {
        // The encoder reads the switch; errors of the first reading do not
        // stop the second, the run ends after both.
        g_run.obj_list = g_ctx.option == kOptObjList;
        run_label_reading(in);
        stream_reset(in);
        pass11_encode_prepare();
    }
    int written = run_loop(def, in);
    if (def.finish) {
        written += def.finish();
        // What the finish step reports belongs to the end of the input: pass 5
        // gives it the position of the last record read, the brace check of
        // pass 6 no position at all.
        if (def.pass == 6) report_unplaced();
        else report_record(g_record.pos);
    }
    g_record_counter = written;
    after_pass(def.pass);
}

// The object file is put in place last, once the checksum line and all
// other output have reached standard output: a run that ends with status 1
// never leaves a new object file.
void end_of_run() {
    if (assembler_address_pointer() > g_run.maxromsize) {
        print_message(Msg::kProgramTooLarge, g_run.maxromsize);
        stop_run(1);
    }
    if (g_ctx.option == kOptNon) {
        write_object(false, "");
        if (g_run.check_sum) print_checksum();
        return;
    }
    // Every other option word has ended the run before: this is a full run.
    if (!object_prepare(g_ctx.object_name.c_str())) stop_run(1);
    if (g_run.check_sum) print_checksum();
    if (!output_finish() || !object_commit()) stop_run(1);
}

// After a failed run: no temporary object file stays, and a full run that
// read its main file removes the object file an earlier run left, so that
// it is not taken for the result of this one. A main file that could not
// be read (a typo, a bad disk) leaves every file alone, as do option runs.
void clean_up_failed_run() {
    object_discard();
    if (g_ctx.object_at_stake && !g_run.main_unreadable) object_remove_stale(g_ctx.object_name.c_str());
}

int run(int argc, const char* const* argv) {
    if (argc < 2) {
        print_message(Msg::kUsage);
        return 1;
    }
    const char* source = argv[1];
    parse_option(argc > 2 ? argv[2] : "");
    g_run = RunState{};
    diag_reset();
    arena_reset();
    file_table_reset();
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
    if (g_ctx.option == kOptNone) {
        g_ctx.object_name = object_file_name(source);
        g_ctx.object_at_stake = true;
    }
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
    for (const PassDef& def : kPasses) run_pass(def);
    end_of_run();
    return 0;
}

}  // namespace

// The object-file name: the argument with the extension of its last path
// component cut at that component's first ".", then ".obj". The directory
// part is kept as it is.
std::string object_file_name(const char* source) {
    std::string name(source);
    size_t slash = name.find_last_of('/');
    size_t base = slash == std::string::npos ? 0 : slash + 1;
    size_t dot = name.find('.', base);
    if (dot != std::string::npos) name.resize(dot);
    return name + ".obj";
}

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

// The debug file (.cod), as gpsim reads it.
//
// The file is a row of 512-byte blocks. Block 0 is the directory: it names
// the blocks of every table by number (a table of several blocks by its
// first and last), and says which block holds which 256 program words.
// Numbers are 16-bit little-endian, except symbol values (32-bit big-endian);
// texts are Pascal strings (a length byte, then the bytes) in fields of a
// fixed size; every byte not written is zero. The tables follow the
// directory in this order: code blocks by address, file names, line
// entries, the memory map, the symbols.
#include "output/cod.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "base/diag.h"
#include "base/file_table.h"
#include "base/output.h"
#include "base/text.h"
#include "output/cod_file.h"
#include "output/object.h"
#include "output/replace.h"
#include "version.h"

namespace cod_file {

// The file is built in the work block, whose memory is in place already.
unsigned char (&g_file)[kMaxBlocks][kBlockSize] = work_buffer<unsigned char[kMaxBlocks][kBlockSize]>();
int g_blocks;
const Run* g_coded;

int new_block() {
    memset(g_file[g_blocks], 0, kBlockSize);
    return g_blocks++;
}

void put_pascal(unsigned char* p, int size, const char* text) {
    size_t n = strlen(text);
    if (n > static_cast<size_t>(size - 1)) n = static_cast<size_t>(size - 1);
    p[0] = static_cast<unsigned char>(n);
    memcpy(p + 1, text, n);
}

}  // namespace cod_file

using namespace cod_file;

namespace {

constexpr long long kLastEpoch = 253402300799;  // 9999-12-31 23:59:59 UTC

// gpsim has no model of some chips whose memory map one of its models has.
struct ChipAlias {
    const char* chip;
    const char* model;
};
constexpr ChipAlias kChipAliases[] = {
    {"16f84a", "16f84"},  // 1K words, RAM 0x0C to 0x4F, 64 EEPROM bytes: the 16F84's map
};

// The chip named by the first include file that is a device file.
void find_processor(char* chip, size_t cap) {
    chip[0] = 0;
    for (int k = 1; k < source_file_count(); k++)
        if (chip_of_device_file(source_file_name(k), chip, cap)) return;
}

// The date and time of the build: SOURCE_DATE_EPOCH when set, so that a
// build can be repeated to the byte; otherwise now. debug_date_check has
// refused a value that is no date before the run began.
void put_date() {
    time_t now = time(nullptr);
    long long epoch;
    if (source_date_epoch(epoch) == EpochValue::kDate) now = static_cast<time_t>(epoch);
    struct tm t;
    if (!gmtime_r(&now, &t)) return;
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    char date[kDirDateSize];
    snprintf(date, sizeof date, "%02d%s%02d", t.tm_mday, kMonths[t.tm_mon], t.tm_year % 100);
    put_pascal(g_file[0] + kDirDate, kDirDateSize, date);
    put_u16(g_file[0] + kDirTime, t.tm_hour * 100 + t.tm_min);
}

// The object file written beside this debug file, as `cksum` prints it in
// their folder ("CRC LENGTH NAME"; the name left out where it does not fit):
// a debug file left from another run than its object file shows.
void put_notice() {
    const ObjectIdentity& id = object_identity();
    if (!id.name) return;
    char text[kDirNoticeSize + kMaxPathSize];
    int n = snprintf(text, sizeof text, "%u %zu %s", id.crc, id.length, id.name);
    if (n < 0 || n >= kDirNoticeSize) snprintf(text, sizeof text, "%u %zu", id.crc, id.length);
    put_pascal(g_file[0] + kDirNotice, kDirNoticeSize, text);
}

void put_directory(const char* cod) {
    unsigned char* d = g_file[0];
    const char* slash = strrchr(cod, '/');
    put_pascal(d + kDirSourceName, kDirSourceNameSize, slash ? slash + 1 : cod);
    put_date();
    put_pascal(d + kDirVersion, kDirVersionSize, TARSEL_VERSION);
    put_pascal(d + kDirCompiler, kDirCompilerSize, "tarsel");
    put_notice();
    put_u16(d + kDirCodType, 1);
    char chip[kDirProcessorSize];
    find_processor(chip, sizeof chip);
    put_pascal(d + kDirProcessor, kDirProcessorSize, chip);
}

void build(const Run& run, const char* cod) {
    g_coded = &run;
    g_blocks = 0;
    new_block();
    put_directory(cod);
    put_tables(cod);
}

// Whether an open file is a debug file that tarsel wrote.
StaleKind written_by_tarsel(int fd) {
    unsigned char field[kDirCompilerSize];
    ssize_t n = pread(fd, field, sizeof field, kDirCompiler);
    if (n < 0) return StaleKind::kUnreadable;
    bool ours = n == static_cast<ssize_t>(sizeof field) && field[0] == 6 && memcmp(field + 1, "tarsel", 6) == 0;
    return ours ? StaleKind::kOurs : StaleKind::kNotOurs;
}

}  // namespace

EpochValue source_date_epoch(long long& seconds) {
    seconds = 0;
    const char* text = getenv("SOURCE_DATE_EPOCH");
    if (!text || !*text) return EpochValue::kUnset;
    for (const char* p = text; *p; p++) {
        if (*p < '0' || *p > '9') return EpochValue::kNoDate;
        seconds = seconds * 10 + (*p - '0');
        if (seconds > kLastEpoch) return EpochValue::kNoDate;
    }
    return EpochValue::kDate;
}

bool debug_date_check() {
    long long seconds;
    if (source_date_epoch(seconds) != EpochValue::kNoDate) return true;
    print_message(Msg::kBadSourceDateEpoch);
    out_note(Note::kBadSourceDateEpoch, shown(getenv("SOURCE_DATE_EPOCH")).c_str());
    return false;
}

bool chip_of_device_file(const char* path, char* chip, size_t cap) {
    const char* base = strrchr(path, '/');
    base = base ? base + 1 : path;
    size_t n = strlen(base);
    // "p", a chip name of a digit and letters and digits, ".src".
    if (n < 6 || kUpperCase.of[static_cast<unsigned char>(base[0])] != 'P' || !same_word(base + n - 4, ".src"))
        return false;
    size_t len = n - 5;
    if (len + 1 > cap || base[1] < '1' || base[1] > '9') return false;
    for (size_t k = 0; k < len; k++) {
        char c = base[1 + k];
        bool digit = c >= '0' && c <= '9', letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (!digit && !letter) return false;
        chip[k] = letter && c <= 'Z' ? static_cast<char>(c + 32) : c;
    }
    chip[len] = 0;
    for (const ChipAlias& a : kChipAliases)
        if (strcmp(chip, a.chip) == 0) copy_text(chip, cap, a.model);
    return true;
}

bool debug_prepare(const Run& run, const char* name) {
    build(run, name);
    size_t len = static_cast<size_t>(g_blocks) * kBlockSize;
    switch (replace_prepare(kDebugOutput, name, reinterpret_cast<const char*>(g_file), len)) {
    case kPrepared: return true;
    case kNameIsSource: out_note(Note::kDebugNameIsSource, shown(name).c_str()); return true;
    case kWriteFailed: break;
    }
    return false;
}

void debug_discard() { replace_discard(kDebugOutput); }

void debug_remove_stale(const char* name) { replace_remove_stale(name, written_by_tarsel, Note::kStaleDebugStays); }

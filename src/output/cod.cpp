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

#include <limits.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "assemble/images.h"
#include "assemble/labels.h"
#include "base/diag.h"
#include "base/file_table.h"
#include "base/output.h"
#include "base/text.h"
#include "defs/symbols.h"
#include "output/gpsim_names.h"
#include "output/object.h"
#include "output/replace.h"
#include "version.h"

namespace {

constexpr int kBlockSize = 512;

// ---- The directory block: field offsets and sizes ----
constexpr int kDirCodeIndex = 0;  // 128 u16: the block of program bytes 512k to 512k + 511
constexpr int kDirCodeEntries = 128;
constexpr int kDirSourceName = 256, kDirSourceNameSize = 64;  // the .cod file's own name
constexpr int kDirDate = 320, kDirDateSize = 8;               // "ddMmmyy"
constexpr int kDirTime = 328;                                 // u16: hour * 100 + minute
constexpr int kDirVersion = 330, kDirVersionSize = 20;
constexpr int kDirCompiler = 350, kDirCompilerSize = 12;  // gpsim refuses a longer name
constexpr int kDirNotice = 362, kDirNoticeSize = 64;      // free text: the object file's cksum
constexpr int kDirFileTable = 430;                        // first, last block
constexpr int kDirLineTable = 434;
constexpr int kDirMemoryMap = 443;
constexpr int kDirCodType = 451;
constexpr int kDirProcessor = 453, kDirProcessorSize = 9;
constexpr int kDirSymbolTable = 462;

constexpr long long kLastEpoch = 253402300799;  // 9999-12-31 23:59:59 UTC

// ---- The tables ----
constexpr int kWordsPerBlock = kBlockSize / 2;
constexpr int kNameSlotSize = 64;  // a file name: at most 63 bytes
constexpr int kNameSlots = kBlockSize / kNameSlotSize;
constexpr int kLineEntrySize = 6;                           // file, flags, line (u16), address (u16)
constexpr int kLineEntries = 84;                            // 504 bytes; the last 8 of the block stay zero
constexpr unsigned char kLineFlags = 0x80;                  // the only flags gpsim shows a line for
constexpr int kMapRangeSize = 4;                            // first, last byte address
constexpr int kMaxRanges = kBlockSize / kMapRangeSize - 1;  // the block ends with a zero range
constexpr int kMaxSymbolName = 127;                         // gpsim reads the length as a signed byte
constexpr int kSymbolOverhead = 7;                          // length, type (u16), value (u32)

// Symbol types.
constexpr int kTypeRegister = 2;   // a RAM byte: gpsim names the register
constexpr int kTypeAddress = 46;   // a program address: gpsim's "break e NAME"
constexpr int kTypeConstant = 47;  // listed by gpvc, ignored by gpsim

// The word addresses of the three images (those of the object file).
constexpr int kConfigAddress = 0x2000, kEepromAddress = 0x2100;
constexpr int kErasedWord = 0x3FFF, kErasedByte = 0xFF;

// Capacity: the directory, 16 + 2 code blocks, 4 name blocks, 49 line
// blocks, the map and the symbols. A symbol entry takes at most 134 bytes,
// so a block holds at least three; there are at most 2047 labels and 2047
// variables, each of which may take a second name.
constexpr int kMaxSymbolEntries = kMaxLabels + 2 * kMaxSymbols;
constexpr int kMaxBlocks = 1 + kProgramWords / kWordsPerBlock + 2 +
                           (kMaxIncludeFiles + 1 + kNameSlots - 1) / kNameSlots +
                           (kProgramWords + kLineEntries - 1) / kLineEntries + 1 + (kMaxSymbolEntries + 2) / 3;
static_assert(3 * (1 + kMaxSymbolName + kSymbolOverhead) < kBlockSize);

// The file, built here and written with one call. It lies outside the work
// block: most of it is never touched.
unsigned char g_file[kMaxBlocks][kBlockSize];
int g_blocks;

int new_block() {
    memset(g_file[g_blocks], 0, kBlockSize);
    return g_blocks++;
}

void put_u16(unsigned char* p, int v) {
    p[0] = static_cast<unsigned char>(v & 0xFF);
    p[1] = static_cast<unsigned char>((v >> 8) & 0xFF);
}

// A Pascal string in a field of `size` bytes, cut to fit.
void put_pascal(unsigned char* p, int size, const char* text) {
    size_t n = strlen(text);
    if (n > static_cast<size_t>(size - 1)) n = static_cast<size_t>(size - 1);
    p[0] = static_cast<unsigned char>(n);
    memcpy(p + 1, text, n);
}

// A table's first and last block in the directory.
void put_range(int field, int first, int last) {
    put_u16(g_file[0] + field, first);
    put_u16(g_file[0] + field + 2, last);
}

// ---- The words ----

// The image entry at a word address, null where none is.
const ImageEntry* entry_at(int address) {
    if (address < program_words()) return &g_program_image[address];
    if (address >= kConfigAddress && address < kConfigAddress + kConfigWords)
        return &g_config_image[address - kConfigAddress];
    if (address >= kEepromAddress && address < kEepromAddress + kEepromBytes)
        return &g_eeprom_image[address - kEepromAddress];
    return nullptr;
}

bool used_at(int address) {
    const ImageEntry* e = entry_at(address);
    return e && e->used;
}

// The runs of used words, first and last word address. gpsim loads only
// words inside them.
struct Range {
    int first, last;
};
Range g_ranges[kProgramWords + kConfigWords + kEepromBytes];
int g_range_count;

void add_runs(int from, int to) {
    for (int a = from; a < to; a++) {
        if (!used_at(a)) continue;
        if (g_range_count && g_ranges[g_range_count - 1].last == a - 1)
            g_ranges[g_range_count - 1].last = a;
        else
            g_ranges[g_range_count++] = Range{a, a};
    }
}

// The image a word address lies in: program, configuration or EEPROM.
int image_of(int address) { return address < kConfigAddress ? 0 : address < kEepromAddress ? 1 : 2; }

// The map takes at most kMaxRanges ranges: beyond that, the two ranges of one
// image with the smallest gap become one, the gap holding erased words (an
// erased EEPROM byte is FF), as an erased chip would.
void merge_ranges() {
    while (g_range_count > kMaxRanges) {
        int best = -1, best_gap = 0;
        for (int k = 0; k + 1 < g_range_count; k++) {
            int gap = g_ranges[k + 1].first - g_ranges[k].last;
            if (image_of(g_ranges[k].first) == image_of(g_ranges[k + 1].first) && (best < 0 || gap < best_gap)) {
                best = k;
                best_gap = gap;
            }
        }
        g_ranges[best].last = g_ranges[best + 1].last;
        memmove(&g_ranges[best + 1], &g_ranges[best + 2],
                sizeof(Range) * static_cast<size_t>(g_range_count - best - 2));
        g_range_count--;
    }
}

void find_ranges() {
    g_range_count = 0;
    add_runs(0, program_words());
    add_runs(kConfigAddress, kConfigAddress + kConfigWords);
    add_runs(kEepromAddress, kEepromAddress + kEepromBytes);
    merge_ranges();
}

// Code blocks: a block for each 256 words that a range touches.
void put_code() {
    for (int r = 0; r < g_range_count; r++)
        for (int a = g_ranges[r].first; a <= g_ranges[r].last; a++) {
            unsigned char* index = g_file[0] + kDirCodeIndex + 2 * (a / kWordsPerBlock);
            int block = index[0] | index[1] << 8;
            if (!block) {
                block = new_block();
                put_u16(index, block);
            }
            const ImageEntry* e = entry_at(a);
            int word = e && e->used ? e->value : image_of(a) == 2 ? kErasedByte : kErasedWord;
            put_u16(g_file[block] + 2 * (a % kWordsPerBlock), word);
        }
    static_assert((kEepromAddress + kEepromBytes) / kWordsPerBlock <= kDirCodeEntries);
}

void put_memory_map() {
    int block = new_block();
    for (int r = 0; r < g_range_count; r++) {
        unsigned char* p = g_file[block] + kMapRangeSize * r;
        put_u16(p, 2 * g_ranges[r].first);
        put_u16(p + 2, 2 * g_ranges[r].last + 1);
    }
    put_range(kDirMemoryMap, block, block);
}

// ---- Source files and lines ----

// The name gpsim opens a source file by: its path from the debug file's
// directory, "./" in front. gpsim drops a name that ends like one it already
// has, so a name that would is given one more "./".
char g_names[kMaxIncludeFiles + 1][kNameSlotSize];

void warn(const char* cod, const std::string& what) {
    out_note_line(("tarsel: " + shown(cod) + ": " + what + "\n").c_str());
}

bool ends_like_earlier(const std::string& name, int file) {
    for (int k = 0; k < file; k++) {
        size_t n = strlen(g_names[k]);
        if (n >= name.size() && memcmp(g_names[k] + n - name.size(), name.data(), name.size()) == 0) return true;
    }
    return false;
}

// The path of `path` from the folder `dir` (both absolute, without links,
// "." or ".."): up from dir to the folders they share, then down.
std::string relative_path(const char* dir, const char* path) {
    size_t common = 0;
    for (size_t k = 0;; k++) {
        bool dir_end = dir[k] == 0, path_end = path[k] == '/' || path[k] == 0;
        if ((dir_end || dir[k] == '/') && path_end) common = k;
        if (dir_end || path[k] == 0 || dir[k] != path[k]) break;
    }
    std::string up;
    for (const char* p = dir + common; *p; p++)
        if (*p == '/' && p[1]) up += "../";
    return up + (path + common + (path[common] == '/'));
}

// The name stored for a source file: its path from the debug file's folder
// `dir` (made absolute, its links followed), or its absolute path when that
// alone fits the slot. Empty when the system cannot say where the file is.
std::string name_from(const char* dir, const char* path) {
    char full[PATH_MAX];
    if (!realpath(path, full)) return std::string();
    std::string name = "./" + relative_path(dir, full);
    return name.size() < kNameSlotSize || strlen(full) >= kNameSlotSize ? name : std::string(full);
}

void put_file_names(const char* cod) {
    // The folder the debug file is in, as gpsim will take it from the .cod's path.
    const char* slash = strrchr(cod, '/');
    std::string folder = slash ? std::string(cod, static_cast<size_t>(slash - cod) + 1) : std::string(".");
    char dir[PATH_MAX];
    if (!realpath(folder.c_str(), dir)) dir[0] = 0;
    int files = source_file_count();
    int first = 0, last = 0;
    for (int k = 0; k < files; k++) {
        std::string name = dir[0] ? name_from(dir, source_file_path(k)) : std::string();
        if (name.empty())
            warn(cod, std::string("the folder of ") + source_file_name(k) +
                          " cannot be found; gpsim shows no source lines of it");
        while (!name.empty() && ends_like_earlier(name, k)) name = "./" + name;
        if (name.empty() || name.size() >= kNameSlotSize) {
            // A name of its own in the slot, so that the later files keep
            // their numbers; gpsim shows no source for this one.
            if (!name.empty())
                warn(cod, std::string("the path of ") + source_file_name(k) +
                              " is longer than 63 bytes; gpsim shows no source lines of it");
            name = "./" + std::to_string(k) + "-path-too-long";
            while (ends_like_earlier(name, k)) name = "./" + name;
        }
        copy_text(g_names[k], kNameSlotSize, name.c_str());
        if (k % kNameSlots == 0) last = new_block();
        if (k == 0) first = last;
        put_pascal(g_file[last] + kNameSlotSize * (k % kNameSlots), kNameSlotSize, g_names[k]);
    }
    if (files) put_range(kDirFileTable, first, last);
}

// One entry per program word: the file and line it came from.
void put_lines() {
    int first = 0, block = 0, n = 0;
    for (int a = 0; a < program_words(); a++) {
        if (!g_program_image[a].used || g_placed[a].pos.line > 0xFFFF) continue;
        if (n % kLineEntries == 0) {
            block = new_block();
            if (!first) first = block;
        }
        unsigned char* p = g_file[block] + kLineEntrySize * (n % kLineEntries);
        p[0] = static_cast<unsigned char>(g_placed[a].pos.file);
        p[1] = kLineFlags;
        put_u16(p + 2, g_placed[a].pos.line);
        put_u16(p + 4, a);
        n++;
    }
    if (n) put_range(kDirLineTable, first, block);
}

// ---- Symbols ----

// The names written, so that a name goes in once: gpsim refuses a second
// symbol of a name it has. The table is sized for the run's names, at most
// half full, so that a small program clears and touches little of it.
constexpr uint32_t kNameBuckets = 16384;
static_assert(kNameBuckets >= 2 * kMaxSymbolEntries);
struct WrittenName {
    const unsigned char* p;  // the name's bytes in the file
    size_t n;
};
WrittenName g_written[kNameBuckets];
uint32_t g_bucket_mask;

void clear_written(int names) {
    uint32_t size = 64;
    while (size < 2 * static_cast<uint32_t>(names)) size *= 2;
    g_bucket_mask = size - 1;
    memset(g_written, 0, sizeof(WrittenName) * size);
}

WrittenName& bucket_of(const char* name, size_t n) {
    uint32_t k = hash_name(name, n) & g_bucket_mask;
    while (g_written[k].p && !(g_written[k].n == n && memcmp(g_written[k].p, name, n) == 0))
        k = (k + 1) & g_bucket_mask;
    return g_written[k];
}

int g_symbol_first, g_symbol_block, g_symbol_at;

// gpsim refuses a second symbol of a name its processor has (status, portb,
// pc, W ...): a variable or label so named would show as gpsim's own.
bool gpsim_owns(const char* name) {
    return std::binary_search(std::begin(kGpsimNames), std::end(kGpsimNames), name,
                              [](const char* a, const char* b) { return strcmp(a, b) < 0; });
}

void put_symbol(const char* cod, const char* name, int type, uint32_t value) {
    size_t n = strlen(name);
    if (n == 0) return;
    if (n > kMaxSymbolName) {
        warn(cod, std::string("a name longer than 127 bytes is left out: ") + name);
        return;
    }
    WrittenName& w = bucket_of(name, n);
    if (w.p) return;
    if (type != kTypeConstant && gpsim_owns(name)) {
        warn(cod, std::string("\"") + name + "\" is left out: gpsim uses that name itself");
        return;
    }
    if (!g_symbol_block || g_symbol_at + static_cast<int>(n) + kSymbolOverhead >= kBlockSize) {
        g_symbol_block = new_block();
        g_symbol_at = 0;
        if (!g_symbol_first) g_symbol_first = g_symbol_block;
    }
    unsigned char* p = g_file[g_symbol_block] + g_symbol_at;
    p[0] = static_cast<unsigned char>(n);
    memcpy(p + 1, name, n);
    put_u16(p + 1 + n, type);
    for (int k = 0; k < 4; k++) p[3 + n + k] = static_cast<unsigned char>(value >> (24 - 8 * k));
    w = WrittenName{p + 1, n};
    g_symbol_at += static_cast<int>(n) + kSymbolOverhead;
}

// Whether the program defines the name, as a symbol or as a label.
bool program_has(const char* name) {
    SymbolRecord found;
    int kind, address;
    return find_unreserved_symbol(name, found) == kSymbolFound || find_label(name, kind, address);
}

// The high byte of an #INT: NAME_H, unless the program has a name of that form.
void put_high_byte(const char* cod, const char* name, uint32_t address) {
    std::string high = std::string(name) + "_H";
    if (!program_has(high.c_str())) put_symbol(cod, high.c_str(), kTypeRegister, address + 1);
}

void put_symbols(const char* cod) {
    g_symbol_first = g_symbol_block = g_symbol_at = 0;
    clear_written(label_count() + 2 * symbol_count());
    // Labels first: a variable of a label's name is left out, the label kept.
    for (int k = 0; k < label_count(); k++) {
        LabelRecord r = label_at(k);
        // A label with no instruction at its address cannot be a breakpoint.
        if (r.kind == kLabelNomal && r.address < program_words() && g_program_image[r.address].used)
            put_symbol(cod, r.name, kTypeAddress, static_cast<uint32_t>(r.address));
    }
    for (int k = 0; k < symbol_count(); k++) {
        SymbolRecord r = symbol_at(k);
        if (r.kind == kSymbolChar) {
            put_symbol(cod, r.name, kTypeRegister, r.value);
        } else if (r.kind == kSymbolInt) {
            put_symbol(cod, r.name, kTypeRegister, r.value);
            put_high_byte(cod, r.name, r.value);
        } else if (r.kind == kSymbolDef) {
            put_symbol(cod, r.name, kTypeConstant, r.value);
        }
    }
    if (g_symbol_first) put_range(kDirSymbolTable, g_symbol_first, g_symbol_block);
}

// ---- The directory ----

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

void build(const char* cod) {
    g_blocks = 0;
    new_block();
    put_directory(cod);
    find_ranges();
    put_code();
    put_file_names(cod);
    put_lines();
    put_memory_map();
    put_symbols(cod);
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
    out_note_line(("tarsel: SOURCE_DATE_EPOCH=\"" + shown(getenv("SOURCE_DATE_EPOCH")) +
                   "\": not a whole number of seconds since 1970 up to the year 9999\n")
                      .c_str());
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

bool debug_prepare(const char* name) {
    build(name);
    size_t len = static_cast<size_t>(g_blocks) * kBlockSize;
    switch (replace_prepare(kDebugOutput, name, reinterpret_cast<const char*>(g_file), len)) {
    case kPrepared: return true;
    case kNameIsSource: warn(name, "a source file of this name; no debug file written"); return true;
    case kWriteFailed: break;
    }
    return false;
}

void debug_discard() { replace_discard(kDebugOutput); }

void debug_remove_stale(const char* name) { replace_remove_stale(name, written_by_tarsel, "the old debug file stays"); }

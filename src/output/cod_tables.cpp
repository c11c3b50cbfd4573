// The tables of the debug file behind its directory block: the code blocks
// and the memory map of the images, the source file names, the source line
// of every program word, and the symbols.
#include <limits.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "assemble/labels.h"
#include "base/file_table.h"
#include "base/output.h"
#include "base/text.h"
#include "defs/symbols.h"
#include "output/cod_file.h"
#include "output/gpsim_names.h"

using namespace cod_file;

namespace {

// ---- The words ----

// The image entry at a word address, null where none is.
const ImageEntry* entry_at(int address) {
    if (address < program_words(*g_coded)) return &g_coded->images.program[address];
    if (address >= kConfigAddress && address < kConfigAddress + kConfigWords)
        return &g_coded->images.config[address - kConfigAddress];
    if (address >= kEepromAddress && address < kEepromAddress + kEepromBytes)
        return &g_coded->images.eeprom[address - kEepromAddress];
    return nullptr;
}

// The runs of used words, first and last word address. gpsim loads only
// words inside them.
struct Range {
    int first, last;
};
Range g_ranges[kProgramWords + kConfigWords + kEepromBytes];
int g_range_count;

// The runs of one image of `count` entries, its first at word address base.
void add_runs(const ImageEntry* image, int count, int base) {
    for (int k = 0; k < count; k++) {
        if (!image[k].used) continue;
        int a = base + k;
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
    add_runs(g_coded->images.program, program_words(*g_coded), 0);
    add_runs(g_coded->images.config, kConfigWords, kConfigAddress);
    add_runs(g_coded->images.eeprom, kEepromBytes, kEepromAddress);
    merge_ranges();
}

// Code blocks: a block for each 256 words that a range touches. A range
// lies within one image, every word of it an entry there.
void put_code() {
    for (int r = 0; r < g_range_count; r++) {
        int first = g_ranges[r].first;
        const ImageEntry* image = entry_at(first);
        int erased = image_of(first) == 2 ? kErasedByte : kErasedWord;
        for (int a = first; a <= g_ranges[r].last; a++) {
            unsigned char* index = g_file[0] + kDirCodeIndex + 2 * (a / kWordsPerBlock);
            int block = index[0] | index[1] << 8;
            if (!block) {
                block = new_block();
                put_u16(index, block);
            }
            const ImageEntry& e = image[a - first];
            put_u16(g_file[block] + 2 * (a % kWordsPerBlock), e.used ? e.value : erased);
        }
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
        if (name.empty()) out_note(Note::kDebugFolderUnknown, shown(cod).c_str(), shown(source_file_name(k)).c_str());
        while (!name.empty() && ends_like_earlier(name, k)) name = "./" + name;
        if (name.empty() || name.size() >= kNameSlotSize) {
            // A name of its own in the slot, so that the later files keep
            // their numbers; gpsim shows no source for this one.
            if (!name.empty())
                out_note(Note::kDebugPathTooLong, shown(cod).c_str(), shown(source_file_name(k)).c_str());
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
    for (int a = 0; a < program_words(*g_coded); a++) {
        if (!g_coded->images.program[a].used || g_coded->images.placed[a].pos.line > 0xFFFF) continue;
        if (n % kLineEntries == 0) {
            block = new_block();
            if (!first) first = block;
        }
        unsigned char* p = g_file[block] + kLineEntrySize * (n % kLineEntries);
        p[0] = static_cast<unsigned char>(g_coded->images.placed[a].pos.file);
        p[1] = kLineFlags;
        put_u16(p + 2, g_coded->images.placed[a].pos.line);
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
        out_note(Note::kDebugNameTooLong, shown(cod).c_str(), shown(name).c_str());
        return;
    }
    WrittenName& w = bucket_of(name, n);
    if (w.p) return;
    if (type != kTypeConstant && gpsim_owns(name)) {
        out_note(Note::kDebugGpsimName, shown(cod).c_str(), shown(name).c_str());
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
        if (r.kind == kLabelNomal && r.address < program_words(*g_coded) && g_coded->images.program[r.address].used)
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

}  // namespace

void cod_file::put_tables(const char* cod) {
    find_ranges();
    put_code();
    put_file_names(cod);
    put_lines();
    put_memory_map();
    put_symbols(cod);
}

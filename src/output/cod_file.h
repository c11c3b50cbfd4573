// The debug file's blocks as its writers share them: the directory block
// (output/cod.cpp) and the tables behind it (output/cod_tables.cpp). The
// layout is described at the top of output/cod.cpp.
#pragma once
#include <cstddef>
#include <cstring>
#include <string>

#include "assemble/labels.h"
#include "base/arena.h"
#include "base/file_table.h"
#include "base/run.h"
#include "defs/symbols.h"

namespace cod_file {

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
// blocks, the map and the symbols. There are at most 2047 labels and 2047
// variables, each of which may take a second name. A symbol entry of a name
// of n bytes takes n + 7 (at most 134); the entries are packed in order, and
// a block is closed only when the next entry does not fit, so every closed
// block holds more than 512 - 134 bytes. The names come from the two record
// areas, which bound their bytes: a label's name is kept in the label
// records, a variable's in the symbol records, and a variable may be written
// twice (NAME, and NAME_H two bytes longer).
constexpr int kMaxSymbolEntries = kMaxLabels + 2 * kMaxSymbols;
constexpr int kMaxSymbolBytes = static_cast<int>(kLabelRecordsSize + 2 * kSymbolRecordsSize) + 2 * kMaxSymbols +
                                kSymbolOverhead * kMaxSymbolEntries;
constexpr int kMinClosedBlockBytes = kBlockSize - (kMaxSymbolName + kSymbolOverhead);
constexpr int kMaxSymbolBlocks = kMaxSymbolBytes / kMinClosedBlockBytes + 1;
constexpr int kMaxBlocks = 1 + kProgramWords / kWordsPerBlock + 2 +
                           (kMaxIncludeFiles + 1 + kNameSlots - 1) / kNameSlots +
                           (kProgramWords + kLineEntries - 1) / kLineEntries + 1 + kMaxSymbolBlocks;

// The run the file is built from.
extern const Run* g_coded;

// The file, built in memory and written with one call; g_blocks are in use.
extern unsigned char (&g_file)[kMaxBlocks][kBlockSize];
extern int g_blocks;

// Takes the next block, zero-filled; returns its number.
int new_block();
inline void put_u16(unsigned char* p, int v) {
    p[0] = static_cast<unsigned char>(v & 0xFF);
    p[1] = static_cast<unsigned char>((v >> 8) & 0xFF);
}

// A Pascal string in a field of `size` bytes, cut to fit.
void put_pascal(unsigned char* p, int size, const char* text);

// A table's first and last block in the directory.
inline void put_range(int field, int first, int last) {
    put_u16(g_file[0] + field, first);
    put_u16(g_file[0] + field + 2, last);
}

// Builds the tables behind the directory, in their order: the code blocks,
// the file names, the line entries, the memory map, the symbols; each named
// in the directory.
void put_tables(const char* cod);

}  // namespace cod_file

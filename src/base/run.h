// The run context: what the passes of one run hand on to each other, in one
// place. The driver owns the one context of a run (in the work block), clears
// it at start-up and hands it to each pass as it starts it and to each stage
// after the passes; a pass reads what an earlier pass left only through the
// context it was handed, never through another pass's own variables.
//
//   settings     pass 1 (#WAR_LEVEL) and pass 2's directives write them;
//                the later passes, the diagnostics and the object file read them
//   status_bits  pass 9 looks them up; pass 10 reads them
//   images       pass 11 fills them; the check and the output files read them
#pragma once
#include <cstdint>

#include "base/diag.h"

// Switches and settings of the run. The driver gives the settings their
// defaults before pass 2 (pass 2's preparation does).
struct Settings {
    bool war_level;        // statistics lines and warnings
    bool check_sum;        // print the checksum at the end
    bool config_end;       // configuration records before the EEPROM records
    bool obj_list;         // pass 11 writes the encoded word on each line
    bool main_unreadable;  // a read of the main file failed: no file is touched

    int maxromsize;         // program-memory words
    int auto_min_address;   // first address of automatic RAM allocation
    int auto_next_address;  // next free address
    int auto_max_address;   // last address of automatic RAM allocation
    int data_mem_size;      // data-EEPROM bytes
    int data_mem_pointer;   // next data-EEPROM address of the name form of #DAT

    // Once-only marks of the four setting directives.
    bool set_maxromsize, set_auto_min, set_auto_max, set_data_mem_size;
};

// The STATUS register and the numbers of its bits that the generated code
// names, taken once per run from the program's bit definitions (STATUS.ZERO,
// STATUS.CARY, STATUS.RP0, STATUS.RP1).
struct StatusBits {
    int status_address;
    int z_bit;
    int c_bit;
    int rp0_bit;
    int rp1_bit;  // kNoStatusBit where the program names no STATUS.RP1 bit
};
constexpr int kNoStatusBit = -1;

// ---- The memory images and the placed program ----

struct ImageEntry {
    int value;
    bool used;
};

constexpr int kProgramWords = 4096;  // program addresses 0 to 0xFFF
constexpr int kConfigWords = 16;     // configuration addresses 0x2000 to 0x200F
constexpr int kEepromBytes = 256;    // data-EEPROM addresses 0 to 0xFF
constexpr int kConfigBase = 0x2000;

// One program word as the encoder placed it, with the facts of its
// instruction that the word itself drops (a register keeps only its low
// seven bits there, a jump target its low eleven).
struct PlacedWord {
    SourcePos pos;  // the line group that held the instruction
    int16_t reg;    // file and bit instructions: the register as written (000-1FF); otherwise kNoOperandValue
    int16_t value;  // jumps: the target address; literal instructions: the literal; otherwise kNoOperandValue
    int8_t bit;     // bit instructions: the bit; file instructions with a destination: 0 (W) or 1 (the register)
    uint8_t op;     // the instruction (OpcodeId); kNotPlaced when the word holds none
};
constexpr int16_t kNoOperandValue = -1;
constexpr uint8_t kNotPlaced = 0xFF;

// The three memory images pass 11 fills and the object writer reads, and
// beside the program image the placed program: what each word's instruction
// is and where it came from, which the check of banks and pages and the
// debug file read.
struct Images {
    ImageEntry program[kProgramWords];
    ImageEntry config[kConfigWords];
    ImageEntry eeprom[kEepromBytes];
    PlacedWord placed[kProgramWords];  // an unused address has kNotPlaced
};

struct Run {
    Settings settings;
    StatusBits status_bits;
    Images images;
};

// The program words the files hold: MAXROMSIZE, at most the image's size.
inline int program_words(const Run& run) {
    return run.settings.maxromsize < kProgramWords ? run.settings.maxromsize : kProgramWords;
}

// All values 0, all used flags clear, no word placed.
inline void clear_images(Images& images) {
    for (ImageEntry& e : images.program) e = ImageEntry{0, false};
    for (PlacedWord& p : images.placed) p.op = kNotPlaced;
    for (ImageEntry& e : images.config) e = ImageEntry{0, false};
    for (ImageEntry& e : images.eeprom) e = ImageEntry{0, false};
}

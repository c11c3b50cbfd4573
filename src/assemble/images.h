// The three memory images pass 11 fills and the object writer reads, and
// beside the program image the placed program: what each word's instruction
// is and where it came from, which the check of banks and pages and the
// debug file read.
#pragma once
#include <cstdint>

#include "base/diag.h"

struct ImageEntry {
    int value;
    bool used;
};

constexpr int kProgramWords = 4096;  // program addresses 0 to 0xFFF
constexpr int kConfigWords = 16;     // configuration addresses 0x2000 to 0x200F
constexpr int kEepromBytes = 256;    // data-EEPROM addresses 0 to 0xFF
constexpr int kConfigBase = 0x2000;

extern ImageEntry (&g_program_image)[kProgramWords];
extern ImageEntry (&g_config_image)[kConfigWords];
extern ImageEntry (&g_eeprom_image)[kEepromBytes];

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

// The placed word at each program address; an unused address has kNotPlaced.
extern PlacedWord (&g_placed)[kProgramWords];
// The position of the group being encoded, which encode_instruction gives
// the words it stores.
extern SourcePos g_encoding_pos;

// The program words the files hold: MAXROMSIZE, at most the image's size.
int program_words();

// All values 0, all used flags clear.
void clear_images();

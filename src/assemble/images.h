// The three memory images pass 11 fills and the object writer reads, and
// beside the program image the source line of each word, which the debug
// file reads.
#pragma once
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

// The source line each used program word was encoded from: the position of
// the line group that held its instruction.
extern SourcePos (&g_word_source)[kProgramWords];
// The position of the group being encoded, which encode_instruction gives
// the words it stores.
extern SourcePos g_encoding_pos;

// The program words the files hold: MAXROMSIZE, at most the image's size.
int program_words();

// All values 0, all used flags clear.
void clear_images();

// The three memory images pass 11 fills and the object writer reads.
#pragma once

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

// All values 0, all used flags clear.
void clear_images();

/*
 * Places the three memory images in the work block and resets them.
 */
#include "assemble/images.h"

#include "base/arena.h"

ImageEntry (&g_program_image)[kProgramWords] = work_buffer<ImageEntry[kProgramWords]>();
ImageEntry (&g_config_image)[kConfigWords] = work_buffer<ImageEntry[kConfigWords]>();
ImageEntry (&g_eeprom_image)[kEepromBytes] = work_buffer<ImageEntry[kEepromBytes]>();

// Every program, configuration and EEPROM entry becomes value zero and unused.
void clear_images() {
    for (ImageEntry& e : g_program_image) e = ImageEntry{0, false};
    for (ImageEntry& e : g_config_image) e = ImageEntry{0, false};
    for (ImageEntry& e : g_eeprom_image) e = ImageEntry{0, false};
}

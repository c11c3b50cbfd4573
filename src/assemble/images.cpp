#include "assemble/images.h"

ImageEntry g_program_image[kProgramWords];
ImageEntry g_config_image[kConfigWords];
ImageEntry g_eeprom_image[kEepromBytes];

void clear_images() {
    for (ImageEntry& e : g_program_image) e = ImageEntry{0, false};
    for (ImageEntry& e : g_config_image) e = ImageEntry{0, false};
    for (ImageEntry& e : g_eeprom_image) e = ImageEntry{0, false};
}

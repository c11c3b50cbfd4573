// The data memory's map as the device file states it (#MIRROR): which
// addresses of the four banks (000-1FF) are one register seen from several
// banks. Pass 2 fills it; the check of banks reads it.
#pragma once

constexpr int kDataAddresses = 0x200;  // banks 0 to 3, 80 addresses each
constexpr int kBankSize = 0x80;

// Every address its own register, no statement read.
void bank_map_reset();

// Addresses a and b are one register (both below kDataAddresses).
void bank_map_join(int a, int b);

// The register an address reaches: the lowest address of those that are
// one register with it.
int bank_register(int address);

// Whether the program stated the map (read a #MIRROR line): without it the
// check cannot tell a mirror from another register and says nothing of banks.
bool bank_map_known();

// The banks the map names: one more than the highest bank of an address
// given on a #MIRROR line (the core registers are mirrored into every bank
// the chip has); 0 without a map.
int bank_map_banks();

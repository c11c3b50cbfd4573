// The character classes of passes 1 to 4 and the normalising of a source line.
#pragma once
#include <cstddef>
#include <cstdint>

extern uint8_t g_char_class[256];

// Pass-1 classes: exactly one per character.
enum Pass1Class : uint8_t {
    kClsIllegal = 0x00,
    kClsQuote = 0x02,
    kClsOperator = 0x04,
    kClsBracket = 0x08,
    kClsBlank = 0x10,
    kClsColon = 0x20,
    kClsHash = 0x40,
    kClsWord = 0x80,
};

// Pass-2 class bits, used by passes 2, 3 and 4.
enum Pass2Class : uint8_t {
    kBitBracket = 0x04,
    kBitOperator = 0x08,
    kBitNameStart = 0x10,
    kBitHexDigit = 0x20,
    kBitBinDigit = 0x40,
    kBitDecimal = 0x80,
};

void build_pass1_classes();
void build_pass2_classes();

// The normalised line of a source line of up to 1023 bytes: four bytes per
// source byte at most, the line feed and the zero.
constexpr size_t kNormalizedSize = 4 * 1024 + 2;

// Rewrites line (ending with a line feed) into out and returns the length
// of what it wrote, line feed included, zero not. On a fault it reports its
// message and returns -1; out then holds nothing useful. When comment is
// given it is set to the ";" that begins the line's comment, or to nullptr.
int normalize_line(const char* line, char* out, const char** comment = nullptr);

// The byte value of an escape letter, or -1 when the letter is not an escape.
int escape_value(unsigned char letter);

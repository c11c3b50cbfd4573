// The character classes of passes 1 to 4 and the normalising of a source line.
#pragma once
#include <cstddef>
#include <cstdint>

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

namespace char_tables {

constexpr char kOperatorChars[] = "!%&*+-<=>^~|";
constexpr char kBracketChars[] = "()[]{}";

// A table of 256 classes, built at compile time by setting or adding bits
// for a list of characters or a range.
struct ClassTable {
    uint8_t cls[256];
    constexpr void set(const char* chars, uint8_t c) {
        for (const char* p = chars; *p; p++) cls[static_cast<unsigned char>(*p)] = c;
    }
    constexpr void set_range(int from, int to, uint8_t c) {
        for (int k = from; k <= to; k++) cls[k] = c;
    }
    constexpr void add(const char* chars, uint8_t bits) {
        for (const char* p = chars; *p; p++) cls[static_cast<unsigned char>(*p)] |= bits;
    }
    constexpr void add_range(int from, int to, uint8_t bits) {
        for (int k = from; k <= to; k++) cls[k] |= bits;
    }
};

constexpr ClassTable pass1_table() {
    ClassTable t{};  // every other character kClsIllegal
    t.set("'\"", kClsQuote);
    t.set(kOperatorChars, kClsOperator);
    t.set(kBracketChars, kClsBracket);
    t.set("\t ,", kClsBlank);
    t.set(":", kClsColon);
    t.set("#", kClsHash);
    t.set("$./?\\_@", kClsWord);
    t.set_range('0', '9', kClsWord);
    t.set_range('A', 'Z', kClsWord);
    t.set_range('a', 'z', kClsWord);
    t.set_range(0x80, 0xFF, kClsWord);
    return t;
}

constexpr ClassTable pass2_table() {
    ClassTable t{};
    t.add("#/:?\\_@", kBitNameStart);
    t.add_range('G', 'Z', kBitNameStart);
    t.add_range('g', 'z', kBitNameStart);
    t.add_range(0x80, 0xFF, kBitNameStart);
    t.add_range('0', '9', kBitHexDigit | kBitDecimal | kBitNameStart);
    t.add_range('A', 'F', kBitHexDigit | kBitNameStart);
    t.add_range('a', 'f', kBitHexDigit | kBitNameStart);
    t.add("01", kBitBinDigit);
    t.add(".", kBitDecimal | kBitNameStart);
    t.add("$", kBitDecimal);
    t.add(kOperatorChars, kBitOperator);
    t.add(kBracketChars, kBitBracket);
    return t;
}

inline constexpr ClassTable kPass1Classes = pass1_table();
inline constexpr ClassTable kPass2Classes = pass2_table();
static_assert(kPass1Classes.cls[static_cast<unsigned char>('\\')] == kClsWord);
static_assert(kPass2Classes.cls[static_cast<unsigned char>('9')] == (kBitHexDigit | kBitDecimal | kBitNameStart));

}  // namespace char_tables

// The class of a character: fixed tables, one per reading.
inline uint8_t pass1_class(unsigned char c) { return char_tables::kPass1Classes.cls[c]; }
inline uint8_t pass2_class(unsigned char c) { return char_tables::kPass2Classes.cls[c]; }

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

#include "forms/operand.h"

#include <cstdlib>
#include <cstring>

#include "base/digits.h"

namespace {

// The value of each byte as a hex digit, -1 for the others.
struct HexDigits {
    signed char value[256];
    constexpr HexDigits() : value() {
        for (int c = 0; c < 256; c++) value[c] = -1;
        for (int d = 0; d < 10; d++) value['0' + d] = static_cast<signed char>(d);
        for (int d = 0; d < 6; d++) {
            value['A' + d] = static_cast<signed char>(10 + d);
            value['a' + d] = static_cast<signed char>(10 + d);
        }
    }
};

constexpr HexDigits kHexDigits;

int hex_digit(char c) { return kHexDigits.value[static_cast<unsigned char>(c)]; }

// Values held here stay far above every limit of the instruction set.
constexpr long kValueLimit = 0xFFFFFFF;

// One or more hex digits from p up to end; null when there are none.
const char* read_hex(const char* p, const char* end, int& value) {
    if (p == end || hex_digit(*p) < 0) return nullptr;
    long v = 0;
    for (; p < end && hex_digit(*p) >= 0; p++) {
        v = v * 16 + hex_digit(*p);
        if (v > kValueLimit) v = kValueLimit;
    }
    value = static_cast<int>(v);
    return p;
}

// The hex number at text as strtoul(text, nullptr, 16) reads it. The
// operands hold plain digits, read here; a sign, a "0x", leading blanks or
// more digits than 32 bits hold are left to strtoul.
unsigned long read_number(const char* text) {
    unsigned long value = 0;
    int n = 0;
    for (int digit; n < 8 && (digit = hex_digit(text[n])) >= 0; n++) value = value * 16 + static_cast<unsigned>(digit);
    bool prefixed = text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    if (n > 0 && hex_digit(text[n]) < 0 && !prefixed) return value;
    return strtoul(text, nullptr, 16);
}

// The shape of a "%" or "#" token of n bytes, by its length.
struct ShapeRow {
    char prefix;
    size_t length;
    OperandShape shape;
};

const ShapeRow kShapes[] = {
    {kRegisterPrefix, 1 + kOperandDigits, kRegisterShape}, {kRegisterPrefix, 1 + kWideDigits, kWideShape},
    {kRegisterPrefix, 1 + kOperandDigits + 2, kBitShape},  {kLiteralPrefix, 1 + kOperandDigits, kLiteralShape},
    {kLiteralPrefix, 1 + kWideDigits, kWideLiteralShape},  {kLiteralPrefix, 1 + kOperandDigits + 2, kLiteralBitShape},
};

}  // namespace

char* put_operand(char* p, char prefix, uint32_t value, int digits, int bit) {
    if (prefix) *p++ = prefix;
    p = put_hex(p, value, digits);
    if (bit == kNoBit) return p;
    *p++ = '.';
    return put_decimal(p, bit);
}

OperandShape operand_shape(const char* text, size_t n) {
    if (n == 0) return kNotOperand;
    for (const ShapeRow& row : kShapes) {
        if (row.prefix != text[0] || row.length != n) continue;
        // "#" and six characters is the literal form of a bit only with its point.
        if (row.shape == kLiteralBitShape && text[1 + kOperandDigits] != '.') return kNotOperand;
        return row.shape;
    }
    return kNotOperand;
}

unsigned long operand_number(const char* text) { return text[0] ? read_number(text + 1) : 0; }

unsigned wide_low_register(const char* text) {
    constexpr int kLowDigits = 1 + kWideDigits - 2;
    for (int i = 0; i < kLowDigits; i++)
        if (!text[i]) return 0;
    return static_cast<unsigned>(read_number(text + kLowDigits)) & 0xFF;
}

bool read_operand(const char* text, size_t n, OperandValue& out) {
    const char* end = text + n;
    if (n == 0 || (text[0] != kRegisterPrefix && text[0] != kLiteralPrefix)) return false;
    const char* p = read_hex(text + 1, end, out.value);
    if (!p) return false;
    out.bit = kNoBit;
    if (p < end && *p == '.') p = read_hex(p + 1, end, out.bit);
    return p == end;
}

bool read_operand(const char* text, OperandValue& out) { return read_operand(text, strlen(text), out); }

namespace {

// The prefix of each byte's form, in LabelByte order.
constexpr const char* kLabelBytePrefix[] = {"low:", "high:"};

}  // namespace

char* put_label_byte(char* p, LabelByte which, const char* name) {
    const char* prefix = kLabelBytePrefix[which];
    size_t k = strlen(prefix), n = strlen(name);
    memcpy(p, prefix, k);
    memcpy(p + k, name, n);
    return p + k + n;
}

bool read_label_byte(const char* text, LabelByte& which, const char*& name) {
    for (int b = kLabelLowByte; b <= kLabelHighByte; b++) {
        size_t k = strlen(kLabelBytePrefix[b]);
        if (strncmp(text, kLabelBytePrefix[b], k) != 0 || text[k] == 0) continue;
        which = static_cast<LabelByte>(b);
        name = text + k;
        return true;
    }
    return false;
}

int leading_value(const char* operand) {
    if (operand[0] == 0) return 0;
    long value = 0;
    for (const char* p = operand + 1; hex_digit(*p) >= 0; p++) {
        value = value * 16 + hex_digit(*p);
        if (value > kValueLimit) value = kValueLimit;
    }
    return static_cast<int>(value);
}

bool has_point(const char* operand, size_t n) { return n > 1 && memchr(operand, '.', n - 1) != nullptr; }

bool has_point(const char* operand) { return has_point(operand, strlen(operand)); }

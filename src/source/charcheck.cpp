/*
 * Rewrites one source line into a normalised form. Leading blanks are dropped and words are copied
 * as written. Operators, brackets and colons are spaced apart, and blanks and commas fold to one
 * space. Each byte of a character or string literal becomes a hex group such as 41h. A ';' ends
 * the line and marks its comment, and any fault is reported and makes the result -1.
 */
#include "source/charcheck.h"

#include <cstdio>
#include <cstring>

#include "base/diag.h"

// Matches without regard to case by folding A to Z to lower case first, so 'N' and 'n' both give
// 0x0A.
int escape_value(unsigned char letter) {
    static const struct {
        char letter;
        uint8_t value;
    } kEscapes[] = {
        {'"', 0x22}, {'\'', 0x27}, {'0', 0x00}, {'\\', 0x5C}, {'a', 0x07}, {'b', 0x08},
        {'e', 0x1B}, {'f', 0x0C},  {'n', 0x0A}, {'r', 0x0D},  {'t', 0x09}, {'v', 0x0B},
    };
    unsigned char lower = letter >= 'A' && letter <= 'Z' ? letter + 32 : letter;
    for (const auto& e : kEscapes)
        if (e.letter == static_cast<char>(lower)) return e.value;
    // Any byte not in the table, a zero byte included, gives -1.
    return -1;
}

namespace {

// The output of normalize_line while it is built.
struct Out {
    // Points into the caller's buffer, which kNormalizedSize sizes for four bytes per source byte
    // at most.
    char* p;
    size_t n;
    void put(char c) { p[n++] = c; }
    bool empty() const { return n == 0; }
    // Gives zero on an empty output, so comparisons with ' ' or '#' fail there.
    char last() const { return n ? p[n - 1] : 0; }
    // A space unless the output is empty or already ends with one.
    void separate() {
        if (n && p[n - 1] != ' ') put(' ');
    }
    // One literal byte as two hexadecimal digits, "h" and a space.
    void byte_group(unsigned value) {
        static const char kHex[] = "0123456789ABCDEF";
        // Example: 0x41 gives "41h ", and the trailing space keeps consecutive groups apart.
        put(kHex[(value >> 4) & 15]);
        put(kHex[value & 15]);
        put('h');
        put(' ');
    }
};

// Reports m and returns false, so a caller can fail in one statement.
bool fail(PlainMessage m) {
    report(m);
    return false;
}

inline uint8_t cls(unsigned char c) { return pass1_class(c); }

// A character literal at s[i] == '\''; moves i onto the closing quote.
bool char_literal(const unsigned char* s, size_t& i, Out& out) {
    // A literal right after '#' stays joined to it; after anything else but a space it gets one
    // space first.
    if (!out.empty() && out.last() != ' ' && out.last() != '#') out.put(' ');
    unsigned char c = s[i + 1];
    if (c == '\n') return fail(Msg::kCharLiteral1);
    // An escape spans four bytes (quote, backslash, letter, quote), and i += 3 leaves i on the
    // closing quote for the caller's loop to step past.
    if (c == '\\') {
        int v = escape_value(s[i + 2]);
        if (v < 0 || s[i + 2] == 0) return fail(Msg::kCharEscape1);
        unsigned char after = s[i + 3];
        // A missing closing quote gets its own message when the line or a comment begins right
        // after the escape.
        if (after == '\n' || after == ';') return fail(Msg::kCharEscape2);
        if (after != '\'') return fail(Msg::kCharEscape3);
        out.byte_group(static_cast<unsigned>(v));
        i += 3;
        return true;
    }
    if (c < 0x20) return fail(Msg::kCharLiteral3);
    // Example: 'A' is checked for its closing quote and becomes "41h ".
    if (s[i + 2] != '\'') return fail(Msg::kCharLiteral2);
    out.byte_group(c);
    i += 2;
    return true;
}

// A string literal at s[i] == '"'; moves i onto the closing quote.
bool string_literal(const unsigned char* s, size_t& i, Out& out) {
    out.separate();
    bool escape = false;
    int count = 0;
    for (size_t j = i + 1;; j++) {
        unsigned char c = s[j];
        // Only an unescaped quote closes the string, and a string with no bytes is refused.
        if (c == '"' && !escape) {
            if (count == 0) return fail(Msg::kEmptyString);
            i = j;
            return true;
        }
        if (c == '\n') return fail(Msg::kString1);
        if (escape) {
            escape = false;
            int v = escape_value(c);
            // An escape writes its byte value, so "\n" becomes "0Ah ".
            if (v < 0 || c == 0) return fail(Msg::kStringEscape);
            out.byte_group(static_cast<unsigned>(v));
            count++;
            continue;
        }
        if (c == '\\') {
            escape = true;
            continue;
        }
        // Only printable ASCII may stand unescaped: control bytes and bytes from 0x7F up are
        // refused, and so is a bare single quote.
        if (c < 0x20 || c >= 0x7F) return fail(Msg::kKanjiInCode);
        if (c == '\'') return fail(Msg::kString2);
        out.byte_group(c);
        count++;
    }
}

// A run of word characters, copied as it stands; i ends on its last one.
void word_run(const unsigned char* s, size_t& i, Out& out) {
    while (cls(s[i + 1]) == kClsWord) out.put(static_cast<char>(s[i++]));
    out.put(static_cast<char>(s[i]));
}

}  // namespace

int normalize_line(const char* line, char* buf, const char** comment) {
    const unsigned char* s = reinterpret_cast<const unsigned char*>(line);
    Out out{buf, 0};
    size_t i = 0;
    if (comment) *comment = nullptr;
    while (s[i] == ' ' || s[i] == '\t') i++;
    for (; s[i] != '\n'; i++) {
        unsigned char c = s[i];
        // The comment pointer is left on the ';', and the rest of the line is not read.
        if (c == ';') {
            if (comment) *comment = line + i;
            break;
        }
        switch (cls(c)) {
        case kClsIllegal: fail(Msg::kIllegalCharacter); return -1;
        case kClsWord: word_run(s, i, out); break;
        case kClsHash:
            out.separate();
            out.put('#');
            break;
        case kClsColon:
            out.put(':');
            out.put(' ');
            break;
        case kClsBlank:
            if (out.empty())
                out.put(' ');
            else
                out.separate();
            break;
        case kClsBracket:
            out.separate();
            out.put(static_cast<char>(c));
            out.put(' ');
            break;
        // Example: "a+b" becomes "a + b", and in "a<<b" the two operator characters stay one pair,
        // giving "a << b".
        case kClsOperator: {
            unsigned char next = s[i + 1];
            // An operator just before the comment or the line end is written without its space,
            // and the jump to done still adds the terminator.
            if (next == ';' || next == '\n') {
                out.put(static_cast<char>(c));
                if (comment && next == ';') *comment = line + i + 1;
                i++;
                goto done;
            }
            out.separate();
            out.put(static_cast<char>(c));
            if (cls(next) == kClsOperator) {
                out.put(static_cast<char>(next));
                i++;
            }
            out.put(' ');
            break;
        }
        case kClsQuote:
            // Each literal helper leaves i on its closing quote and reports its own fault.
            if (!(c == '\'' ? char_literal(s, i, out) : string_literal(s, i, out))) return -1;
            break;
        }
    }
done:
    out.put('\n');
    out.put(0);
    // The zero is counted in n but not in the result: "a\n" gives n of 3 and returns 2.
    return static_cast<int>(out.n) - 1;
}

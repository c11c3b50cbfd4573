#include "base/output.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>

#include "base/arena.h"
#include "base/cp932_table.h"
#include "base/file_table.h"
#include "base/text.h"

namespace {

OutputSink g_sink;
auto& g_buf = work_buffer<char[1 << 16]>();
size_t g_len;
bool g_failed;  // some output of the run did not reach standard output
Encoding g_encoding;

// Looks a code point up in the table (binary search); null when absent.
const Cp932Row* find_row(uint32_t code) {
    size_t lo = 0, hi = sizeof kCp932Table / sizeof kCp932Table[0];
    while (lo < hi) {
        size_t mid = (lo + hi) / 2;
        if (kCp932Table[mid].code < code)
            lo = mid + 1;
        else
            hi = mid;
    }
    if (lo < sizeof kCp932Table / sizeof kCp932Table[0] && kCp932Table[lo].code == code) return &kCp932Table[lo];
    return nullptr;
}

// Decodes one UTF-8 sequence at s; sets len to the bytes used (at least 1).
uint32_t decode_utf8(const unsigned char* s, int& len) {
    unsigned c = s[0];
    int n = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    if (n == 1) {
        len = 1;
        return c;
    }
    uint32_t code = c & (0x3F >> (n - 1));
    for (int i = 1; i < n; i++) {
        if ((s[i] & 0xC0) != 0x80) {
            len = 1;
            return 0xFFFD;
        }
        code = (code << 6) | (s[i] & 0x3F);
    }
    len = n;
    return code;
}

// The formats of one call site are short; a converted format fits here.
constexpr size_t kFormatCap = 2048;

// Whether n bytes at s name UTF-8: "utf-8" or "utf8", letters in any case.
bool names_utf8(const char* s, size_t n) { return same_word_n(s, n, "utf-8") || same_word_n(s, n, "utf8"); }

// Whether a locale name, language_territory.charset@modifier, has UTF-8 as
// its character set ("C.UTF-8", "ja_JP.utf8"); "C", "POSIX" or "ja_JP.SJIS"
// have not.
bool locale_is_utf8(const char* locale) {
    const char* dot = strchr(locale, '.');
    return dot && names_utf8(dot + 1, strcspn(dot + 1, "@"));
}

}  // namespace

Encoding choose_encoding(const char* forced, bool terminal, const char* lc_all, const char* lc_ctype, const char* lang,
                         bool& unknown) {
    unknown = false;
    if (forced && *forced) {
        if (names_utf8(forced, strlen(forced))) return Encoding::kUtf8;
        if (same_word(forced, "cp932")) return Encoding::kCp932;
        unknown = true;
    }
    if (!terminal) return Encoding::kCp932;
    // The first of the three that is set and not empty is the locale.
    for (const char* locale : {lc_all, lc_ctype, lang})
        if (locale && *locale) return locale_is_utf8(locale) ? Encoding::kUtf8 : Encoding::kCp932;
    return Encoding::kCp932;
}

void output_begin(OutputSink sink) {
    g_sink = sink;
    g_encoding = sink.encoding;
    g_len = 0;
    g_failed = false;
}

void output_flush() {
    if (g_len && g_sink.write) g_sink.write(g_sink.ctx, g_buf, g_len);
    g_len = 0;
}

bool output_finish() {
    output_flush();
    if (!g_failed && g_sink.finish && !g_sink.finish(g_sink.ctx)) {
        g_failed = true;
        out_note(Note::kStandardOutput, reason_text(errno));
    }
    return !g_failed;
}

std::string shown(const char* value) {
    std::string s;
    for (const char* p = value; *p; p++) {
        unsigned char c = static_cast<unsigned char>(*p);
        if (c >= 0x20 && c != 0x7F) {
            s += *p;
            continue;
        }
        char hex[5];
        snprintf(hex, sizeof hex, "\\x%02X", c);
        s += hex;
    }
    return s;
}

const char* reason_text(int err) {
    static_assert(kMaxPathSize == 1024, "the text of kReasonPathTooLong names the limit");
    switch (err) {
    case kReasonNoWriter: return "a FIFO with no writer (not waited for)";
    case kReasonNotPlainFile: return "not a plain file";
    case kReasonPathTooLong: return "path longer than 1023 bytes";
    default: return strerror(err);
    }
}

std::string format_note(Note n, ...) {
    va_list ap, again;
    va_start(ap, n);
    va_copy(again, ap);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    int len = vsnprintf(nullptr, 0, note_format(n), ap);
    std::string line(len > 0 ? static_cast<size_t>(len) : 0, '\0');
    if (len > 0) vsnprintf(line.data(), line.size() + 1, note_format(n), again);
#pragma GCC diagnostic pop
    va_end(again);
    va_end(ap);
    return line;
}

void out_note(const char* name, int err, NoteOf<const char*, const char*> n) {
    // A note of a file error is cut to its first 1023 bytes.
    constexpr size_t kFileNoteCap = 1023;
    std::string line = format_note(n.id, shown(name).c_str(), reason_text(err));
    if (line.size() > kFileNoteCap) line.resize(kFileNoteCap);
    out_note_line(line.c_str());
}

void out_note_line(const char* line) {
    if (g_sink.note) g_sink.note(g_sink.ctx, line);
}

void out_bytes(const char* data, size_t n) {
    while (n) {
        if (g_len == sizeof g_buf) output_flush();
        size_t k = sizeof g_buf - g_len;
        if (k > n) k = n;
        memcpy(g_buf + g_len, data, k);
        g_len += k;
        data += k;
        n -= k;
    }
}

void out_text(const char* text) { out_bytes(text, strlen(text)); }

size_t utf8_to_cp932(const char* utf8, char* out, size_t cap) {
    size_t o = 0;
    const unsigned char* s = reinterpret_cast<const unsigned char*>(utf8);
    while (*s && o + 1 < cap) {
        int len;
        uint32_t code = decode_utf8(s, len);
        s += len;
        if (code < 0x80) {
            out[o++] = static_cast<char>(code);
            continue;
        }
        const Cp932Row* row = find_row(code);
        if (!row) {
            out[o++] = '?';
            continue;
        }
        if (row->trail == 0) {
            out[o++] = static_cast<char>(row->lead);
        } else {
            if (o + 2 >= cap) break;
            out[o++] = static_cast<char>(row->lead);
            out[o++] = static_cast<char>(row->trail);
        }
    }
    out[o] = 0;
    return o;
}

size_t encode_text(const char* utf8, char* out, size_t cap) {
    if (g_encoding == Encoding::kCp932) return utf8_to_cp932(utf8, out, cap);
    size_t n = strlen(utf8);
    if (n >= cap) {
        // Cut before the character that does not fit, as the conversion does.
        n = cap - 1;
        while (n && (static_cast<unsigned char>(utf8[n]) & 0xC0) == 0x80) n--;
    }
    memcpy(out, utf8, n);
    out[n] = 0;
    return n;
}

size_t encoding_growth(const char* utf8) {
    if (g_encoding == Encoding::kCp932) return 0;
    char conv[kFormatCap];
    return strlen(utf8) - utf8_to_cp932(utf8, conv, sizeof conv);
}

static int vformat_text(char* out, size_t cap, const char* fmt, va_list ap) {
    char conv[kFormatCap];
    encode_text(fmt, conv, sizeof conv);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    return vsnprintf(out, cap, conv, ap);
#pragma GCC diagnostic pop
}

int format_text(char* out, size_t cap, const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    int n = vformat_text(out, cap, fmt, ap);
    va_end(ap);
    return n;
}

void out_printf(const char* fmt, ...) {
    char text[4096];
    va_list ap, again;
    va_start(ap, fmt);
    va_copy(again, ap);
    int n = vformat_text(text, sizeof text, fmt, ap);
    va_end(ap);
    if (n >= 0 && static_cast<size_t>(n) < sizeof text) {
        out_bytes(text, static_cast<size_t>(n));
    } else if (n >= 0) {
        // Only a message with a very long user text (a file name of a whole
        // command-line argument) gets here: it is printed whole.
        size_t cap = static_cast<size_t>(n) + 1;
        std::unique_ptr<char[]> whole(new char[cap]);
        int m = vformat_text(whole.get(), cap, fmt, again);
        if (m > 0) out_bytes(whole.get(), static_cast<size_t>(m) < cap ? static_cast<size_t>(m) : cap - 1);
    }
    va_end(again);
}

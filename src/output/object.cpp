// The object file: the three memory images as Intel HEX records, each record
// at most eight consecutive used entries, then the end record. The file is
// replaced whole (output/replace.h).
#include "output/object.h"

#include <unistd.h>

#include <cstring>

#include "base/arena.h"
#include "base/diag.h"
#include "base/digits.h"
#include "base/output.h"
#include "base/run.h"
#include "output/replace.h"

namespace {

constexpr int kRunMax = 8;  // entries per data record

// The records of one object file. The program memory makes at most 512 data
// records of 44 bytes and the data EEPROM and configuration words 34 more, so
// the whole file is about 24 KB: it is built here and written with one call.
auto& g_file_buffer = work_buffer<char[1 << 16]>();

struct ObjectSink {
    bool to_buffer;  // false: standard output
    size_t len;      // bytes in g_file_buffer
};

void put_record_line(ObjectSink& sink, const char* line, size_t n) {
    if (!sink.to_buffer) {
        out_bytes(line, n);
    } else if (n <= sizeof g_file_buffer - sink.len) {  // always: see g_file_buffer
        memcpy(g_file_buffer + sink.len, line, n);
        sink.len += n;
    }
}

// One data record of `n` entries from image[first], at byte address base + 2 * first.
void write_record(ObjectSink& sink, const ImageEntry* image, int first, int n, int base) {
    char line[80];
    int address = base + 2 * first;
    int bytes = 2 * n;
    int sum = bytes + (address >> 8) + (address & 0xFF);
    char* p = line;
    *p++ = ':';
    p = put_hex(p, static_cast<uint32_t>(bytes), 2);
    p = put_hex(p, static_cast<uint32_t>(address), 4);
    *p++ = '0';
    *p++ = '0';
    for (int k = first; k < first + n; k++) {
        int lo = image[k].value & 0xFF, hi = (image[k].value >> 8) & 0xFF;
        sum += lo + hi;
        p = put_hex(p, static_cast<uint32_t>(lo), 2);
        p = put_hex(p, static_cast<uint32_t>(hi), 2);
    }
    p = put_hex(p, static_cast<uint32_t>((0x100 - (sum & 0xFF)) & 0xFF), 2);
    *p++ = '\n';
    put_record_line(sink, line, static_cast<size_t>(p - line));
}

// Scans entries 0 to size-1: runs of used entries, cut at an empty entry and
// after eight entries.
void write_range(ObjectSink& sink, const ImageEntry* image, int size, int base) {
    int start = -1;
    for (int k = 0; k < size; k++) {
        if (!image[k].used) {
            if (start >= 0) write_record(sink, image, start, k - start, base);
            start = -1;
            continue;
        }
        if (start < 0) start = k;
        if (k - start + 1 == kRunMax) {
            write_record(sink, image, start, kRunMax, base);
            start = -1;
        }
    }
    if (start >= 0) write_record(sink, image, start, size - start, base);
}

void write_all(ObjectSink& sink, const Run& run) {
    const Images& im = run.images;
    write_range(sink, im.program, program_words(run), 0);
    if (run.settings.config_end) {
        write_range(sink, im.config, kConfigWords, 0x4000);
        write_range(sink, im.eeprom, kEepromBytes, 0x4200);
    } else {
        write_range(sink, im.eeprom, kEepromBytes, 0x4200);
        write_range(sink, im.config, kConfigWords, 0x4000);
    }
    static const char kEnd[] = ":00000001FF\n";
    put_record_line(sink, kEnd, sizeof kEnd - 1);
}

// Whether an open file looks like an object file: Intel HEX begins with ":".
StaleKind looks_like_object(int fd) {
    char first = 0;
    ssize_t n = read(fd, &first, 1);
    if (n < 0) return StaleKind::kUnreadable;
    return n == 1 && first == ':' ? StaleKind::kOurs : StaleKind::kNotOurs;
}

// The CRC of the POSIX cksum utility: polynomial 04C11DB7, most significant
// bit first, over the bytes and then the length, complemented.
struct CksumTable {
    uint32_t row[256];
    constexpr CksumTable() : row() {
        for (uint32_t i = 0; i < 256; i++) {
            uint32_t c = i << 24;
            for (int k = 0; k < 8; k++) c = c & 0x80000000u ? (c << 1) ^ 0x04C11DB7u : c << 1;
            row[i] = c;
        }
    }
};
constexpr CksumTable kCksum;

uint32_t cksum_step(uint32_t crc, unsigned char byte) { return (crc << 8) ^ kCksum.row[(crc >> 24) ^ byte]; }

ObjectIdentity g_identity;

}  // namespace

uint32_t posix_cksum(const char* data, size_t len) {
    uint32_t crc = 0;
    for (size_t k = 0; k < len; k++) crc = cksum_step(crc, static_cast<unsigned char>(data[k]));
    for (size_t n = len; n; n >>= 8) crc = cksum_step(crc, static_cast<unsigned char>(n & 0xFF));
    return ~crc;
}

bool object_prepare(const Run& run, const char* name) {
    ObjectSink sink{true, 0};
    write_all(sink, run);
    const char* slash = strrchr(name, '/');
    g_identity = {posix_cksum(g_file_buffer, sink.len), sink.len, slash ? slash + 1 : name};
    switch (replace_prepare(kObjectOutput, name, g_file_buffer, sink.len)) {
    case kPrepared: return true;
    case kNameIsSource: print_message(Msg::kObjectIsSource, name); return false;
    case kWriteFailed: break;
    }
    return false;
}

const ObjectIdentity& object_identity() { return g_identity; }

void object_discard() { replace_discard(kObjectOutput); }

void object_remove_stale(const char* name) { replace_remove_stale(name, looks_like_object, Note::kStaleObjectStays); }

bool write_object(const Run& run, bool to_file, const char* name) {
    if (to_file) return object_prepare(run, name) && replace_commit_all();
    ObjectSink sink{false, 0};
    write_all(sink, run);
    return true;
}

void print_checksum(const Run& run) {
    const Images& im = run.images;
    long sum = 0;
    for (int k = 0; k < program_words(run); k++) sum += im.program[k].used ? im.program[k].value : 0x3FFF;
    const ImageEntry& config = im.config[7];
    sum += config.used ? config.value : 0x3FFF;
    out_printf("Check Sum = %04lX\n", sum);
}

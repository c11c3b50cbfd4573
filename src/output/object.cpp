// The object file: the three memory images as Intel HEX records, each record
// at most eight consecutive used entries, then the end record.
#include "output/object.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "assemble/images.h"
#include "driver/arena.h"
#include "driver/digits.h"
#include "driver/output.h"
#include "driver/run_state.h"

namespace {

constexpr int kRunMax = 8;  // entries per data record

struct ObjectSink {
    FILE* file;  // nullptr: standard output
};

void put_record_line(ObjectSink& sink, const char* line) {
    if (sink.file)
        fputs(line, sink.file);
    else
        out_text(line);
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
    *p = 0;
    put_record_line(sink, line);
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

void write_all(ObjectSink& sink) {
    int program = g_run.maxromsize < kProgramWords ? g_run.maxromsize : kProgramWords;
    write_range(sink, g_program_image, program, 0);
    if (g_run.config_end) {
        write_range(sink, g_config_image, kConfigWords, 0x4000);
        write_range(sink, g_eeprom_image, kEepromBytes, 0x4200);
    } else {
        write_range(sink, g_eeprom_image, kEepromBytes, 0x4200);
        write_range(sink, g_config_image, kConfigWords, 0x4000);
    }
    put_record_line(sink, ":00000001FF\n");
}

// Larger than any object file (the program memory makes at most 512 data
// records): the file is written with one system call when it is closed, and
// the stream allocates no buffer of its own.
auto& g_file_buffer = work_buffer<char[1 << 16]>();

// Opens the object file for writing from its start without emptying it
// first: a recompile mostly rewrites a file of the same length, and cutting
// it to nothing and growing it again costs the file system more than a whole
// compile of a small program. finish_file cuts it to its new length.
FILE* open_object_file(const char* name) {
    int fd = open(name, O_WRONLY | O_CREAT, 0666);
    if (fd < 0) return nullptr;
    FILE* f = fdopen(fd, "w");
    if (!f) close(fd);
    return f;
}

// Writes out the buffer and cuts a regular file behind what was written
// (a pipe or a device has no length to cut). False when any of it failed.
bool finish_file(FILE* f) {
    bool failed = fflush(f) != 0 || ferror(f) != 0;
    struct stat st;
    if (!failed && fstat(fileno(f), &st) == 0 && S_ISREG(st.st_mode)) {
        long end = ftell(f);
        failed = end < 0 || ftruncate(fileno(f), static_cast<off_t>(end)) != 0;
    }
    if (fclose(f) != 0) failed = true;
    return !failed;
}

}  // namespace

bool write_object(bool to_file, const char* name) {
    ObjectSink sink{nullptr};
    if (to_file) {
        sink.file = open_object_file(name);
        if (!sink.file) {
            out_printf("\nFile [ %s ] が作れません\n", name);
            return false;
        }
        setvbuf(sink.file, g_file_buffer, _IOFBF, sizeof g_file_buffer);
    }
    write_all(sink);
    // A file that could not be written in full is not a success.
    if (sink.file && !finish_file(sink.file)) {
        out_printf("\nFile [ %s ] が作れません\n", name);
        return false;
    }
    return true;
}

void print_checksum() {
    long sum = 0;
    int program = g_run.maxromsize < kProgramWords ? g_run.maxromsize : kProgramWords;
    for (int k = 0; k < program; k++) sum += g_program_image[k].used ? g_program_image[k].value : 0x3FFF;
    const ImageEntry& config = g_config_image[7];
    sum += config.used ? config.value : 0x3FFF;
    out_printf("Check Sum = %04lX\n", sum);
}

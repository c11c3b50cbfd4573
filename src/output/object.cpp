// The object file: the three memory images as Intel HEX records, each record
// at most eight consecutive used entries, then the end record.
//
// The file is replaced whole: the records are written to a new file beside it
// under a temporary name, which is then renamed over the old one. A reader, a
// second compile of the same name, a kill, a full disk or a failed write
// therefore leaves either the complete old file or the complete new one.
#include "output/object.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "assemble/images.h"
#include "base/arena.h"
#include "base/diag.h"
#include "base/digits.h"
#include "base/file_table.h"
#include "base/output.h"
#include "base/run_state.h"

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
    static const char kEnd[] = ":00000001FF\n";
    put_record_line(sink, kEnd, sizeof kEnd - 1);
}

// ---- Where the file goes ----

constexpr size_t kPathCap = 4096;
constexpr int kMaxLinks = 40;         // symbolic links followed, as the system does
constexpr size_t kTempBaseMax = 200;  // of the file's name in the temporary name

// The file a run writes: the object name with its symbolic links followed.
struct Target {
    char path[kPathCap];
    bool exists;
    struct stat st;  // lstat of path, when it exists
};

// The paths live in the work block, like the other large buffers: a page
// of their own would cost a page fault in every run.
Target& g_target = work_buffer<Target>();

bool copy_path(char* to, const char* from) {
    size_t n = strlen(from);
    if (n >= kPathCap) {
        errno = ENAMETOOLONG;
        return false;
    }
    memcpy(to, from, n + 1);
    return true;
}

// The length of the directory part of a path, its last "/" included.
size_t directory_length(const char* path) {
    const char* slash = strrchr(path, '/');
    return slash ? static_cast<size_t>(slash - path) + 1 : 0;
}

// Replaces path by the target of the symbolic link it names; a relative
// target is taken from the link's own directory.
bool follow_link(char* path) {
    char link[kPathCap];
    ssize_t n = readlink(path, link, sizeof link);
    if (n < 0) return false;
    if (static_cast<size_t>(n) == sizeof link) {
        errno = ENAMETOOLONG;
        return false;
    }
    link[n] = 0;
    if (link[0] == '/') return copy_path(path, link);
    size_t dir = directory_length(path);
    if (dir + static_cast<size_t>(n) >= kPathCap) {
        errno = ENAMETOOLONG;
        return false;
    }
    memcpy(path + dir, link, static_cast<size_t>(n) + 1);
    return true;
}

// Follows the links by hand rather than letting open() do it, so that a link
// to a file that does not exist yet also names the file to write, and the
// new file replaces the link's target, not the link. False with errno set.
bool resolve_target(const char* name, Target& t) {
    if (!copy_path(t.path, name)) return false;
    for (int depth = 0;; depth++) {
        if (lstat(t.path, &t.st) != 0) {
            t.exists = false;
            return errno == ENOENT;
        }
        t.exists = true;
        if (!S_ISLNK(t.st.st_mode)) return true;
        if (depth == kMaxLinks) {
            errno = ELOOP;
            return false;
        }
        if (!follow_link(t.path)) return false;
    }
}

bool is_source(const Target& t) { return t.exists && file_table_holds(t.st.st_dev, t.st.st_ino); }

// ---- The temporary file ----

auto& g_temp = work_buffer<char[kPathCap]>();  // its name while it exists
volatile sig_atomic_t g_temp_live;             // g_temp names a file of this run

// A signal that ends the process while the temporary file exists removes it
// first; it then ends the process as it would have without the handler.
const int kCleanupSignals[] = {SIGHUP, SIGINT, SIGTERM, SIGPIPE};
constexpr int kSignalCount = sizeof kCleanupSignals / sizeof kCleanupSignals[0];
struct sigaction g_saved[kSignalCount];
bool g_handled[kSignalCount];

extern "C" void remove_temp_and_die(int sig) {
    if (g_temp_live) unlink(g_temp);
    raise(sig);  // SA_RESETHAND: the default action, once this handler returns
}

void arm_signals() {
    struct sigaction act;
    memset(&act, 0, sizeof act);
    act.sa_handler = remove_temp_and_die;
    act.sa_flags = SA_RESETHAND;
    sigemptyset(&act.sa_mask);
    for (int i = 0; i < kSignalCount; i++) {
        // A signal the caller ignores (nohup) stays ignored.
        g_handled[i] = sigaction(kCleanupSignals[i], nullptr, &g_saved[i]) == 0 && g_saved[i].sa_handler != SIG_IGN &&
                       sigaction(kCleanupSignals[i], &act, nullptr) == 0;
    }
}

void disarm_signals() {
    for (int i = 0; i < kSignalCount; i++)
        if (g_handled[i]) sigaction(kCleanupSignals[i], &g_saved[i], nullptr);
}

void drop_temp() {
    if (!g_temp_live) return;
    unlink(g_temp);
    g_temp_live = 0;
    disarm_signals();
}

// "DIR/.NAME.XXXXXX" for the target DIR/NAME, as mkstemp wants it.
bool make_temp_name(const char* target) {
    size_t dir = directory_length(target);
    size_t base = strlen(target + dir);
    if (base > kTempBaseMax) base = kTempBaseMax;
    if (dir + 1 + base + 8 > kPathCap) {
        errno = ENAMETOOLONG;
        return false;
    }
    memcpy(g_temp, target, dir);
    g_temp[dir] = '.';
    memcpy(g_temp + dir + 1, target + dir, base);
    memcpy(g_temp + dir + 1 + base, ".XXXXXX", 8);
    return true;
}

bool write_fully(int fd, const char* data, size_t n) {
    while (n > 0) {
        ssize_t k = write(fd, data, n);
        if (k < 0 && errno == EINTR) continue;
        if (k < 0) return false;
        if (k == 0) {  // a device that takes nothing more would keep this loop going
            errno = EIO;
            return false;
        }
        data += k;
        n -= static_cast<size_t>(k);
    }
    return true;
}

mode_t new_file_mode() {
    mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

// Only root may give a file away; the group alone is worth a try. The file
// is complete either way, so a refusal is no failure.
void keep_owner(int fd, const struct stat& old) {
    if (fchown(fd, old.st_uid, old.st_gid) == 0) return;
    if (fchown(fd, static_cast<uid_t>(-1), old.st_gid) == 0) return;
}

// The new file takes the old one's permission bits and, where the system
// allows it, its owner and group; a file of its own gets what open() would
// have given it.
bool give_attributes(int fd, const Target& t) {
    if (!t.exists) return fchmod(fd, new_file_mode()) == 0;
    struct stat now;
    if (fstat(fd, &now) != 0) return false;
    if (now.st_uid != t.st.st_uid || now.st_gid != t.st.st_gid) keep_owner(fd, t.st);
    return fchmod(fd, t.st.st_mode & 07777) == 0;
}

// Writes the buffer to a new temporary file beside the target; the file is
// complete and closed when this returns true. False with errno set, and no
// temporary file left.
bool write_temp(const Target& t, size_t len) {
    if (!make_temp_name(t.path)) return false;
    arm_signals();
    int fd = mkstemp(g_temp);
    if (fd < 0) {
        int err = errno;
        disarm_signals();
        errno = err;
        return false;
    }
    g_temp_live = 1;
    bool ok = write_fully(fd, g_file_buffer, len) && give_attributes(fd, t);
    int err = errno;
    if (close(fd) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (!ok) {
        drop_temp();
        errno = err;
    }
    return ok;
}

// A device, a FIFO or anything else that is not a plain file is written as
// it is, in place.
bool write_direct(const Target& t, size_t len) {
    int fd = open(t.path, O_WRONLY);
    if (fd < 0) return false;
    bool ok = write_fully(fd, g_file_buffer, len);
    int err = errno;
    if (close(fd) != 0 && ok) return false;
    errno = err;
    return ok;
}

void cannot_write(const char* name, int err) {
    print_message(Msg::kCannotWrite, name);
    out_note(name, err);
}

// Whether the file looks like an object file: Intel HEX begins with ":".
bool looks_like_object(const char* path) {
    int fd = open(path, O_RDONLY);
    if (fd < 0) return false;
    char first = 0;
    bool hex = read(fd, &first, 1) == 1 && first == ':';
    close(fd);
    return hex;
}

auto& g_name = work_buffer<char[kPathCap]>();  // the object name of the prepared file, for the messages

}  // namespace

bool object_prepare(const char* name) {
    ObjectSink sink{true, 0};
    if (!copy_path(g_name, name) || !resolve_target(name, g_target)) {
        cannot_write(name, errno);
        return false;
    }
    if (is_source(g_target)) {
        print_message(Msg::kObjectIsSource, name);
        return false;
    }
    write_all(sink);
    bool plain = !g_target.exists || S_ISREG(g_target.st.st_mode);
    if (!(plain ? write_temp(g_target, sink.len) : write_direct(g_target, sink.len))) {
        cannot_write(name, errno);
        return false;
    }
    return true;
}

bool object_commit() {
    if (!g_temp_live) return true;  // written in place, or nothing prepared
    if (rename(g_temp, g_target.path) != 0) {
        int err = errno;
        drop_temp();
        cannot_write(g_name, err);
        return false;
    }
    g_temp_live = 0;
    disarm_signals();
    return true;
}

void object_discard() { drop_temp(); }

void object_remove_stale(const char* name) {
    Target& t = g_target;
    if (!resolve_target(name, t) || !t.exists || !S_ISREG(t.st.st_mode) || is_source(t)) return;
    if (!looks_like_object(t.path)) return;
    if (unlink(t.path) != 0 && errno != ENOENT) out_note(name, errno, "the old object file stays");
}

bool write_object(bool to_file, const char* name) {
    if (to_file) return object_prepare(name) && object_commit();
    ObjectSink sink{false, 0};
    write_all(sink);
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

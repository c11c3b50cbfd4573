// Putting a finished file in place: links followed by hand, a temporary file
// beside the target, its attributes, the rename, and the signals that would
// otherwise leave the temporary file behind.
#include "output/replace.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/arena.h"
#include "base/diag.h"
#include "base/file_table.h"
#include "base/output.h"

namespace {

constexpr size_t kPathCap = 4096;
constexpr int kMaxLinks = 40;         // symbolic links followed, as the system does
constexpr size_t kTempBaseMax = 200;  // of the file's name in the temporary name

// The file a run writes: the name with its symbolic links followed.
struct Target {
    char path[kPathCap];
    bool exists;
    struct stat st;  // lstat of path, when it exists
};

// One replaced file: where it goes, its temporary file, and the name as
// given, for the messages. The paths live in the work block, like the other
// large buffers: a page of their own would cost a page fault in every run.
struct Replacement {
    Target target;
    char temp[kPathCap];  // the temporary file's name while it exists
    char name[kPathCap];
};
auto& g_files = work_buffer<Replacement[kReplacedFiles]>();
volatile sig_atomic_t g_temp_live[kReplacedFiles];  // temp names a file of this run

// The target of replace_remove_stale, apart from the files being prepared.
Target& g_stale = work_buffer<Target>();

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

// ---- The temporary files ----

// A signal that ends the process while a temporary file exists removes it
// first; it then ends the process as it would have without the handler.
// SIGXFSZ comes from a write past the file size limit (ulimit -f).
const int kCleanupSignals[] = {SIGHUP, SIGINT, SIGTERM, SIGPIPE, SIGXFSZ};
constexpr int kSignalCount = sizeof kCleanupSignals / sizeof kCleanupSignals[0];
struct sigaction g_saved[kSignalCount];
bool g_handled[kSignalCount];
bool g_armed;
sigset_t g_mask_before;  // the signal mask outside the blocked steps

extern "C" void remove_temps_and_die(int sig) {
    for (int f = 0; f < kReplacedFiles; f++)
        if (g_temp_live[f]) unlink(g_files[f].temp);
    raise(sig);  // SA_RESETHAND: the default action, once this handler returns
}

void arm_signals() {
    if (g_armed) return;
    g_armed = true;
    struct sigaction act;
    memset(&act, 0, sizeof act);
    act.sa_handler = remove_temps_and_die;
    act.sa_flags = SA_RESETHAND;
    sigemptyset(&act.sa_mask);
    for (int i = 0; i < kSignalCount; i++) {
        // A signal the caller ignores (nohup) stays ignored.
        g_handled[i] = sigaction(kCleanupSignals[i], nullptr, &g_saved[i]) == 0 && g_saved[i].sa_handler != SIG_IGN &&
                       sigaction(kCleanupSignals[i], &act, nullptr) == 0;
    }
}

// Once no temporary file is left.
void disarm_signals() {
    for (int f = 0; f < kReplacedFiles; f++)
        if (g_temp_live[f]) return;
    if (!g_armed) return;
    g_armed = false;
    for (int i = 0; i < kSignalCount; i++)
        if (g_handled[i]) sigaction(kCleanupSignals[i], &g_saved[i], nullptr);
}

// Around the steps that must not be cut in two by a signal: the creation of
// a temporary file and its marking as live, and the renames of all files.
// A signal that arrives meanwhile waits and is handled at unblock_signals.
void block_signals() {
    sigset_t set;
    sigemptyset(&set);
    for (int sig : kCleanupSignals) sigaddset(&set, sig);
    sigprocmask(SIG_BLOCK, &set, &g_mask_before);
}

void unblock_signals() { sigprocmask(SIG_SETMASK, &g_mask_before, nullptr); }

void drop_temp(ReplacedFile f) {
    if (!g_temp_live[f]) return;
    unlink(g_files[f].temp);
    g_temp_live[f] = 0;
    disarm_signals();
}

// "DIR/.NAME.XXXXXX" for the target DIR/NAME, as mkstemp wants it.
bool make_temp_name(const char* target, char* temp) {
    size_t dir = directory_length(target);
    size_t base = strlen(target + dir);
    if (base > kTempBaseMax) base = kTempBaseMax;
    if (dir + 1 + base + 8 > kPathCap) {
        errno = ENAMETOOLONG;
        return false;
    }
    memcpy(temp, target, dir);
    temp[dir] = '.';
    memcpy(temp + dir + 1, target + dir, base);
    memcpy(temp + dir + 1 + base, ".XXXXXX", 8);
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

// Writes the bytes to a new temporary file beside the target; the file is
// complete and closed when this returns true. False with errno set, and no
// temporary file left.
bool write_temp(ReplacedFile f, const char* data, size_t len) {
    Replacement& r = g_files[f];
    if (!make_temp_name(r.target.path, r.temp)) return false;
    arm_signals();
    block_signals();
    int fd = mkstemp(r.temp);
    int err = errno;
    if (fd >= 0) g_temp_live[f] = 1;
    unblock_signals();
    if (fd < 0) {
        disarm_signals();
        errno = err;
        return false;
    }
    bool ok = write_fully(fd, data, len) && give_attributes(fd, r.target);
    err = errno;
    if (close(fd) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (!ok) {
        drop_temp(f);
        errno = err;
    }
    return ok;
}

// A device, a FIFO or anything else that is not a plain file is written as
// it is, in place.
bool write_direct(const Target& t, const char* data, size_t len) {
    int fd = open(t.path, O_WRONLY);
    if (fd < 0) return false;
    bool ok = write_fully(fd, data, len);
    int err = errno;
    if (close(fd) != 0 && ok) return false;
    errno = err;
    return ok;
}

void cannot_write(const char* name, int err) { print_file_fault(Msg::kCannotWrite, name, err); }

// Renames one temporary file over its target; false after the message.
bool commit_one(ReplacedFile f) {
    Replacement& r = g_files[f];
    if (!g_temp_live[f]) return true;  // written in place, or nothing prepared
    if (rename(r.temp, r.target.path) != 0) {
        int err = errno;
        drop_temp(f);
        cannot_write(r.name, err);
        return false;
    }
    g_temp_live[f] = 0;
    disarm_signals();
    return true;
}

// Two runs that write the same files put them in place one after the
// other, so that the files a reader finds come from one run: each holds an
// advisory lock on the directory of its first file while it renames. The
// lock goes with the process, so a killed run leaves nothing behind. When
// the directory cannot be locked (no read permission, a file system
// without locks) the files are renamed all the same. -1: no lock held.
int lock_directory() {
    for (int f = 0; f < kReplacedFiles; f++) {
        if (!g_temp_live[f]) continue;
        const char* path = g_files[f].target.path;
        char dir[kPathCap];
        size_t n = directory_length(path);
        if (n == 0) {
            memcpy(dir, ".", 2);
        } else {
            memcpy(dir, path, n);
            dir[n] = 0;
        }
        int fd = open(dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) return -1;
        int rc;
        while ((rc = flock(fd, LOCK_EX)) != 0 && errno == EINTR) {}
        if (rc == 0) return fd;
        close(fd);
        return -1;
    }
    return -1;
}

}  // namespace

PrepareResult replace_prepare(ReplacedFile f, const char* name, const char* data, size_t len) {
    Replacement& r = g_files[f];
    if (!copy_path(r.name, name) || !resolve_target(name, r.target)) {
        cannot_write(name, errno);
        return kWriteFailed;
    }
    if (is_source(r.target)) return kNameIsSource;
    bool plain = !r.target.exists || S_ISREG(r.target.st.st_mode);
    if (!(plain ? write_temp(f, data, len) : write_direct(r.target, data, len))) {
        cannot_write(name, errno);
        return kWriteFailed;
    }
    return kPrepared;
}

bool replace_commit_all() {
    int lock = lock_directory();
    block_signals();
    bool ok = true;
    for (int f = 0; f < kReplacedFiles; f++) {
        if (ok)
            ok = commit_one(static_cast<ReplacedFile>(f));
        else
            drop_temp(static_cast<ReplacedFile>(f));
    }
    unblock_signals();
    if (lock >= 0) close(lock);
    return ok;
}

void replace_discard(ReplacedFile f) { drop_temp(f); }

void replace_remove_stale(const char* name, StaleKind (*ours)(int fd), NoteOf<const char*, const char*> stays) {
    Target& t = g_stale;
    if (!resolve_target(name, t)) {
        // A loop of links, a name too long or a file in place of a folder:
        // no file can be at the end of that name. Any other error hides one.
        if (errno != ELOOP && errno != ENAMETOOLONG && errno != ENOTDIR) out_note(name, errno, stays);
        return;
    }
    if (!t.exists || !S_ISREG(t.st.st_mode) || is_source(t)) return;
    int fd = open(t.path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        out_note(name, errno, stays);
        return;
    }
    StaleKind kind = ours(fd);
    int err = errno;
    close(fd);
    if (kind == StaleKind::kUnreadable)
        out_note(name, err, stays);
    else if (kind == StaleKind::kOurs && unlink(t.path) != 0 && errno != ENOENT)
        out_note(name, errno, stays);
}

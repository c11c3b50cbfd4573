// The device directory, the last place of the include search: named by
// TARSEL_DEVICE_DIR, else found beside the running program (so that an
// installed tree still finds its device files after it was moved), else the
// one the build was configured to install into. It is worked out only when
// something asks for it: a search that gets that far, or --help.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "base/arena.h"
#include "base/file_table.h"
#include "base/output.h"
#include "source/source.h"

namespace {

struct DeviceState {
    DeviceChoice choice;
    char program[kMaxPathSize];  // the program's real path
    char beside[kMaxPathSize];   // the directory beside the program
};

DeviceState& g_device = work_buffer<DeviceState>();

// Why a directory cannot be the device directory: 0 when it is one.
int directory_fault(const char* dir) {
    struct stat st;
    if (stat(dir, &st) != 0) return errno;
    return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
}

// The folder of program (a real path, so that "../" is the folder above)
// joined with rel into out: each leading "../" of rel takes the last part
// off the folder. 0, or the reason it cannot be made.
int join_beside(const char* program, const char* rel, char* out) {
    const char* slash = strrchr(program, '/');
    if (!slash) return ENOENT;
    size_t n = static_cast<size_t>(slash - program);
    while (strncmp(rel, "../", 3) == 0) {
        while (n > 0 && program[n - 1] != '/') n--;
        while (n > 0 && program[n - 1] == '/') n--;
        rel += 3;
    }
    size_t m = strlen(rel);
    if (n + 1 + m + 1 > kMaxPathSize) return kReasonPathTooLong;
    memcpy(out, program, n);
    out[n] = '/';
    memcpy(out + n + 1, rel, m + 1);
    return 0;
}

// Adds a candidate; the first that is a directory is the choice.
void consider(DeviceChoice& c, const char* dir, DeviceSource from, int err) {
    c.tried[c.count++] = DeviceCandidate{dir, from, err};
    if (!err && !c.dir) {
        c.dir = dir;
        c.from = from;
    }
}

}  // namespace

void choose_device_directory(const char* env, const char* program, int program_err, const char* rel,
                             const char* configured, DeviceChoice& c, char* beside) {
    c = DeviceChoice{};
    if (env && *env) {
        // Named by the user: it decides alone, whether it exists or not.
        consider(c, env, DeviceSource::kEnvironment, 0);
        return;
    }
    if (rel) {
        int err = program_err ? program_err : join_beside(program, rel, beside);
        if (err) {
            consider(c, program, DeviceSource::kBesideProgram, err);
        } else {
            consider(c, beside, DeviceSource::kBesideProgram, directory_fault(beside));
            if (configured && strcmp(configured, beside) == 0) return;  // the same directory
        }
    }
    if (!c.dir && configured) consider(c, configured, DeviceSource::kBuild, directory_fault(configured));
}

const DeviceChoice& device_choice() {
    DeviceState& d = g_device;
    const char* env = getenv("TARSEL_DEVICE_DIR");
    // The program's real path, links resolved: the tree it was installed
    // in. Not read when the environment decides.
    const char* program = "/proc/self/exe";
    int err = 0;
    if (!env || !*env) {
        ssize_t n = readlink(program, d.program, sizeof d.program);
        err = n < 0 ? errno : static_cast<size_t>(n) == sizeof d.program ? kReasonPathTooLong : 0;
        if (!err) {
            d.program[n] = 0;
            program = d.program;
        }
    }
#ifdef TARSEL_DEVICE_DIR
    choose_device_directory(env, program, err, TARSEL_DEVICE_DIR_FROM_PROGRAM, TARSEL_DEVICE_DIR, d.choice, d.beside);
#else
    choose_device_directory(env, program, err, nullptr, nullptr, d.choice, d.beside);
#endif
    return d.choice;
}

const char* device_directory() { return device_choice().dir; }

const char* device_source_text(DeviceSource from) {
    static constexpr const char* kText[] = {"set by TARSEL_DEVICE_DIR", "beside the program", "named by the build"};
    return kText[static_cast<int>(from)];
}

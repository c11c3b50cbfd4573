/*
 * Keeps the run's source-file names packed in the arena's file-name region, with their offsets in
 * g_names, and beside each entry a device/inode identity and an optional path it was opened by.
 * file_table_add gives out entry numbers from 0 upward, and every setter and lookup ignores
 * numbers outside the entries added. file_table_reset forgets the entries without clearing their
 * bytes.
 */
#include "base/file_table.h"

#include <cstring>

#include "base/arena.h"

namespace {
// Offsets of the names inside the file-name region.
uint32_t g_names[kMaxIncludeFiles + 1];
int g_count;
uint32_t g_used;

struct FileIdentity {
    dev_t dev;
    ino_t ino;
    bool known;
};
FileIdentity g_identity[kMaxIncludeFiles + 1];
// The paths of the entries found by the include search; empty for the others.
char (&g_paths)[kMaxIncludeFiles + 1][kMaxPathSize] = work_buffer<char[kMaxIncludeFiles + 1][kMaxPathSize]>();
}  // namespace

void file_table_reset() {
    g_count = 0;
    g_used = 0;
}

int file_table_add(const char* name) {
    size_t n = strlen(name) + 1;
    // g_count above 31 refuses a 33rd entry; n counts the zero, so a name fits when n is at most
    // the bytes left.
    if (g_count > kMaxIncludeFiles || n > kFileNamesSize - g_used) return -1;
    memcpy(g_arena + kFileNamesAt + g_used, name, n);
    g_names[g_count] = kFileNamesAt + g_used;
    // The identity and path are cleared here because a reset leaves the values of earlier entries
    // in place.
    g_identity[g_count].known = false;
    g_paths[g_count][0] = 0;
    g_used += static_cast<uint32_t>(n);
    return g_count++;
}

const char* source_file_name(int file) {
    if (file < 0 || file >= g_count) return "";
    return reinterpret_cast<const char*>(g_arena + g_names[file]);
}

int source_file_count() { return g_count; }

void file_table_set_path(int file, const char* path) {
    size_t n = strlen(path) + 1;
    // A path equal to the name, or one too long, is not stored, so source_file_path falls back to
    // the name.
    if (file >= 0 && file < g_count && n <= kMaxPathSize && strcmp(path, source_file_name(file)) != 0)
        memcpy(g_paths[file], path, n);
}

const char* source_file_path(int file) {
    if (file >= 0 && file < g_count && g_paths[file][0]) return g_paths[file];
    return source_file_name(file);
}

void file_table_set_identity(int file, dev_t dev, ino_t ino) {
    if (file >= 0 && file < g_count) g_identity[file] = FileIdentity{dev, ino, true};
}

bool file_table_holds(dev_t dev, ino_t ino) {
    // Only entries whose identity was set can match.
    for (int k = 0; k < g_count; k++)
        if (g_identity[k].known && g_identity[k].dev == dev && g_identity[k].ino == ino) return true;
    return false;
}

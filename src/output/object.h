// The object file (Intel HEX), the checksum line and the listings.
#pragma once

#include <cstddef>
#include <cstdint>

// Writes the object records to the named file (to_file) or to standard output:
// object_prepare and replace_commit_all (output/replace.h) in one. Returns false when the file cannot
// be written (after printing why).
struct Run;
bool write_object(const Run& run, bool to_file, const char* name);

// The object file of a full run, in steps, so that a run that fails at its
// very end leaves no new file behind. object_prepare builds the records and
// writes them to a temporary file beside the object file (a symbolic link is
// followed to the file it names; a device, FIFO or other file that is not a
// plain file is written at once, in place). It refuses a name that is one of
// the run's source files. replace_commit_all renames the temporary file over
// the old one; object_discard removes it. False returns come after a message.
bool object_prepare(const Run& run, const char* name);
void object_discard();

// What tells the object file object_prepare built: its POSIX cksum CRC, its
// length and its base name, as `cksum NAME` prints them from its folder.
// The debug file records them.
struct ObjectIdentity {
    uint32_t crc;
    size_t length;
    const char* name;  // into the name given to object_prepare
};
const ObjectIdentity& object_identity();
// The CRC that the POSIX cksum utility prints for these bytes.
uint32_t posix_cksum(const char* data, size_t len);

// Removes the object file that an earlier run left under this name (the
// target of a symbolic link): only a plain file that begins like Intel HEX
// and is none of the run's source files.
void object_remove_stale(const char* name);

void print_checksum(const Run& run);

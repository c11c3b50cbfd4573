// The files a full run writes beside its source: the object file and the
// debug file. Each is replaced whole: its bytes go to a new file beside it
// under a temporary name, which is renamed over the old one once the run has
// succeeded. A reader, a second compile of the same name, a kill, a full disk
// or a failed write therefore leaves either the complete old file or the
// complete new one.
#pragma once
#include <cstddef>

// The files, one temporary file each.
enum ReplacedFile { kObjectOutput, kDebugOutput, kReplacedFiles };

enum PrepareResult {
    kPrepared,      // the temporary file is complete (or the bytes went in place)
    kNameIsSource,  // the name is one of the run's source files: nothing written
    kWriteFailed,   // the cannot-write message has been printed
};

// Writes `len` bytes to a temporary file beside `name` (a symbolic link is
// followed to the file it names; a device, FIFO or other file that is not a
// plain file is written at once, in place).
PrepareResult replace_prepare(ReplacedFile f, const char* name, const char* data, size_t len);
// Renames the temporary file over the old one; false after the message.
bool replace_commit(ReplacedFile f);
// Removes the temporary file, if one exists.
void replace_discard(ReplacedFile f);

// Removes the file that an earlier run left under this name (the target of a
// symbolic link): only a plain file that is none of the run's source files
// and whose first bytes `ours` accepts (it reads them from the open file).
// `what` names the file in the note of a failed removal.
void replace_remove_stale(const char* name, bool (*ours)(int fd), const char* what);

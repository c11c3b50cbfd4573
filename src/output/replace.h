// The files a full run writes beside its source: the object file and the
// debug file. Each is replaced whole: its bytes go to a new file beside it
// under a temporary name, which is renamed over the old one once the run has
// succeeded. A reader, a second compile of the same name, a kill, a full disk
// or a failed write therefore leaves either the complete old file or the
// complete new one. The debug file is written after the object file and
// names it (output/cod.h), so that a pair from two runs can be told.
#pragma once
#include <cstddef>

#include "base/messages.h"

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
// Renames every temporary file over its old file, as one step: the handled
// signals wait until the last rename is done (so they leave all old files or
// all new ones), and a second run writing the same files waits for this
// one's renames. After a failed rename the files not yet renamed are
// dropped; false after the message. Only SIGKILL (or a power loss) between
// two renames can leave a new file beside an old one.
bool replace_commit_all();
// Removes the temporary file, if one exists.
void replace_discard(ReplacedFile f);

// What the first bytes of an earlier run's file say.
enum class StaleKind { kOurs, kNotOurs, kUnreadable /* errno set */ };

// Removes the file that an earlier run left under this name (the target of a
// symbolic link): only a plain file that is none of the run's source files
// and whose first bytes `ours` accepts (it reads them from the open file).
// A file that cannot be examined or removed stays, with a note on standard
// error, the note `stays` of the name and the reason.
void replace_remove_stale(const char* name, StaleKind (*ours)(int fd), NoteOf<const char*, const char*> stays);

// The object file (Intel HEX), the checksum line and the listings.
#pragma once

// Writes the object records to the named file (to_file) or to standard output:
// object_prepare and object_commit in one. Returns false when the file cannot
// be written (after printing why).
bool write_object(bool to_file, const char* name);

// The object file of a full run, in steps, so that a run that fails at its
// very end leaves no new file behind. object_prepare builds the records and
// writes them to a temporary file beside the object file (a symbolic link is
// followed to the file it names; a device, FIFO or other file that is not a
// plain file is written at once, in place). It refuses a name that is one of
// the run's source files. object_commit renames the temporary file over the
// old one; object_discard removes it. Both false returns come after a message.
bool object_prepare(const char* name);
bool object_commit();
void object_discard();

// Removes the object file that an earlier run left under this name (the
// target of a symbolic link): only a plain file that begins like Intel HEX
// and is none of the run's source files.
void object_remove_stale(const char* name);

void print_checksum();

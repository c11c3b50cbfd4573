// The object file (Intel HEX), the checksum line and the listings.
#pragma once

// Writes the object records to the named file (to_file) or to standard output.
// Returns false when the file cannot be written (after printing why).
bool write_object(bool to_file, const char* name);
void print_checksum();
// The listing of the code of pass 9, 10 or 11 beside the source lines.
void print_listing(int pass);

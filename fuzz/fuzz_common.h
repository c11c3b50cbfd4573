// Shared pieces of the fuzz targets: a private working folder, writing the
// input files into it and one in-process run of the compiler.
#pragma once
#include <cstddef>
#include <cstdint>

// Creates the working folder and makes it the current directory (once).
void fuzz_enter_workdir();

// Writes data to the file name in the working folder (replacing it).
void fuzz_write_file(const char* name, const uint8_t* data, size_t size);

// Removes the object file and the debug file a previous run may have left.
void fuzz_clear_object();

// The option word for a selector byte: none, pass1_out .. pass11_out,
// org_list, opt_list, asm_list, obj_list, non, in turn.
const char* fuzz_option_word(uint8_t selector);

// Runs `tarsel main.src [option]` in the working folder; returns the status.
int fuzz_run(const char* option);

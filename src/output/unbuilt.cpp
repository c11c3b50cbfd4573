/*
 * Output stubs: writing an object always reports success, and printing a checksum does nothing.
 */
#include "output/object.h"

bool write_object(bool, const char*) { return true; }
void print_checksum() {}

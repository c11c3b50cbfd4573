// The check of banks and pages: after pass 11 it follows the placed program
// from the reset vector (and the interrupt vector), tracks which bank
// STATUS.RP0/RP1 select and what PCLATH holds, and reports the register
// reached in another bank, the goto or call that lands in another page, and
// the computed jump whose table PCLATH or a 256-word boundary breaks.
#pragma once

// What becomes of the findings (TARSEL_CHECK): none are looked for, they
// are printed on standard error, or they are printed and fail the run.
enum class CheckMode : unsigned char { kOff, kWarn, kFail };

// The mode TARSEL_CHECK names ("off", "warn", "error"; unset or empty is kWarn);
// another value gives kWarn and sets unknown.
CheckMode check_mode_of(const char* value, bool& unknown);

// Runs the check over the placed program and prints each finding on
// standard error as "file line :message", at the source line of the
// instruction or statement. Returns the number of findings printed.
struct Run;
int check_banks_and_pages(const Run& run);

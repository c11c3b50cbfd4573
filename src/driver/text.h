// Small text helpers shared by every pass.
#pragma once

// Compares two words without regard to the case of the letters a to z; every
// other byte, Shift-JIS bytes included, must be equal.
bool same_word(const char* a, const char* b);

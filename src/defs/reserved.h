// Reserved words: the PIC mnemonics, the directive words and the byte selectors.
#pragma once

// 1..36 a mnemonic (3 is not used), 101..115 a directive word (without "#"),
// 150 "low"/"lo", 151 "high"/"hi", 255 a word of two or more characters
// ending with ":", 0 anything else. Letter case is ignored.
int reserved_word_code(const char* word);

inline bool is_mnemonic_code(int code) { return code >= 1 && code <= 99; }
inline bool is_directive_code(int code) { return code >= 101 && code <= 149; }

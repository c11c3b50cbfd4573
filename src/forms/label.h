// Block labels: the labels that passes 6 and 7 place around the blocks of
// if, while and do, and that the jumps of pass 9's conditions name.
//
//     "_nnn_xx"   "_", the block number in three digits, "_" and a suffix:
//       iF  the body of an if            iN  where an if goes when false
//       eL  the else part                bR  the end of the block
//       cO  the top of a loop            wI  the body of a while
//       wN  where a while goes when false
//       dN  where a do loop goes back when its condition holds
// The assembler takes every name of seven characters with "_" first and
// fifth for one (a system label).
//
// A jump to a block label that is not ahead of it lands on another label of
// the same block: the split of a condition with || places the iN label
// between its two halves, and the right half's jump then means the end of
// the if (its else part, or else its end). The assembler resolves the jumps
// and the optimiser follows them by this rule.
#pragma once

#include <cstddef>

constexpr int kBlockLabelLength = 7;
constexpr int kSuffixAt = 5;

constexpr char kSuffixIfBody[] = "iF";
constexpr char kSuffixIfFalse[] = "iN";
constexpr char kSuffixElse[] = "eL";
constexpr char kSuffixEnd[] = "bR";
constexpr char kSuffixLoop[] = "cO";
constexpr char kSuffixWhileBody[] = "wI";
constexpr char kSuffixWhileFalse[] = "wN";
constexpr char kSuffixDoAgain[] = "dN";

// The label of the block and suffix; no terminating zero, returns the end.
char* put_block_label(char* p, int block, const char* suffix);
// Whether the n bytes at name are a block label's form.
bool is_block_label(const char* name, size_t n);
// The suffixes, in the order they are tried, of the labels a jump to a
// block label with this suffix falls back to; empty for the others.
const char* const* fallback_suffixes(const char* suffix);

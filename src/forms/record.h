// The records that passes 1 to 8 hand on, behind their header
// (forms/header.h).
//
// Passes 1 to 3 write a source record: the header and the TextLine. Passes
// 4 to 8 write a statement record: the header, the KindLine and ClassLine
// (forms/letters.h) and the TextLine.
//
// TextLine: the token count right-aligned in two places ("%2d"), each token
// behind a tab, the line feed:
//     " 3\tx\t=\t#0001\n"
// The tokens begin at kTokensAt. A line of no tokens is kNoTokens, or
// kConsumedDirective where pass 2 has carried out a directive. Passes 5 to 8
// keep a count up to 99.
//
// The KindLine of an if, while or do record carries its block number from
// pass 6 on: "%3d", a tab and the letters ("  7\tI(0eY){\n"). Pass 9 has
// made every tab a blank before it reads the number.
#pragma once

enum SourceRecordLine { kSourceHeader = 0, kSourceText = 1, kSourceRecordLines = 2 };
enum RecordLine { kHeader = 0, kKindLine = 1, kClassLine = 2, kTextLine = 3, kRecordLines = 4 };

constexpr int kTokensAt = 3;
constexpr int kMaxTextCount = 99;
constexpr char kNoTokens[] = "0\n";
constexpr char kConsumedDirective[] = " 0\n";

// "%2d" of the count; no terminating zero, returns the end.
char* put_token_count(char* p, int count);
// The count at the front of a TextLine, as atoi reads it.
int text_count(const char* text);

// Whether a TextLine is a table of retlw words: the mnemonic retlw (any
// case) with more than one operand. Pass 4 gives its operands no letters
// (they may be many, and alike); pass 9 writes one retlw line for each.
bool is_retlw_table(const char* text);

// Builds a TextLine from a token count and the tokens already joined by
// tabs (without line feed). Returns false when it would not fit in a line.
bool make_text_line(char* out, int count, const char* tokens);

// "%3d" of the block number and a tab; no terminating zero, returns the end.
char* put_block_number(char* p, int block);
// The block number in front of a KindLine, as atoi reads it, into block; the
// letters behind it and its blank or tab, or nullptr when the line has no
// such number.
const char* read_block_number(const char* kind, int& block);

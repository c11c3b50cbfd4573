// Pass 11: label addresses, then the encoding of every instruction; the
// inside shared by its two readings and the encoder (and open to the unit
// tests): the line slots, the words of a line, the address pointer.
#pragma once
#include "base/messages.h"
#include "base/pass.h"

// A line of a group, a word of a line and a ResultLine each live in a slot
// of this size (the text and its zero).
constexpr int kResultSlotSize = 80;

// The words of an instruction line (forms/instruction.h): mnemonic or
// directive, first operand, second operand, and the length of each. Absent
// words are empty.
struct LineWords {
    int count;
    char word[3][kResultSlotSize];
    size_t length[3];
};

void split_words(const char* line, LineWords& out);

// The line (its text, blanks and line feed) fits a slot.
bool fits_slot(const char* line);

struct Run;
extern Run* g_assembling;         // the run pass 11 was handed: its settings, the images it fills
extern SourcePos g_encoding_pos;  // the group being encoded, which encode_instruction gives its words
extern int g_address_pointer;     // word address of the next instruction
extern int g_last_address;        // the last address of the first reading

// First reading of one group: label addresses; a duplicate label is
// reported. Returns false after reporting a fatal error.
bool define_labels(const char* const* lines, int count);

// Second reading of one group: fills one ResultLine per line, the images and
// the address pointer.
void assemble_group(const char* const* lines, int count);
const char* result_line(int i);

// Encodes the instruction whose ResultLine is slot i (the text after its
// first five characters), stores the word at the address pointer; on an
// operand error the ResultLine becomes the message. For a jump, jump_word is
// the mnemonic as written and target the resolved address. `words`, when
// given, are the words of the ResultLine's text, already split; `row`, when
// given, the instruction table's row of its mnemonic.
struct OpcodeRow;
void encode_instruction(int i, const char* line_as_read, const char* jump_word, int target, const LineWords* words,
                        const OpcodeRow* row = nullptr);

// Writes a ResultLine that is no message from a format (plain ASCII). A
// line that would not fit its slot is replaced by the too-long message.
void put_result(int i, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
// Puts a message in place of the ResultLine; pass 11 reports it when the
// group is done. The general form takes the operand or the number the
// message names, whichever its text takes.
void put_fault(int i, Msg m, const char* text, int number);
void put_fault(int i, PlainMessage m);
void put_fault(int i, TextMessage m, const char* text);
void put_fault(int i, NumberMessage m, int number);

// ---- What the driver and the listings use ----

void pass11_prepare(Run& run);                    // images cleared, label table emptied
int pass11_label_record(PassRecord& rec);         // first reading: label addresses
void pass11_encode_prepare();                     // between the two readings
int pass11_record(PassRecord& rec, bool& again);  // second reading: encoding

void dump_labels();
int label_count();
int label_bytes();
// The address pointer that pass 11 leaves: the size of the program.
int assembler_address_pointer();

// Pass 9: code generation.
//
// Each four-line statement record of pass 8 (header, KindLine, ClassLine,
// TextLine) becomes a group of PIC instruction lines: "K\t" and the header,
// then K lines, or "0\t" and the header followed by the statement's tokens
// when it is passed on unchanged.
#pragma once
#include <cstring>

#include "base/pass.h"
#include "base/run.h"

void pass9_prepare(Run& run);
int pass9_record(PassRecord& rec, bool& again);
// Writes the output group of a translated record (the header and the lines);
// returns the lines written. A result above 63 is the fatal stop instead.
int pass9_write_group(const PassRecord& rec, int result);

// --- The statement being translated (the lines of the current record) ---

struct Statement {
    const char* header;      // "%d %d\n"
    const char* kind_line;   // one kind letter per token (BlockNumber prefix on conditions)
    const char* class_line;  // one class letter per kind letter
    const char* text_line;   // "%2d", a tab, the tab-separated tokens
};
extern Statement g_statement;

// Translator results besides a line count.
constexpr int kDropRecord = -1;  // nothing is written
constexpr int kPassOn = 0;       // the record is passed on unchanged
constexpr int kMaxStatementLines = 63;

// Decides what the current statement is and hands it to its generator.
// Returns kDropRecord, kPassOn or the number of lines in the LineBuffer.
int translate_statement();

// The text copied into buf (cut to fit) and trimmed there: within the first
// kTrimmedPart characters every tab becomes a blank and the first line feed
// ends the text. Returns buf. The statement's lines are the driver's, which
// no pass writes into.
constexpr size_t kTrimmedPart = 256;
const char* trimmed_copy(const char* text, char (&buf)[kLineBufferSize]);

// --- WordSlots and LineBuffer ---

constexpr int kWordSlots = 8;
constexpr int kCodeSlotSize = 80;  // 79 characters and the zero
constexpr int kLineSlots = 64;

extern char g_word[kWordSlots][kCodeSlotSize];         // W0 .. W7
extern char g_line_buffer[kLineSlots][kCodeSlotSize];  // generated lines, in order
extern int g_line_length[kLineSlots];                  // the length of each, line feed included
extern int g_line_count;                               // lines emitted for this statement
extern bool g_line_too_long;                           // a line did not fit its slot

// An instruction line being written straight into the next slot of the
// LineBuffer (into a spare slot once the buffer is full: such lines are only
// counted, which tells the driver that the statement is too large). Text that
// would not leave room for the line feed and the zero is not written; the
// line is then refused and the translator refuses the statement.
struct LineText {
    char* start;
    char* at;     // where the next text goes
    char* limit;  // the text may reach up to here, not beyond
    bool too_long;
};

LineText begin_line();
// Inline: most pieces are a blank or a few characters of known length.
inline void add_text(LineText& line, const char* text, size_t length) {
    if (line.too_long || length > static_cast<size_t>(line.limit - line.at)) {
        line.too_long = true;
        return;
    }
    memcpy(line.at, text, length);
    line.at += length;
}
inline void add_string(LineText& line, const char* text) { add_text(line, text, strlen(text)); }
// prefix and "%04X" of value: "%0020", "#00FF", "%0100".
void add_hex_operand(LineText& line, char prefix, unsigned value);
// Ends the line with its line feed and returns the line count so far.
int end_line(LineText& line);

// One instruction line of up to three words separated by blanks (nullptr
// words are left out); returns the line count so far.
int emit_words(const char* first, const char* second = nullptr, const char* third = nullptr);

// The unrecognised-statement step: one of its two messages, ErrorState 1,
// result 0.
int unrecognised_statement();

// --- Operand numbers ---

// The hex number after the "#" of a literal, and the low-byte register (the
// last two digits) of a 16-bit operand.
unsigned literal_value(int slot);
unsigned int_register(int slot);
char mirror_comparison(char letter);

// --- Flag tracking and status bits ---

// The run pass 9 was handed (pass9_prepare; codegen_reset for the unit
// tests): the status bits the templates name, the settings.
extern Run* g_generating;

struct FlagState {
    bool z_valid;
    bool c_valid;
};
extern FlagState g_flag_state;

// A bit definition setup_status_bits did not find: the message and the
// name it names.
struct StatusBitFault {
    TextMessage message;
    const char* name;
};
// Looks up STATUS.ZERO, STATUS.CARY, STATUS.RP0 and STATUS.RP1 (which may be
// missing) into the run's status bits. On failure returns false with the
// fault, which pass 9 reports with the first record it writes.
bool setup_status_bits(StatusBits& bits, StatusBitFault& fault);
// 0 no flag, 1 Z, 2 C, 3 Z and C: what a mnemonic leaves valid.
int flag_effect(const char* mnemonic);
// The FlagState pattern of a flag_effect class ("___", "Z__", "_C_", "ZC_").
const char* flag_pattern(int effect_class);
void reset_flags();
// Merges a pattern: 'Z' first sets Z valid, 'C' second sets C valid.
void note_flags(const char* pattern);
void check_z_flag();
void check_c_flag();

// --- Generators called by the dispatch ---

struct PseudoRow;

int generate_register_test();               // a register or W on its own
int generate_return_form();                 // return ( #k ) and return ( )
int generate_pseudo(const PseudoRow& row);  // banksel and pagesel (assemble/pseudo.h)
int generate_swap();                        // x = swap ( y )
int generate_data_table();                  // #dat address data...
int generate_retlw_table();                 // retlw k1 k2 ...
int generate_condition(int tokens);         // 6-, 7- and 8-token conditions
int generate_assignment(int tokens);        // 2 to 5 tokens

// Test hook: the pass-9 state at the start of a pass (flags, pending set-up).
void codegen_reset(Run& run);

/*
 * Reads the option word that follows the file name and answers the help and version requests. One
 * table of option words serves two readers. parse_option matches the typed word against each row,
 * ignoring case, and returns that row's option, pass and encoded-word flag. The help text prints
 * every row beside its help line. Help also shows which device directory #INCLUDE will use.
 */
#include "driver/command_line.h"

#include <cstring>
#include <string>

#include "base/output.h"
#include "base/text.h"
#include "source/source.h"
#include "version.h"

namespace {

// The option words: what each asks for, the pass after which its dump or
// listing is printed, and its line of the help text. obj_list has pass 11
// write the encoded word on each line.
struct OptionWord {
    const char* word;
    Option option;
    // The pass whose output is followed by the dump or listing; 0 for non, which follows no pass.
    int pass;
    bool encoded_words;
    const char* help;
};

// Row order is both the matching order and the order of the help lines, so a new row is parsed and
// listed with no other change.
constexpr OptionWord kOptionWords[] = {
    {"pass1_out", kDump, 1, false, "the source lines as read and normalised"},
    {"pass2_out", kDump, 2, false, "the lines after the directives, then the symbol table"},
    {"pass3_out", kDump, 3, false, "names and numbers replaced by their values, then the symbol table"},
    {"pass4_out", kDump, 4, false, "the statements as token letters and kinds, then the symbol table"},
    {"pass5_out", kDump, 5, false, "the same with the braces one per line, then the symbol table"},
    {"pass6_out", kDump, 6, false, "blocks numbered, labels and jumps added, then the symbol table"},
    {"pass7_out", kDump, 7, false, "&& and || conditions split in two, then the symbol table"},
    {"pass8_out", kDump, 8, false, "parentheses of conditions moved out, then the symbol table"},
    {"pass9_out", kDump, 9, false, "the generated instructions, then the symbol table"},
    {"pass10_out", kDump, 10, false, "the instructions after the optimiser, then the symbol table"},
    {"pass11_out", kDump, 11, false, "addresses and data, then the symbol and label tables"},
    {"org_list", kListing, 9, false, "the generated instructions beside the source lines"},
    {"opt_list", kListing, 10, false, "the same after the peephole optimiser"},
    {"asm_list", kListing, 11, false, "the assembled lines with their addresses, then the tables"},
    {"obj_list", kListing, 11, true, "as asm_list, with each encoded instruction word"},
    {"non", kNoObject, 0, false, "the object records on standard output instead of the file"},
};

// An option word is compared by its first 255 characters.
constexpr size_t kMaxOptionLength = 255;

// A word that is no option word changes nothing: the run is a full run, and
// standard error says so and lists the words.
void note_unknown_option(const char* word) {
    std::string words;
    // Each word gets a blank in front of it, giving " pass1_out pass2_out ... non" for the note.
    for (const OptionWord& w : kOptionWords) words += std::string(" ") + w.word;
    // The full word is shown, not the 255-byte cut that parse_option compared.
    out_note(Note::kUnknownOptionWord, shown(word).c_str(), words.c_str());
}

// Unlike option words, these compare with exact case, so "-H" or "--HELP" is not taken.
bool is_word(const char* arg, const char* long_word, const char* short_word) {
    return strcmp(arg, long_word) == 0 || strcmp(arg, short_word) == 0;
}

void print_version() {
    out_text("tarsel " TARSEL_VERSION);
    // The git part is printed only when TARSEL_COMMIT has a first character.
    if (*TARSEL_COMMIT) out_text(" (git " TARSEL_COMMIT ")");
    out_text("\n");
}

// The device directory #INCLUDE will look in, or every directory considered
// for it and why none was taken.
void print_device_directory() {
    const DeviceChoice& c = device_choice();
    // A found directory is printed with where it came from, and nothing else is.
    if (c.dir) {
        out_printf("Device directory: %s (%s)\n", shown(c.dir).c_str(), device_source_text(c.from));
        return;
    }
    out_text("Device directory: none found; tried\n");
    // Each of the c.count candidates is printed with the reason it was not taken.
    for (int i = 0; i < c.count; i++) {
        const DeviceCandidate& d = c.tried[i];
        out_printf("  %s (%s): %s\n", shown(d.path).c_str(), device_source_text(d.from), reason_text(d.err));
    }
}

void print_help() {
    out_text(
        "Usage: tarsel filename [option]\n"
        "       tarsel --help | -h | --version | -V\n"
        "\n"
        "Compiles a PIC mid-range source file and its #INCLUDE files into an\n"
        "Intel HEX object file beside it (prog.src gives prog.obj), and a debug\n"
        "file for gpsim beside that (prog.cod). Exit status 0 on success, 1 on\n"
        "any error. With an option word (any case) it prints instead, and writes\n"
        "no file:\n");
    // %-11s pads each word to 11 columns; the longest words (pass10_out, pass11_out) are 10
    // characters, so the help lines stay aligned.
    for (const OptionWord& w : kOptionWords) out_printf("  %-11s %s\n", w.word, w.help);
    out_text(
        "\n"
        "Environment:\n"
        "  TARSEL_ENCODING  utf-8 or cp932: the encoding of messages\n"
        "  TARSEL_INCLUDE   directories searched for #INCLUDE files, ':'-separated\n"
        "  TARSEL_DEVICE_DIR  the device directory, in place of the one below\n"
        "  SOURCE_DATE_EPOCH  the date stored in the debug file\n"
        "  TARSEL_CHECK     off, warn (the default) or error: the check of banks and\n"
        "                   pages; its findings go to standard error, and with error\n"
        "                   they fail the run (a comment \"nocheck\" silences a line)\n"
        "\n");
    // The help text reports the device directory as this run finds it.
    print_device_directory();
    out_text("In the source tree the device files are in devices/.\n");
}

}  // namespace

OptionChoice parse_option(const char* word) {
    // typed holds at most kMaxOptionLength bytes of word.
    std::string typed(word, strnlen(word, kMaxOptionLength));
    // The first row whose word matches, ignoring case, wins; "OBJ_LIST" gives {kListing, 11,
    // true}.
    for (const OptionWord& row : kOptionWords)
        if (same_word(typed.c_str(), row.word)) return {row.option, row.pass, row.encoded_words};
    // A missing option comes in as an empty string and is a full run with no note.
    if (*word) note_unknown_option(word);
    return {kFullRun, 0, false};
}

bool answer_information_word(const char* arg) {
    if (is_word(arg, "--help", "-h"))
        print_help();
    else if (is_word(arg, "--version", "-V"))
        print_version();
    else
        return false;
    return true;
}

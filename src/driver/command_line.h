// The command line: `tarsel filename [option]`, the option words, and the
// help and version texts printed instead of compiling.
#pragma once

// What the option word asks for. Option words are compared without regard
// to case.
enum Option { kFullRun, kDump, kListing, kNoObject };

// The option word read: what it asks for, the pass after which its dump or
// listing is printed, and whether pass 11 writes the encoded word on each
// line (obj_list).
struct OptionChoice {
    Option option;
    int pass;
    bool encoded_words;
};

// Reads the option word. An empty word is no word; a word that is no option
// word is a full run, with a note on standard error that lists the words.
OptionChoice parse_option(const char* word);

// "--help" or "-h", "--version" or "-V", alone on the command line: prints
// the help text or the version and returns true. Any other argument is a
// file to compile (a file of such a name is compiled as ./-h).
bool answer_information_word(const char* arg);

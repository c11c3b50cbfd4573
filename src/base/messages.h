// The message catalogue: every message of the compiler has a name, a level
// and a text (messages.def). Code names a message, the catalogue holds its
// text; a message that takes an argument is given it where it is reported.
#pragma once
#include <cstddef>
#include <cstdint>
#include <type_traits>

// How a message ends up: a warning is printed with #WAR_LEVEL 1 only, an
// error is printed and counted, a fatal error is printed and ends the run,
// a stop message is printed at once by the code that ends the run.
enum Level : uint8_t { kNoError, kWarning, kError, kFatal, kStop };

#define NOTE(name, text)
enum class Msg : uint16_t {
#define MESSAGE(name, level, text) name,
#include "base/messages.def"
#undef MESSAGE
};

struct MessageRow {
    Level level;
    const char* text;  // UTF-8, a printf format of at most one argument
};

inline constexpr MessageRow kMessages[] = {
#define MESSAGE(name, level, text) {level, text},
#include "base/messages.def"
#undef MESSAGE
};

#undef NOTE

inline constexpr const MessageRow& message_row(Msg m) { return kMessages[static_cast<size_t>(m)]; }

// What the text of a message takes: nothing, a %s, a %d or %c, or two or
// three %s (kTexts: a finding that names a thing and what was expected and
// found). kMalformed for any other use of '%'.
enum class MessageArgument : uint8_t { kNothing, kText, kNumber, kTexts, kMalformed };

constexpr int kMaxMessageTexts = 3;

constexpr MessageArgument argument_of(const char* text) {
    int texts = 0, numbers = 0;
    for (const char* p = text; *p; p++) {
        if (*p != '%') continue;
        char c = *++p;
        if (c == 's')
            texts++;
        else if (c == 'd' || c == 'c')
            numbers++;
        else
            return MessageArgument::kMalformed;
    }
    if (numbers + texts == 0) return MessageArgument::kNothing;
    if (numbers == 1 && texts == 0) return MessageArgument::kNumber;
    if (numbers > 0 || texts > kMaxMessageTexts) return MessageArgument::kMalformed;
    return texts == 1 ? MessageArgument::kText : MessageArgument::kTexts;
}

constexpr bool catalogue_well_formed() {
    for (const MessageRow& row : kMessages)
        if (argument_of(row.text) == MessageArgument::kMalformed) return false;
    return true;
}
static_assert(catalogue_well_formed(), "a message text takes one %d or %c, or one to three %s");

// A message name, checked when the program is compiled to take the argument
// it is given with: report(Msg::kUndefinedWord, word) compiles, a word given
// to a message without an argument does not. The default is Msg::kNone, the
// absence of a message.
template <MessageArgument A>
struct MessageOf {
    Msg id = Msg::kNone;
    constexpr MessageOf() = default;
    consteval MessageOf(Msg m) : id(m) {
        if (argument_of(message_row(m).text) != A) throw "the message takes another argument";
    }
};
using PlainMessage = MessageOf<MessageArgument::kNothing>;
using TextMessage = MessageOf<MessageArgument::kText>;
using NumberMessage = MessageOf<MessageArgument::kNumber>;
using TextsMessage = MessageOf<MessageArgument::kTexts>;

// Formats the message with the argument its text takes (text or number; the
// other is not used) into out, in the run's output encoding (base/output.h),
// at most cap bytes with the zero. Returns the length the whole message has,
// as snprintf does.
int format_message(char* out, size_t cap, Msg m, const char* text, int number);
// The same for a message of two or three texts (a third one is ignored by a
// message of two).
int format_message(char* out, size_t cap, TextsMessage m, const char* a, const char* b, const char* c);

// The notes on standard error: English lines "tarsel: ..." (the NOTE rows of
// messages.def), each a printf format of %s and %d values.
#define MESSAGE(name, level, text)
enum class Note : uint8_t {
#define NOTE(name, text) name,
#include "base/messages.def"
#undef NOTE
};

inline constexpr const char* kNotes[] = {
#define NOTE(name, text) text,
#include "base/messages.def"
#undef NOTE
};
#undef MESSAGE

inline constexpr const char* note_format(Note n) { return kNotes[static_cast<size_t>(n)]; }

// The values a note's text takes, in order: 's' for %s, 'd' for %d, into
// kinds (at most kMaxNoteValues, a zero behind them). False for any other
// use of '%' or more values.
constexpr int kMaxNoteValues = 4;
constexpr bool note_values(const char* text, char (&kinds)[kMaxNoteValues + 1]) {
    int n = 0;
    for (const char* p = text; *p; p++) {
        if (*p != '%') continue;
        char c = *++p;
        if ((c != 's' && c != 'd') || n == kMaxNoteValues) return false;
        kinds[n++] = c;
    }
    kinds[n] = 0;
    return true;
}

// A note begins with "tarsel: ", ends with its line feed and takes %s and %d
// values only.
constexpr bool note_well_formed(const char* text) {
    char kinds[kMaxNoteValues + 1] = {};
    size_t n = 0;
    while (text[n]) n++;
    const char* prefix = "tarsel: ";
    for (size_t k = 0; prefix[k]; k++)
        if (k >= n || text[k] != prefix[k]) return false;
    return text[n - 1] == '\n' && note_values(text, kinds);
}

constexpr bool notes_well_formed() {
    for (const char* text : kNotes)
        if (!note_well_formed(text)) return false;
    return true;
}
static_assert(notes_well_formed(), "a note is \"tarsel: ...\\n\" with %s and %d values");

// The kind of a value given to a note: 's' for a text, 'd' for an int.
template <class T>
constexpr char note_value_kind() {
    if constexpr (std::is_same_v<T, const char*> || std::is_same_v<T, char*>)
        return 's';
    else if constexpr (std::is_same_v<T, int>)
        return 'd';
    else
        return '?';
}

// A note name, checked when the program is compiled to take the values it
// is given with, in their order: out_note(Note::kFileReason, name, reason)
// compiles with two texts, not with a number or a third value.
template <class... V>
struct NoteOf {
    Note id;
    consteval NoteOf(Note n) : id(n) {
        char kinds[kMaxNoteValues + 1] = {};
        note_values(note_format(n), kinds);
        const char given[] = {note_value_kind<V>()..., 0};
        for (size_t k = 0; k < sizeof given; k++)
            if (given[k] != kinds[k]) throw "the note takes other values";
    }
};

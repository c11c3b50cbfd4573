// The notes on standard error: every NOTE row of the catalogue printed with
// the values its callers give, compared with the line written out in full.
#include <gtest/gtest.h>

#include <cerrno>
#include <iterator>
#include <string>

#include "base/messages.h"
#include "base/output.h"

namespace {

// Collects each note line the output layer hands to its note callback, so a test can compare the
// whole text; plain output bytes go to write, which drops them. The installed sink holds this
// object's address. The constructor installs it and the destructor puts an empty OutputSink back.
struct Noted {
    std::string lines;
    static void write(void*, const char*, size_t) {}
    // Lines are appended with nothing between them, so a missing or doubled line feed shows up in
    // the comparison.
    static void note(void* ctx, const char* line) { static_cast<Noted*>(ctx)->lines += line; }
    Noted() { output_begin(OutputSink{&Noted::write, this, nullptr, &Noted::note, Encoding::kCp932}); }
    // A copy would carry the same registered address, and its destructor would take the sink away
    // from the original.
    Noted(const Noted&) = delete;
    ~Noted() { output_begin(OutputSink{}); }
};

// One row per note: the note printed as its callers print it, with values
// of their kind (a control character in a name shows how shown() keeps a
// value on its line), and the line it must give.
struct NoteCase {
    Note note;
    void (*print)();
    const char* line;
};

// Row k must hold the note whose value is k, as EveryRowPrintsItsLine checks, so a new catalogue
// row needs its case at the same place here.
const NoteCase kCases[] = {
    {Note::kFileReason, [] { out_note("a\tb.src", ENOENT); }, "tarsel: a\\x09b.src: No such file or directory\n"},
    {Note::kStandardOutput, [] { out_note(Note::kStandardOutput, reason_text(ENOSPC)); },
     "tarsel: standard output: No space left on device\n"},
    {Note::kStaleObjectStays, [] { out_note("p.obj", EACCES, Note::kStaleObjectStays); },
     "tarsel: p.obj: the old object file stays: Permission denied\n"},
    {Note::kStaleDebugStays, [] { out_note("p.cod", kReasonNotPlainFile, Note::kStaleDebugStays); },
     "tarsel: p.cod: the old debug file stays: not a plain file\n"},
    {Note::kWorkBlockTooSmall, [] { out_note_line(note_text(Note::kWorkBlockTooSmall).c_str()); },
     "tarsel: the work block is too small for its buffers\n"},
    {Note::kUnknownEncoding, [] { out_note_line(note_text(Note::kUnknownEncoding, "latin1").c_str()); },
     "tarsel: TARSEL_ENCODING=latin1 ignored: utf-8 or cp932\n"},
    {Note::kUnknownOptionWord, [] { out_note(Note::kUnknownOptionWord, "pass12_out", " non pass1_out"); },
     "tarsel: unknown option word \"pass12_out\" ignored; the option words are non pass1_out\n"},
    {Note::kUnknownCheckMode, [] { out_note(Note::kUnknownCheckMode, "on"); },
     "tarsel: TARSEL_CHECK=\"on\" ignored; the values are off warn error\n"},
    {Note::kBadSourceDateEpoch, [] { out_note(Note::kBadSourceDateEpoch, "1e9"); },
     "tarsel: SOURCE_DATE_EPOCH=\"1e9\": not a whole number of seconds since 1970 up to the year 9999\n"},
    {Note::kIncludeTried, [] { out_note(Note::kIncludeTried, "inc/x.h", "TARSEL_INCLUDE", reason_text(ENOENT)); },
     "tarsel:   tried inc/x.h (TARSEL_INCLUDE): No such file or directory\n"},
    {Note::kIncludeTriedDevice,
     [] { out_note(Note::kIncludeTriedDevice, "/d/x.h", "of the build", reason_text(kReasonPathTooLong)); },
     "tarsel:   tried /d/x.h (device directory of the build): path longer than 1023 bytes\n"},
    {Note::kIncludeTriedUntold, [] { out_note(Note::kIncludeTriedUntold, 7); },
     "tarsel:   ... 7 more directories of TARSEL_INCLUDE tried, not shown\n"},
    {Note::kHabitHint, [] { out_note(Note::kHabitHint, "m.src", 12, "org", "the address is set with #ORG"); },
     "tarsel: m.src 12: org: the address is set with #ORG\n"},
    {Note::kDebugNameIsSource, [] { out_note(Note::kDebugNameIsSource, "p.cod"); },
     "tarsel: p.cod: a source file of this name; no debug file written\n"},
    {Note::kDebugFolderUnknown, [] { out_note(Note::kDebugFolderUnknown, "p.cod", "i.h"); },
     "tarsel: p.cod: the folder of i.h cannot be found; gpsim shows no source lines of it\n"},
    {Note::kDebugPathTooLong, [] { out_note(Note::kDebugPathTooLong, "p.cod", "i.h"); },
     "tarsel: p.cod: the path of i.h is longer than 63 bytes; gpsim shows no source lines of it\n"},
    {Note::kDebugNameTooLong, [] { out_note(Note::kDebugNameTooLong, "p.cod", "n"); },
     "tarsel: p.cod: a name longer than 127 bytes is left out: n\n"},
    {Note::kDebugGpsimName, [] { out_note(Note::kDebugGpsimName, "p.cod", "pc"); },
     "tarsel: p.cod: \"pc\" is left out: gpsim uses that name itself\n"},
};

}  // namespace

TEST(Notes, EveryRowPrintsItsLine) {
    // Every row of the catalogue has its case, in the catalogue's order.
    ASSERT_EQ(std::size(kCases), std::size(kNotes));
    for (size_t k = 0; k < std::size(kCases); k++) {
        const NoteCase& c = kCases[k];
        // A row that is out of order or missing fails here; the expected line is streamed to show
        // which row it is.
        EXPECT_EQ(static_cast<size_t>(c.note), k) << c.line;
        // A fresh collector for each row keeps lines to this row's output alone. Its destructor at
        // the end of the iteration removes the sink before the next one is installed.
        Noted noted;
        c.print();
        EXPECT_EQ(noted.lines, c.line);
    }
}

TEST(Notes, ValuesOfTheTexts) {
    char kinds[kMaxNoteValues + 1];
    // Each conversion adds one letter to kinds, in order: here s, d, s. A %c, a % with no
    // conversion letter after it, and five values are all refused.
    EXPECT_TRUE(note_values("tarsel: %s %d: %s\n", kinds));
    EXPECT_STREQ(kinds, "sds");
    EXPECT_TRUE(note_values("tarsel: x\n", kinds));
    EXPECT_STREQ(kinds, "");
    EXPECT_FALSE(note_values("tarsel: %c\n", kinds));
    EXPECT_FALSE(note_values("tarsel: 100%\n", kinds));
    EXPECT_FALSE(note_values("tarsel: %s %s %s %s %s\n", kinds));
    // A well-formed text starts with "tarsel: " and ends in a line feed; a bare line feed has no
    // prefix.
    EXPECT_TRUE(note_well_formed("tarsel: %s\n"));
    EXPECT_FALSE(note_well_formed("tarsel: %s"));
    EXPECT_FALSE(note_well_formed("tarsel %s\n"));
    EXPECT_FALSE(note_well_formed("\n"));
}

// With a name of 1100 bytes, the line stops at 1023 bytes: 8 for the prefix and 1015 for the name,
// so neither the reason nor the line feed is written.
TEST(Notes, AFileNoteIsCutAt1023Bytes) {
    Noted noted;
    std::string name(1100, 'n');
    out_note(name.c_str(), ENOENT);
    EXPECT_EQ(noted.lines, "tarsel: " + name.substr(0, 1023 - 8));
}

// With an empty sink installed, both forms of out_note must return without writing anywhere;
// nothing else is expected.
TEST(Notes, NoneWithoutAPlaceForThem) {
    output_begin(OutputSink{});
    out_note("x", ENOENT);
    out_note(Note::kUnknownCheckMode, "x");
}

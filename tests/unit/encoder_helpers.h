// Shared by the pass-11 and object-writer tests: runs pass 11 over
// constructed line groups as pass 10 would write them, captures standard output.
#pragma once
#include <string>
#include <vector>

#include "assemble/assemble.h"
#include "base/arena.h"
#include "base/diag.h"
#include "base/output.h"
#include "cp932_text.h"
#include "defs/defs.h"
#include "forms/instruction.h"
#include "test_run.h"

// Collects what a run prints.
struct Captured {
    std::string text;
    static void write(void* ctx, const char* data, size_t n) { static_cast<Captured*>(ctx)->text.append(data, n); }
    Captured() { output_begin(OutputSink{&Captured::write, this}); }
    std::string take() {
        output_flush();
        std::string t = text;
        text.clear();
        return t;
    }
};

using Group = std::vector<std::string>;

// The lines of one group in line buffers, each with the room (kLineRoom
// blanks) and the line feed that pass 10 adds.
struct GroupBuffers {
    std::vector<std::vector<char>> store;
    std::vector<char*> lines;
    explicit GroupBuffers(const Group& g) {
        for (const std::string& text : g) {
            std::string line = text + std::string(kLineRoom, ' ') + "\n";
            std::vector<char> buf(kLineBufferSize, 0);
            line.copy(buf.data(), kLineBufferSize - 1);
            store.push_back(buf);
        }
        for (auto& b : store) lines.push_back(b.data());
    }
};

// Both readings of pass 11 over the groups. first_reading receives the
// messages the first reading reports, in order (they stay in the record's
// list); the result is every ResultLine in order.
inline std::vector<std::string> assemble(const std::vector<Group>& groups,
                                         std::vector<std::string>* first_reading = nullptr) {
    pass11_prepare(test_run());
    clear_record_diagnostics();
    for (const Group& g : groups) {
        GroupBuffers b(g);
        int seen = record_diagnostic_count();
        bool ok = define_labels(b.lines.data(), static_cast<int>(b.lines.size()));
        if (first_reading)
            for (int k = seen; k < record_diagnostic_count(); k++) first_reading->push_back(record_diagnostic(k).text);
        if (!ok) return {};
    }
    pass11_encode_prepare();
    std::vector<std::string> out;
    for (const Group& g : groups) {
        GroupBuffers b(g);
        assemble_group(b.lines.data(), static_cast<int>(b.lines.size()));
        for (size_t i = 0; i < b.lines.size(); i++) out.push_back(result_line(static_cast<int>(i)));
    }
    return out;
}

inline void default_settings() {
    test_run().settings = Settings{};
    settings_default(test_run().settings);
}

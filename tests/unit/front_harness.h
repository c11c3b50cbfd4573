// A small stand-in for the driver's loop over four-line records, so that the
// steps of passes 4 to 8 can be run on constructed pass-3 lines.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

#include "base/arena.h"
#include "base/diag.h"
#include "base/output.h"
#include "base/pass.h"
#include "cp932_text.h"
#include "diag_helpers.h"
#include "forms/header.h"
#include "forms/record.h"
#include "front/front.h"
#include "front/records.h"
#include "test_run.h"

namespace front_test {

// A record as one line: header, KindLine, ClassLine, TextLine joined by " | ",
// each without its line feed and with tabs shown as blanks.
using Records = std::vector<std::string>;

using RawRecords = std::vector<std::vector<std::string>>;

struct PassResult {
    Records records;
    RawRecords raw;
    std::string messages;  // each reported message, UTF-8, behind "@line "
    std::string warnings;
};

inline std::string show_line(const char* s) {
    std::string out;
    for (; *s && *s != '\n'; s++) out += *s == '\t' ? ' ' : *s;
    return out;
}

// Runs the record routine of pass (4 to 8) over the input records (each the
// lines of one record, header first), then its finish step.
inline PassResult run_front_pass(int pass, const RawRecords& in) {
    static char lines[kRecordLines][kLineBufferSize];
    PassResult result;
    arena_reset();
    PassStream& out = stream_of_pass(current_pass());
    stream_reset(out);
    uint32_t start = out.cursor;
    clear_record_diagnostics();
    auto note = [&](SourcePos pos) {
        // Appended piece by piece: "@" + std::string trips a false
        // -Wrestrict report of GCC 12 in optimised builds.
        for (int k = 0; k < record_diagnostic_count(); k++) {
            const Diagnostic& d = record_diagnostic(k);
            std::string& to = d.level == kWarning ? result.warnings : result.messages;
            to.append("@").append(std::to_string(pos.line)).append(" ").append(d.text);
        }
        clear_record_diagnostics();
    };
    switch (pass) {
    case 4: pass4_prepare(test_run()); break;
    case 5: pass5_prepare(test_run()); break;
    case 6: pass6_prepare(test_run()); break;
    case 7: pass7_prepare(test_run()); break;
    case 8: pass8_prepare(test_run()); break;
    }
    int written = 0;
    PassRecord rec{};
    SourcePos last{0, 0};
    for (const auto& r : in) {
        for (size_t i = 0; i < r.size(); i++) snprintf(lines[i], kLineBufferSize, "%s", r[i].c_str());
        for (int i = 0; i < kRecordLines; i++) rec.line[i] = lines[i];
        rec.nlines = static_cast<int>(r.size());
        read_record_header(lines[0], rec.pos);
        last = rec.pos;
        bool again;
        int calls = 0;
        do {
            again = false;
            switch (pass) {
            case 4: written += pass4_record(rec, again); break;
            case 5: written += pass5_record(rec, again); break;
            case 6: written += pass6_record(rec, again); break;
            case 7: written += pass7_record(rec, again); break;
            case 8: written += pass8_record(rec, again); break;
            }
            note(rec.pos);
        } while (again && ++calls < 8);
    }
    if (pass == 5) written += pass5_finish();
    if (pass == 6) written += pass6_finish();
    note(last);
    out.cursor = start;
    int per = 4;
    char buf[kLineBufferSize];
    for (int r = 0; r < written; r++) {
        std::string shown;
        std::vector<std::string> raw;
        for (int i = 0; i < per; i++) {
            stream_read(out, buf);
            shown += (i ? " | " : "") + show_line(buf);
            raw.push_back(buf);
        }
        result.records.push_back(shown);
        result.raw.push_back(raw);
    }
    return result;
}

// Pass-3 records from lines of blank-separated tokens, the N-th from line N
// of the main file.
inline RawRecords pass3_records(const std::vector<std::string>& src) {
    RawRecords recs;
    int n = 0;
    for (const std::string& s : src) {
        n++;
        std::string tokens;  // joined by tabs
        int count = 0;
        size_t i = 0;
        while (i < s.size()) {
            size_t j = s.find(' ', i);
            if (j == std::string::npos) j = s.size();
            if (j > i) {
                tokens.append(count ? "\t" : "").append(s, i, j - i);
                count++;
            }
            i = j + 1;
        }
        char header[kHeaderSize], text[kLineBufferSize];
        put_record_header(header, SourcePos{0, n});
        make_text_line(text, count, tokens.c_str());
        recs.push_back({header, text});
    }
    return recs;
}

// Runs pass-3 lines through passes 4 to last; stops after the first pass
// that reports a message and returns that pass's result.
inline PassResult run_through(const std::vector<std::string>& src, int last) {
    PassResult r;
    RawRecords in = pass3_records(src);
    for (int pass = 4; pass <= last; pass++) {
        r = run_front_pass(pass, in);
        if (!r.messages.empty()) return r;
        in = r.raw;
    }
    return r;
}

}  // namespace front_test

// Runs the instruction lines of pass 9 on a small machine: a register file,
// W and the STATUS flags, with the instructions the templates write. A
// template test states what the lines do rather than what they are.
#pragma once

#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

struct PicMachine {
    static constexpr int kStatus = 3;  // Z bit 2, C bit 0, as the tests set them
    unsigned char reg[512] = {};
    unsigned char w = 0;
    std::string jumped_to;  // the label of the goto that left the lines
    bool z() const { return reg[kStatus] & 4; }
    bool c() const { return reg[kStatus] & 1; }
};

// How the lines ended: off their end, by a jump to a named label, or at an
// instruction the machine does not know (or in a loop).
enum class PicExit { kFellThrough, kJumped, kFault };

namespace pic_lines {

inline unsigned hex(const std::string& s, size_t from) {
    return static_cast<unsigned>(strtoul(s.c_str() + from, nullptr, 16));
}

inline void set_flag(PicMachine& m, int bit, bool on) {
    m.reg[PicMachine::kStatus] = static_cast<unsigned char>(on ? m.reg[PicMachine::kStatus] | 1 << bit
                                                               : m.reg[PicMachine::kStatus] & ~(1 << bit));
}

}  // namespace pic_lines

// Runs lines ("movf %0020 #0", "goto +3", "goto _001_iN", ...) from the first.
inline PicExit run_pic_lines(PicMachine& m, const std::vector<std::string>& lines) {
    using namespace pic_lines;
    for (size_t pc = 0, steps = 0; pc < lines.size(); steps++) {
        if (steps == 1000) return PicExit::kFault;  // lines that loop
        std::istringstream in(lines[pc]);
        std::string op, a, b;
        in >> op >> a >> b;
        unsigned f = a.size() > 1 && a[0] == '%' ? hex(a, 1) % 512 : 0;
        int bit = a.find('.') != std::string::npos ? a[a.find('.') + 1] - '0' : 0;
        unsigned k = a.size() > 1 && a[0] == '#' ? hex(a, 1) & 0xFF : 0;
        bool to_f = b == "#1";
        unsigned char& r = m.reg[f];
        auto put = [&](unsigned v, bool zf) {
            if (zf) set_flag(m, 2, (v & 0xFF) == 0);
            (to_f ? r : m.w) = static_cast<unsigned char>(v);
        };
        pc++;
        if (op == "goto") {
            if (a[0] != '+') {
                m.jumped_to = a;
                return PicExit::kJumped;
            }
            pc += hex(a, 1) - 1;
        } else if (op == "btfss" || op == "btfsc") {
            if (((r >> bit) & 1) == (op == "btfss")) pc++;
        } else if (op == "bsf" || op == "bcf") {
            r = static_cast<unsigned char>(op == "bsf" ? r | 1 << bit : r & ~(1 << bit));
        } else if (op == "movf") {
            put(r, true);
        } else if (op == "movwf") {
            r = m.w;
        } else if (op == "movlw") {
            m.w = static_cast<unsigned char>(k);
        } else if (op == "clrf") {
            r = 0;
            set_flag(m, 2, true);
        } else if (op == "clrw") {
            m.w = 0;
            set_flag(m, 2, true);
        } else if (op == "subwf" || op == "sublw") {
            unsigned x = op == "subwf" ? r : k;
            set_flag(m, 0, x >= m.w);
            put(x - m.w, true);
        } else if (op == "addwf" || op == "addlw") {
            unsigned sum = (op == "addwf" ? r : k) + m.w;
            set_flag(m, 0, sum > 0xFF);
            put(sum, true);
        } else if (op == "andwf" || op == "iorwf" || op == "xorwf") {
            put(op == "andwf" ? r & m.w : op == "iorwf" ? r | m.w : r ^ m.w, true);
        } else if (op == "andlw" || op == "iorlw" || op == "xorlw") {
            m.w = static_cast<unsigned char>(op == "andlw" ? k & m.w : op == "iorlw" ? k | m.w : k ^ m.w);
            set_flag(m, 2, m.w == 0);
        } else if (op == "swapf") {
            put((r >> 4 | r << 4) & 0xFFu, false);
        } else if (op == "incf" || op == "decf" || op == "comf") {
            put(op == "incf" ? r + 1u : op == "decf" ? r - 1u : ~r & 0xFFu, true);
        } else if (op == "incfsz" || op == "decfsz") {
            put(op == "incfsz" ? r + 1u : r - 1u, false);
            if ((to_f ? r : m.w) == 0) pc++;
        } else if (op == "rlf" || op == "rrf") {
            unsigned v = op == "rlf" ? (r << 1 | m.c()) : (r >> 1 | (m.c() ? 0x80u : 0u));
            set_flag(m, 0, op == "rlf" ? r & 0x80 : r & 1);
            put(v, false);
        } else if (op != "nop") {
            return PicExit::kFault;
        }
    }
    return PicExit::kFellThrough;
}

// The assignment templates: each statement shape, as a pass-8 record, through
// pass 9, judged by what its lines do on a small machine (the destination,
// W, the flags left valid, the operands kept) over a grid of values; the
// exact words only where they are the point; the refusals with their
// message.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/arena.h"
#include "base/output.h"
#include "base/pass.h"
#include "codegen/codegen.h"
#include "codegen/shape_template.h"
#include "cp932_text.h"
#include "diag_helpers.h"
#include "forms/letters.h"
#include "forms/record.h"
#include "pic_lines.h"
#include "test_run.h"

namespace {

char g_buf[4][kLineBufferSize];

struct Result {
    std::string lines;  // joined with " / "
    std::string flags;  // "ZC", "Z_", "_C" or "__"
    std::string error;
    std::string warning;
};

// Translates the statement with the KindLine `kind` and the blank-separated
// tokens `tokens`; the ClassLine is derived unless given.
Result translate(const char* kind, const char* tokens, const char* classes = nullptr) {
    // Every call starts from the same pass-9 state, so each statement is translated on its own and
    // its result does not depend on the order the tests run in.
    set_current_pass_for_test(9);
    // The lines are read back from the start of g_odd_stream up to its cursor, so resetting it
    // here means only this statement's output is read.
    stream_reset(g_odd_stream);
    // The status bits of the test run are set to the same value before every translation.
    test_run().status_bits = StatusBits{3, 2, 0, 5, kNoStatusBit};
    g_generating = &test_run();
    // After this, record_error and record_warning report only what pass9_record says about this
    // statement.
    clear_record_diagnostics();
    std::string text, cls;
    // The tokens are split on blanks and joined with tabs, and count records how many there are:
    // "%0020 = #0000" becomes "%0020\t=\t#0000" with count 3.
    int count = 0;
    for (const char* p = tokens; *p;) {
        while (*p == ' ') p++;
        const char* end = strchr(p, ' ');
        if (!end) end = p + strlen(p);
        text.append(count ? "\t" : "").append(p, end);
        count++;
        p = end;
    }
    // Unless the caller gives the ClassLine, it is built one letter at a time by class_letter from
    // the KindLine.
    for (const char* k = kind; *k; k++) cls += class_letter(*k);
    // The four lines of the pass-8 record are the position line, the KindLine, the ClassLine and
    // the text line. The position "0 12" matches rec.pos below.
    snprintf(g_buf[0], kLineBufferSize, "0 12\n");
    snprintf(g_buf[1], kLineBufferSize, "%s\n", kind);
    snprintf(g_buf[2], kLineBufferSize, "%s\n", classes ? classes : cls.c_str());
    make_text_line(g_buf[3], count, text.c_str());
    // rec.line points into g_buf rather than owning copies, and the global buffers keep those
    // lines alive through the pass9_record call.
    PassRecord rec{};
    for (int i = 0; i < 4; i++) rec.line[i] = g_buf[i];
    rec.nlines = 4;
    rec.pos = SourcePos{0, 12};
    bool again = false;
    pass9_record(rec, again);
    Result r;
    int result = 0;
    bool first = true;
    // Each line lies zero-terminated in the arena, so at moves forward by its length plus one. The
    // first line is a number, and the statement's lines follow it.
    for (uint32_t at = g_odd_stream.start; at < g_odd_stream.cursor;) {
        const char* line = reinterpret_cast<const char*>(g_arena) + at;
        at += static_cast<uint32_t>(strlen(line)) + 1;
        if (first) {
            result = atoi(line);
            first = false;
            continue;
        }
        // A result of zero means the statement was refused, so no lines are collected and r.lines
        // stays empty.
        if (result == 0) break;
        std::string l(line);
        if (!l.empty() && l.back() == '\n') l.pop_back();
        r.lines += (r.lines.empty() ? "" : " / ") + l;
    }
    // The flags are read from g_flag_state once pass 9 has run, and they say which of Z and C the
    // written lines leave valid.
    r.flags = std::string(1, g_flag_state.z_valid ? 'Z' : '_') + (g_flag_state.c_valid ? 'C' : '_');
    r.error = record_error();
    r.warning = record_warning();
    // Clearing the diagnostics again keeps this statement's message from reaching the next call.
    clear_record_diagnostics();
    return r;
}

// These messages are compared against the record's diagnostics only after cp932 converts them.
const char* const kMacro = ":この行のマクロ文は展開できません\n";
const char* const kUndefined = ":未定義の変数名があるか、組込関数の書式が不正\n";
const char* const kSameAddress = ":同じアドレスに代入しています\n";
const char* const kSameOperands = ":同じアドレス同士の演算です\n";
const char* const kSameBitWarning = ":同じビットアドレスに代入しています\n";

// Statements the templates refuse, with the message.
struct Refused {
    const char* kind;
    const char* tokens;
    const char* error;
};

// Registers r0 %0020, r1 %0021, r2 %0022; 16-bit i5 at 30, i6 at 40, i7 at
// 50; bits b1 %0025.1, b2 %0026.2, b3 %0027.3.
const Refused kRefused[] = {
    {"B=Y", "%0025.1 = #0002", kMacro},
    {"0=5", "%0020 = %00000030", kMacro},
    {"0=f", "%0020 = foo", kUndefined},
    {"0=~Y", "%0020 = ~ #0005", kMacro},
    {"wm0", "w -= %0020", kMacro},
    {"wmY", "w -= #0003", kMacro},
    {"w=w-0", "w = w - %0020", kMacro},
    {"w=w+w", "w = w + w", kMacro},
    {"0=Y+Y", "%0020 = #0005 + #0006", kMacro},
    {"0=w+w", "%0020 = w + w", kMacro},
    {"0=5+1", "%0020 = %00000030 + %0021", kMacro},
    {"Yi", "#0001 ++", kMacro},
    {"5+6", "%00000030 + %00000040", kMacro},
    {"5aw", "%00000030 &= w", kMacro},
    {"5o0", "%00000030 |= %0020", kMacro},
    {"5=5+5", "%00000030 = %00000030 + %00000030", kMacro},
    {"5=0+6", "%00000030 = %0020 + %00000040", kMacro},
    {"5=w&6", "%00000030 = w & %00000040", kMacro},
    {"5=w+w", "%00000030 = w + w", kMacro},
    {"5=Y+Y", "%00000030 = #0001 + #0002", kMacro},
    {"0S=Y", "%0020 >> = #0008", ":Reg. >>= Lit. の Lit. は 1～7 まで\n"},
    {"0S=Y", "%0020 >> = #0000", ":Reg. >>= Lit. の Lit. は 1～7 まで\n"},
    {"0s=Y", "%0020 << = #0010", ":Reg. <<= Lit. の Lit. は 1～7 まで\n"},
    {"5S=Y", "%00000030 >> = #0010", ":Int. >>= Lit. の Lit. は 1～15 まで\n"},
    {"5s=Y", "%00000030 << = #0010", ":Int. <<= Lit. の Lit. は 1～15 まで\n"},
    {"0=0sY", "%0020 = %0020 << #0009", ":Reg. = Reg. << Lit. の Lit. は 1～7 まで\n"},
    {"0=0SY", "%0020 = %0020 >> #0009", ":Reg. = Reg. >> Lit. の Lit. は 1～7 まで\n"},
    {"5=6sY", "%00000030 = %00000040 << #0010", ":Int. = Int. << Lit. の Lit. は 1～15 まで\n"},
    {"5=5SY", "%00000030 = %00000030 >> #0000", ":Int. = Int. >> Lit. の Lit. は 1～15 まで\n"},
    {"0=5SY", "%0020 = %00000030 >> #0001", kMacro},
    {"BaY", "%0025.1 &= #0002", kMacro},
    {"BpB", "%0025.1 += %0026.2", kMacro},
    {"Ba0", "%0025.1 &= %0020", kMacro},
    {"B=B^Y", "%0025.1 = %0026.2 ^ #0002", kMacro},
    {"B=B+B", "%0025.1 = %0026.2 + %0027.3", kMacro},
    {"B=0&B", "%0025.1 = %0020 & %0027.3", kMacro},
    {"B=B&Y", "%0025.1 = %0025.1 & #0002", kMacro},
    {"f(0)", "SWAP ( %0020 )", kUndefined},
    {"f(Y)", "page ( #0002 )", kUndefined},
    {"f(Y)", "Page ( #0001 )", kUndefined},
    {"f(00)", "PUSH ( %0070 %0070 )", kUndefined},
    {"f(01)", "PULL ( %0070 %0071 )", kUndefined},
};

// The words themselves, where they are the point: the shortest form a
// statement has, and the high byte of a variable at FFh.
struct Words {
    const char* kind;
    const char* tokens;
    const char* lines;
};

// Each entry must give exactly these words. Assigning 1 to the variable at FFh shows that its high
// byte lands at %0100.
const Words kShortest[] = {
    {"0=Y", "%0020 = #0000", "clrf %0020"},
    {"0=Y", "%0020 = #0001", "movlw #0001 / movwf %0020"},
    {"w=0-0", "w = %0020 - %0020", "clrw"},
    {"0m0", "%0020 -= %0020", "clrf %0020"},
    {"0=1-1", "%0020 = %0021 - %0021", "clrf %0020"},
    {"5m5", "%00000030 -= %00000030", "clrf %0030 / clrf %0031"},
    {"0i", "%0020 ++", "incf %0020 #1"},
    {"wd", "w --", "addlw #00FF"},
    {"w=w+0", "w = w + %0020", "addwf %0020 #0"},
    {"0=0-w", "%0020 = %0020 - w", "subwf %0020 #1"},
    {"0=~0", "%0020 = ~ %0020", "comf %0020 #1"},
    {"5=Y", "%000000FF = #0001", "movlw #0001 / movwf %00FF / movlw #0000 / movwf %0100"},
    {"B=Y", "%0025.1 = #0001", "bsf %0025.1"},
    {"B=Y", "%0025.1 = #0000", "bcf %0025.1"},
    {"f(Y)", "page ( #0001 )", "bsf %0003.5"},
    {"f(Y)", "page ( #0000 )", "bcf %0003.5"},
};

}  // namespace

// Each refused shape is checked both for an empty line list and for its exact message.
TEST(Assignment, RefusedShapes) {
    for (const Refused& c : kRefused) {
        Result r = translate(c.kind, c.tokens);
        SCOPED_TRACE(std::string(c.kind) + ": " + c.tokens);
        EXPECT_EQ(r.lines, "");
        EXPECT_EQ(r.error, cp932(c.error));
    }
}

TEST(Assignment, ShortestForms) {
    for (const Words& c : kShortest) {
        Result r = translate(c.kind, c.tokens);
        EXPECT_EQ(r.lines, c.lines) << c.kind << ": " << c.tokens;
        EXPECT_EQ(r.error, "") << c.kind << ": " << c.tokens;
    }
}

namespace {

// ---- Statements by their effect ----
//
// A statement's KindLine says what it means; the lines pass 9 writes for it
// run on the small machine over a grid of operand values, and the result
// must be that meaning: the destination, W where it is the destination, the
// flags the statement leaves valid, and every other operand kept.

// What a KindLine means: dest = x op y. op '=' copies x, '~' complements it;
// the letter 'U' stands for the constant 1 of ++ and --.
struct Meaning {
    char dest, x, op, y;
};

// letter must be one of "pmaox", because the symbol is found by its index: 'a' is at index 2,
// which gives '&'.
char compound_operator(char letter) {
    const char* letters = "pmaox";
    const char* symbols = "+-&|^";
    return symbols[strchr(letters, letter) - letters];
}

// The checks run in this order because a shift in place such as "0S=Y" and a complement "5=~6"
// both have four letters. Only the shift has '=' as its third letter. Traced: "d0" gives
// {0,0,'-','U'}, "5=~6" gives {5,6,'~',0}, "0=1SY" gives {0,1,'S','Y'}, "0pY" gives {0,0,'+','Y'},
// and "0+1" gives {w,0,'+',1}.
Meaning meaning_of(const std::string& k) {
    if (k.size() == 2 && k[0] == '~') return {k[1], k[1], '~', 0};
    if (k.size() == 2) {
        bool up = k[0] == 'i' || k[1] == 'i';
        char r = k[0] == 'i' || k[0] == 'd' ? k[1] : k[0];
        return {r, r, up ? '+' : '-', 'U'};
    }
    if (k.size() == 4 && k[2] == '=') return {k[0], k[0], k[1], k[3]};  // a shift in place
    if (k[1] == '=') {
        if (k.size() == 3) return {k[0], k[2], '=', 0};
        if (k.size() == 4) return {k[0], k[3], '~', 0};
        return {k[0], k[2], k[3], k[4]};
    }
    if (strchr("pmaox", k[1])) return {k[0], k[0], compound_operator(k[1]), k[2]};
    return {'w', k[0], k[1], k[2]};  // an expression of a condition, into W
}

// The letters '5' to '8' are 16-bit variables at 0x30, 0x40, 0x50 and 0x60, and '0' to '3' are
// bytes at 0x20 to 0x23. So '6' maps to 0x40, and its high byte is at 0x41.
bool is_wide(char letter) { return letter >= '5' && letter <= '8'; }
bool is_register(char letter) { return (letter >= '0' && letter <= '3') || is_wide(letter); }
unsigned address_of(char letter) {
    return is_wide(letter) ? 0x30 + 0x10 * static_cast<unsigned>(letter - '5')
                           : 0x20 + static_cast<unsigned>(letter - '0');
}

// The value and the carry (-1: none defined) of x op y in `width` bits, c
// the carry before (shifts rotate through it).
struct Outcome {
    unsigned value;
    int carry;
};

// y is not used for '=' or '~'. '&', '|' and '^' need no mask because both operands already fit
// the width. Subtraction sets the carry when there is no borrow, so 3-5 gives carry 0. For 8 bits,
// 0x80+0x80 gives 0 with carry 1.
Outcome apply(char op, unsigned x, unsigned y, int c, int width) {
    unsigned mask = (1u << width) - 1;
    switch (op) {
    case '=': return {x, -1};
    case '~': return {~x & mask, -1};
    case '+': return {(x + y) & mask, static_cast<int>((x + y) >> width & 1)};
    case '-': return {(x - y) & mask, x >= y};
    case '&': return {x & y, -1};
    case '|': return {x | y, -1};
    case '^': return {x ^ y, -1};
    // Each step shifts the carry in at one end and takes the bit from the other end as the new
    // carry. For example, 'S' on x=0x01 with c=1 and y=1 gives 0x80, and the carry becomes 1.
    default:  // 'S' right, 's' left, through the carry
        for (unsigned i = 0; i < y; i++) {
            int out = op == 'S' ? static_cast<int>(x & 1) : static_cast<int>(x >> (width - 1) & 1);
            x = op == 'S' ? x >> 1 | static_cast<unsigned>(c) << (width - 1)
                          : (x << 1 | static_cast<unsigned>(c)) & mask;
            c = out;
        }
        return {x, c};
    }
}

// The bytes cover zero, one, both sides of the sign bit and the top value. The words add carries
// across the byte boundary and both sides of bit 15.
const std::vector<unsigned> kBytes = {0, 1, 0x7F, 0x80, 0xFF};
const std::vector<unsigned> kWords = {0, 1, 0x7F, 0x80, 0xFF, 0x100, 0x12FF, 0x7FFF, 0x8000, 0xFFFF};

// The values an operand letter takes in a statement of `width` bits.
std::vector<unsigned> domain(char letter, const Meaning& m, int width) {
    if (letter == 'Y' && (m.op == 'S' || m.op == 's')) {
        std::vector<unsigned> counts;
        for (int n = 1; n < width; n++) counts.push_back(static_cast<unsigned>(n));
        return counts;
    }
    return is_wide(letter) || (letter == 'Y' && width == 16) ? kWords : kBytes;
}

// The tokens of a KindLine with these operand values.
std::string tokens_of(const std::string& kind, unsigned (*value)(char, const void*), const void* ctx) {
    static const struct {
        char letter;
        const char* token;
    } kOperators[] = {{'=', "="},  {'p', "+="}, {'m', "-="}, {'a', "&="}, {'o', "|="}, {'x', "^="},
                      {'i', "++"}, {'d', "--"}, {'S', ">>"}, {'s', "<<"}, {'~', "~"},  {'+', "+"},
                      {'-', "-"},  {'&', "&"},  {'|', "|"},  {'^', "^"}};
    std::string out;
    for (char k : kind) {
        // The default "w" covers the letter 'w' itself, which falls through every branch below.
        char text[16] = "w";
        if (is_wide(k))
            snprintf(text, sizeof text, "%%%08X", address_of(k));
        else if (is_register(k))
            snprintf(text, sizeof text, "%%%04X", address_of(k));
        else if (k == 'Y')
            snprintf(text, sizeof text, "#%04X", value(k, ctx));
        else if (k != 'w')
            for (const auto& o : kOperators)
                if (o.letter == k) snprintf(text, sizeof text, "%s", o.token);
        out += (out.empty() ? "" : " ") + std::string(text);
    }
    return out;
}

// This is the reverse of the " / " joining in translate. An empty string gives no lines, so a
// refused statement runs nothing.
std::vector<std::string> split_lines(const std::string& joined) {
    std::vector<std::string> lines;
    for (size_t at = 0; at < joined.size();) {
        size_t end = joined.find(" / ", at);
        lines.push_back(joined.substr(at, end == std::string::npos ? end : end - at));
        at = end == std::string::npos ? joined.size() : end + 3;
    }
    return lines;
}

// One statement shape: the flags it must leave valid ("ZC", "Z_", "_C" or
// "__") and its warning.
struct Effect {
    const char* kind;
    const char* flags;
    const char* warning;  // nullptr: none
};

// letters and value run in parallel: value[i] belongs to letters[i].
struct Values {
    std::string letters;  // the operand letters, each once
    std::vector<unsigned> value;
};

unsigned value_of(char letter, const void* ctx) {
    const Values& v = *static_cast<const Values*>(ctx);
    // 'U' is the implied 1 of ++ and --. Any other letter must be in letters, or find returns npos
    // and the index goes out of range.
    return letter == 'U' ? 1 : v.value[v.letters.find(letter)];
}

// A destination that is only written starts out holding this value, so a template that never
// writes it fails the value check.
constexpr unsigned kJunk = 0xA5C3;  // a destination's value before, W's when no operand

// A 16-bit read puts the low byte at the address and the high byte at the next one. It is used
// only when width is 16 and the letter is wide, and every other case reads one byte.
unsigned read_operand(const PicMachine& m, char letter, int width) {
    if (letter == 'w') return m.w;
    unsigned a = address_of(letter);
    return width == 16 && is_wide(letter) ? m.reg[a] | m.reg[a + 1] << 8 : m.reg[a];
}

// Runs one statement for one choice of values and the carry; false after a
// failed expectation (the caller stops there).
bool check_once(const Effect& e, const Meaning& m, const Values& v, int carry) {
    int width = is_wide(m.dest) ? 16 : 8;
    std::string tokens = tokens_of(e.kind, value_of, &v);
    Result r = translate(e.kind, tokens.c_str());
    std::string where = std::string(e.kind) + ": " + tokens + " C=" + std::to_string(carry) + " -> " + r.lines;
    PicMachine pic;
    // W and the destination start out holding junk, and any operand read then overwrites its own
    // register or W just below.
    pic.w = kJunk & 0xFF;
    if (is_register(m.dest)) {
        pic.reg[address_of(m.dest)] = kJunk & 0xFF;
        if (is_wide(m.dest)) pic.reg[address_of(m.dest) + 1] = kJunk >> 8;
    }
    // The carry going in is set from the argument, because the expected result of a shift depends
    // on it.
    pic_lines::set_flag(pic, 0, carry);
    for (size_t i = 0; i < v.letters.size(); i++) {
        char k = v.letters[i];
        if (k == 'w') pic.w = static_cast<unsigned char>(v.value[i]);
        if (!is_register(k)) continue;
        pic.reg[address_of(k)] = static_cast<unsigned char>(v.value[i]);
        if (is_wide(k)) pic.reg[address_of(k) + 1] = static_cast<unsigned char>(v.value[i] >> 8);
    }
    // The expected value is worked out from this snapshot, so an operand that is also the
    // destination, as in "5=5+w", counts at its old value.
    const PicMachine before = pic;
    EXPECT_EQ(r.error, "") << where;
    EXPECT_EQ(r.warning, e.warning ? cp932(e.warning) : "") << where;
    EXPECT_EQ(run_pic_lines(pic, split_lines(r.lines)), PicExit::kFellThrough) << where;
    unsigned x = m.x == 'Y' || m.x == 'U' ? value_of(m.x, &v) : read_operand(before, m.x, width);
    // A Meaning without a second operand has y as 0, and then the y passed to apply is 0.
    unsigned y = m.y == 'Y' || m.y == 'U' || !m.y ? (m.y ? value_of(m.y, &v) : 0) : read_operand(before, m.y, width);
    Outcome want = apply(m.op, x, y, carry, width);
    EXPECT_EQ(read_operand(pic, m.dest, width), want.value) << where;
    // Every register operand apart from the destination must keep its value. The 16-bit width
    // compares a wide variable whole, and a byte register is still read as one byte.
    for (char k : v.letters) {
        if (is_register(k) && k != m.dest) {
            EXPECT_EQ(read_operand(pic, k, 16), read_operand(before, k, 16))
                << "operand " << k << " changed: " << where;
        }
    }
    // The flags the statement must leave valid are left valid, and every
    // flag it leaves valid is right.
    for (char flag : std::string(e.flags)) {
        if (flag != '_') {
            EXPECT_NE(r.flags.find(flag), std::string::npos) << "flag " << flag << " not left valid: " << where;
        }
    }
    // Z and C are judged only when the translation claims they are valid. e.flags is only the
    // minimum that must be claimed, and a flag left valid beyond that must still be right.
    if (r.flags[0] == 'Z') {
        EXPECT_EQ(pic.z(), want.value == 0) << "Z: " << where;
    }
    if (r.flags[1] == 'C') {
        EXPECT_NE(want.carry, -1) << "C left valid by an operator without a carry: " << where;
        EXPECT_EQ(pic.c(), want.carry == 1) << "C: " << where;
    }
    // HasFailure covers the whole test, so after the first failure every later call returns false
    // as well, and the search stops.
    return !::testing::Test::HasFailure();
}

// Every choice of the operands' values from their domains, with C clear and set.
void check_effect(const Effect& e) {
    Meaning m = meaning_of(e.kind);
    int width = is_wide(m.dest) ? 16 : 8;
    // The operands read; a destination that is only written keeps junk.
    Values v;
    // Only operands that are read are varied, each letter once. A destination that is only written
    // keeps the junk value. "0=1-2" varies '1' and '2', which gives 25 choices and 50 runs with
    // both carries.
    for (char k : {m.x, m.y})
        if ((is_register(k) || k == 'w' || k == 'Y') && v.letters.find(k) == std::string::npos) v.letters += k;
    std::vector<std::vector<unsigned>> domains;
    for (char k : v.letters) domains.push_back(domain(k, m, width));
    std::vector<size_t> at(domains.size(), 0);
    v.value.resize(domains.size());
    for (;;) {
        for (size_t i = 0; i < at.size(); i++) v.value[i] = domains[i][at[i]];
        for (int carry = 0; carry < 2; carry++)
            if (!check_once(e, m, v, carry)) return;
        size_t i = 0;
        while (i < at.size() && ++at[i] == domains[i].size()) at[i++] = 0;
        if (i == at.size()) return;
    }
}

// The flags string is the least each shape must leave valid. A warning entry means the translation
// must give exactly that message, and nullptr means none.
const Effect kEffects[] = {
    // Plain assignment.
    {"w=Y", "__", nullptr},
    {"w=0", "Z_", nullptr},
    {"0=w", "__", nullptr},
    {"0=Y", "__", nullptr},
    {"0=1", "Z_", nullptr},
    {"0=0", "Z_", kSameAddress},
    {"5=w", "__", nullptr},
    {"5=Y", "__", nullptr},
    {"5=6", "__", nullptr},
    {"5=5", "__", kSameAddress},
    // Complement assignment.
    {"w=~w", "Z_", nullptr},
    {"w=~0", "__", nullptr},
    {"0=~w", "__", nullptr},
    {"0=~0", "__", nullptr},
    {"0=~1", "__", nullptr},
    {"5=~5", "__", nullptr},
    {"5=~6", "__", nullptr},
    // 8-bit compound assignment.
    {"wp0", "ZC", nullptr},
    {"wa0", "Z_", nullptr},
    {"wpY", "ZC", nullptr},
    {"wxY", "Z_", nullptr},
    {"0mw", "ZC", nullptr},
    {"0ow", "Z_", nullptr},
    {"0m1", "ZC", nullptr},
    {"0a1", "Z_", nullptr},
    {"0xY", "Z_", nullptr},
    {"0pY", "ZC", nullptr},
    {"0p0", "ZC", kSameAddress},
    {"0m0", "Z_", kSameAddress},
    {"0x0", "Z_", kSameAddress},
    {"0a0", "Z_", kSameAddress},
    {"0o0", "Z_", kSameAddress},
    // 8-bit three operands, into W.
    {"w=w+0", "ZC", nullptr},
    {"w=w&Y", "Z_", nullptr},
    {"w=0-w", "ZC", nullptr},
    {"w=0-1", "ZC", nullptr},
    {"w=0^Y", "Z_", nullptr},
    {"w=Y-w", "ZC", nullptr},
    {"w=Y-0", "ZC", nullptr},
    {"w=Y|0", "Z_", nullptr},
    {"w=0+0", "ZC", kSameOperands},
    {"w=0-0", "Z_", kSameOperands},
    {"w=0|0", "Z_", kSameOperands},
    // 8-bit three operands, into a register.
    {"0=w+0", "ZC", nullptr},
    {"0=w-0", "Z_", nullptr},
    {"0=w&1", "Z_", nullptr},
    {"0=w-1", "ZC", nullptr},
    {"0=w+Y", "ZC", nullptr},
    {"0=w-Y", "ZC", nullptr},
    {"0=0-w", "ZC", nullptr},
    {"0=0|1", "Z_", nullptr},
    {"0=0-Y", "ZC", nullptr},
    {"0=1^w", "Z_", nullptr},
    {"0=1+0", "ZC", nullptr},
    {"0=1-0", "ZC", nullptr},
    {"0=1-2", "ZC", nullptr},
    {"0=1&Y", "Z_", nullptr},
    {"0=Y-w", "ZC", nullptr},
    {"0=Y+0", "ZC", nullptr},
    {"0=Y-0", "ZC", nullptr},
    {"0=Y|1", "Z_", nullptr},
    {"0=Y-1", "ZC", nullptr},
    {"0=0+0", "ZC", kSameOperands},
    {"0=0^0", "Z_", kSameOperands},
    {"0=0&0", "Z_", kSameOperands},
    {"0=0|0", "Z_", kSameOperands},
    {"0=1+1", "ZC", kSameOperands},
    {"0=1-1", "Z_", kSameOperands},
    {"0=1&1", "Z_", kSameOperands},
    // 8-bit increment, decrement and complement in place.
    {"wi", "ZC", nullptr},
    {"iw", "ZC", nullptr},
    {"wd", "ZC", nullptr},
    {"dw", "ZC", nullptr},
    {"0i", "Z_", nullptr},
    {"i0", "Z_", nullptr},
    {"0d", "Z_", nullptr},
    {"d0", "Z_", nullptr},
    {"~w", "Z_", nullptr},
    {"~0", "Z_", nullptr},
    // An expression moved out of a condition is computed into W.
    {"0+1", "ZC", nullptr},
    {"0&Y", "Z_", nullptr},
    // 16-bit compound assignment.
    {"5pw", "__", nullptr},
    {"5mw", "__", nullptr},
    {"5p0", "__", nullptr},
    {"5m0", "__", nullptr},
    {"5p6", "__", nullptr},
    {"5m6", "__", nullptr},
    {"5pY", "__", nullptr},
    {"5mY", "__", nullptr},
    {"5a6", "__", nullptr},
    {"5o6", "__", nullptr},
    {"5xY", "__", nullptr},
    {"5p5", "__", kSameAddress},
    {"5m5", "Z_", kSameAddress},
    {"5x5", "Z_", kSameAddress},
    {"5a5", "__", kSameAddress},
    {"5o5", "__", kSameAddress},
    // 16-bit three operands.
    {"5=w+5", "__", nullptr},
    {"5=5+w", "__", nullptr},
    {"5=5-w", "__", nullptr},
    {"5=w-5", "__", nullptr},
    {"5=6+w", "__", nullptr},
    {"5=w+6", "__", nullptr},
    {"5=w-6", "__", nullptr},
    {"5=6-w", "__", nullptr},
    {"5=6+5", "__", nullptr},
    {"5=5-6", "__", nullptr},
    {"5=6-5", "__", nullptr},
    {"5=6|5", "__", nullptr},
    {"5=Y+5", "__", nullptr},
    {"5=5-Y", "__", nullptr},
    {"5=Y-5", "__", nullptr},
    {"5=Y^5", "__", nullptr},
    {"5=6+7", "__", nullptr},
    {"5=6-7", "__", nullptr},
    {"5=6&7", "__", nullptr},
    {"5=6+Y", "__", nullptr},
    {"5=Y-6", "__", nullptr},
    {"5=6-Y", "__", nullptr},
    {"5=Y&6", "__", nullptr},
    {"5=6+6", "_C", kSameOperands},
    {"5=6-6", "Z_", kSameOperands},
    {"5=6^6", "Z_", kSameOperands},
    {"5=6&6", "__", kSameOperands},
    // 16-bit increment, decrement and complement in place.
    {"5i", "__", nullptr},
    {"i5", "__", nullptr},
    {"5d", "__", nullptr},
    {"d5", "__", nullptr},
    {"~5", "__", nullptr},
    // Shifts, through the carry, every count.
    {"0S=Y", "_C", nullptr},
    {"0s=Y", "_C", nullptr},
    {"5S=Y", "_C", nullptr},
    {"5s=Y", "_C", nullptr},
    {"0=1SY", "_C", nullptr},
    {"0=1sY", "_C", nullptr},
    {"0=0SY", "_C", nullptr},
    {"0=0sY", "_C", nullptr},
    {"5=6SY", "_C", nullptr},
    {"5=6sY", "_C", nullptr},
    {"5=5SY", "_C", nullptr},
    {"5=5sY", "_C", nullptr},
};

}  // namespace

// The test stops at the first shape that fails, so a single fault does not repeat over the whole
// grid.
TEST(Assignment, EveryShapeComputesItsMeaning) {
    for (const Effect& e : kEffects) {
        SCOPED_TRACE(e.kind);
        check_effect(e);
        if (::testing::Test::HasFailure()) return;
    }
}

// PUSH keeps W and STATUS, POP gives them back (without touching the flags
// on the way), and swap exchanges the halves of a register.
TEST(Assignment, BuiltInsByTheirEffect) {
    // PUSH saves W and STATUS, and then both are overwritten. POP must bring back exactly the
    // saved values, including the flag bits of each STATUS tried.
    for (unsigned w : kBytes)
        for (unsigned status : {0x00u, 0x05u, 0xFAu}) {
            PicMachine m;
            m.w = static_cast<unsigned char>(w);
            m.reg[3] = static_cast<unsigned char>(status);
            EXPECT_EQ(run_pic_lines(m, split_lines(translate("f(01)", "PUSH ( %0070 %0071 )").lines)),
                      PicExit::kFellThrough);
            m.w = 0x3C;
            m.reg[3] = 0x42;
            EXPECT_EQ(run_pic_lines(m, split_lines(translate("f(01)", "POP ( %0070 %0071 )").lines)),
                      PicExit::kFellThrough);
            EXPECT_EQ(m.w, w) << status;
            EXPECT_EQ(m.reg[3], status) << w;
        }
    // The built-in names are matched without regard to case, so the lowercase spelling gives the
    // same lines.
    EXPECT_EQ(translate("f(01)", "push ( %0070 %0071 )").lines, translate("f(01)", "PUSH ( %0070 %0071 )").lines);
    PicMachine m;
    m.reg[0x20] = 0x1F;
    // swap exchanges the two halves of the byte, so 0x1F becomes 0xF1.
    EXPECT_EQ(run_pic_lines(m, split_lines(translate("f(0)", "swap ( %0020 )").lines)), PicExit::kFellThrough);
    EXPECT_EQ(m.reg[0x20], 0xF1);
}

TEST(Assignment, ThreeTokensNeedAnAssignment) {
    // A comparison written as a statement has three tokens but no assignment, so it is refused
    // with the macro message.
    Result r = translate("0e1", "%0020 == %0021");
    EXPECT_EQ(r.lines, "");
    EXPECT_EQ(r.error, cp932(kMacro));
}

TEST(Assignment, LongestShiftHas34Lines) {
    // A right shift by 15 copies the source into the destination and then rotates both bytes once
    // per count. Only the length and the two ends of the line list are checked.
    Result r = translate("5=6SY", "%00000030 = %00000040 >> #000F");
    size_t lines = 1;
    for (size_t at = r.lines.find(" / "); at != std::string::npos; at = r.lines.find(" / ", at + 1)) lines++;
    EXPECT_EQ(lines, 34u);
    EXPECT_EQ(r.lines.substr(0, 60), "movf %0040 #0 / movwf %0030 / movf %0041 #0 / movwf %0031 / ");
    EXPECT_EQ(r.lines.substr(r.lines.size() - 27), "rrf %0031 #1 / rrf %0030 #1");
    EXPECT_EQ(translate("5s=Y", "%00000030 << = #000F").flags, "_C");
}

TEST(Assignment, OperatorSymbol) {
    // The letters '=', 'b' and 'i' have no binary operator, so each gives '?'.
    const char letters[] = "pmaxo=bi";
    const char symbols[] = "+-&^|???";
    for (int i = 0; letters[i]; i++) EXPECT_EQ(operator_symbol(letters[i]), symbols[i]) << letters[i];
}

// The bit statements by their effect: for every value of the bits, the
// destination bit ends as the operator says, and every other bit of the
// three registers is kept.
TEST(Assignment, BitOperationsComputeTheirResult) {
    // result gives the bit that bit 1 of 0x25 must end with, for the given values of the three
    // operand bits.
    struct BitCase {
        const char* kind;
        const char* tokens;  // b1 %0025.1, b2 %0026.2, b3 %0027.3
        int (*result)(int b1, int b2, int b3);
        const char* warning = nullptr;
    };
    const BitCase cases[] = {
        {"B=B", "%0025.1 = %0026.2", [](int, int b2, int) { return b2; }},
        {"B=B", "%0025.1 = %0025.1", [](int b1, int, int) { return b1; }, kSameBitWarning},
        {"BbB", "%0026.2 -> %0025.1", [](int, int b2, int) { return b2; }},
        {"BbB", "%0025.1 -> %0025.1", [](int b1, int, int) { return b1; }, kSameBitWarning},
        {"B=Y", "%0025.1 = #0001", [](int, int, int) { return 1; }},
        {"B=Y", "%0025.1 = #0000", [](int, int, int) { return 0; }},
        {"YbB", "#0001 -> %0025.1", [](int, int, int) { return 1; }},
        {"YbB", "#0000 -> %0025.1", [](int, int, int) { return 0; }},
        {"BaB", "%0025.1 &= %0026.2", [](int b1, int b2, int) { return b1 & b2; }},
        {"BoB", "%0025.1 |= %0026.2", [](int b1, int b2, int) { return b1 | b2; }},
        {"BxB", "%0025.1 ^= %0026.2", [](int b1, int b2, int) { return b1 ^ b2; }},
        {"BaY", "%0025.1 &= #0000", [](int, int, int) { return 0; }},
        {"BaY", "%0025.1 &= #0001", [](int b1, int, int) { return b1; }},
        {"BoY", "%0025.1 |= #0000", [](int b1, int, int) { return b1; }},
        {"BoY", "%0025.1 |= #0001", [](int, int, int) { return 1; }},
        {"BxY", "%0025.1 ^= #0000", [](int b1, int, int) { return b1; }},
        {"BxY", "%0025.1 ^= #0001", [](int b1, int, int) { return b1 ^ 1; }},
        {"~B", "~ %0025.1", [](int b1, int, int) { return b1 ^ 1; }},
        {"B=B&B", "%0025.1 = %0026.2 & %0027.3", [](int, int b2, int b3) { return b2 & b3; }},
        {"B=B|B", "%0025.1 = %0026.2 | %0027.3", [](int, int b2, int b3) { return b2 | b3; }},
        {"B=B^B", "%0025.1 = %0026.2 ^ %0027.3", [](int, int b2, int b3) { return b2 ^ b3; }},
        {"B=B&Y", "%0025.1 = %0026.2 & #0000", [](int, int, int) { return 0; }},
        {"B=Y&B", "%0025.1 = #0001 & %0026.2", [](int, int b2, int) { return b2; }},
        {"B=B|Y", "%0025.1 = %0026.2 | #0000", [](int, int b2, int) { return b2; }},
        {"B=Y|B", "%0025.1 = #0001 | %0026.2", [](int, int, int) { return 1; }},
        {"B=B^Y", "%0025.1 = %0026.2 ^ #0000", [](int, int b2, int) { return b2; }},
        {"B=Y^B", "%0025.1 = #0001 ^ %0026.2", [](int, int b2, int) { return b2 ^ 1; }},
        // The destination bit is also an operand.
        {"B=B&B", "%0025.1 = %0025.1 & %0027.3", [](int b1, int, int b3) { return b1 & b3; }},
        {"B=B|B", "%0025.1 = %0026.2 | %0025.1", [](int b1, int b2, int) { return b1 | b2; }},
        {"B=B|Y", "%0025.1 = %0025.1 | #0000", [](int b1, int, int) { return b1; }},
        {"B=B^B", "%0025.1 = %0026.2 ^ %0025.1", [](int b1, int b2, int) { return b1 ^ b2; }},
        {"B=Y^B", "%0025.1 = #0001 ^ %0025.1", [](int b1, int, int) { return b1 ^ 1; }},
    };
    for (const BitCase& c : cases) {
        Result r = translate(c.kind, c.tokens);
        std::vector<std::string> lines = split_lines(r.lines);
        EXPECT_EQ(r.error, "") << c.tokens;
        EXPECT_EQ(r.warning, c.warning ? cp932(c.warning) : "") << c.tokens;
        // The low three bits of bits give b1, b2 and b3. The next three choose whether the other
        // bits of 0x25, 0x26 and 0x27 are all set or all clear. For example, bits=41 gives b1=1,
        // b2=0, b3=0, with the rest of 0x25 set, the rest of 0x26 clear and the rest of 0x27 set.
        for (int bits = 0; bits < 64; bits++) {
            int b1 = bits & 1, b2 = bits >> 1 & 1, b3 = bits >> 2 & 1;
            // The other bits of each register: all clear or all set.
            auto with = [bits](int bit, int value, int others) {
                int rest = bits >> (3 + others) & 1 ? 0xFF & ~(1 << bit) : 0;
                return static_cast<unsigned char>(rest | value << bit);
            };
            PicMachine m;
            m.reg[0x25] = with(1, b1, 0);
            m.reg[0x26] = with(2, b2, 1);
            m.reg[0x27] = with(3, b3, 2);
            unsigned char r25 = m.reg[0x25], r26 = m.reg[0x26], r27 = m.reg[0x27];
            EXPECT_EQ(run_pic_lines(m, lines), PicExit::kFellThrough) << c.tokens;
            // Only bit 1 of 0x25 may change, to the result. Every other bit of the three registers
            // must be kept.
            EXPECT_EQ(m.reg[0x25], (r25 & ~2) | c.result(b1, b2, b3) << 1)
                << c.tokens << " bits " << bits << ": " << r.lines;
            EXPECT_EQ(m.reg[0x26], r26) << c.tokens;
            EXPECT_EQ(m.reg[0x27], r27) << c.tokens;
        }
    }
}

// Pass 3: the operands of every kept line are resolved. A defined name or a
// number becomes a resolved operand (forms/operand.h); a label definition
// "name:" becomes a "#lbl" line. Keywords, operators, mnemonics and label
// references pass unchanged.
#include <cstring>

#include "assemble/opcodes.h"
#include "assemble/pseudo.h"
#include "base/arena.h"
#include "base/diag.h"
#include "base/line_marks.h"
#include "base/text.h"
#include "defs/config_options.h"
#include "defs/definitions.h"
#include "defs/defs.h"
#include "defs/number.h"
#include "defs/reserved.h"
#include "defs/symbols.h"
#include "defs/tokens.h"
#include "forms/operand.h"
#include "forms/record.h"
#include "source/charcheck.h"

namespace {

// The state of one line.
struct Resolver {
    const TokenList* t;
    int i;                    // the token being handled
    Selector sel;             // a "(low)" or "(high)" waiting for its operand
    bool bankless;            // an operand is a register cut to its low byte: its bank is lost
    bool jump;                // after CALL or GOTO
    bool done;                // a "#lbl" line is finished
    int mnemonic;             // the token of the line's instruction word, -1 before one
    const PseudoRow* pseudo;  // the line begins with a pseudo-instruction
    int after_mnemonic;       // the tokens written up to and with that word (or the pseudo-instruction)
    int count;                // tokens written
    size_t n;                 // bytes written
    bool overflow;            // a token did not fit the line
};

Resolver g_r;
// The tokens written, each followed by a tab (g_r.n bytes): kept apart from
// the state above, which is cleared for every line, for only the bytes
// written are ever read.
char g_written[kLineBufferSize];
TokenList& g_tokens = work_buffer<TokenList>();

// The line is given up after a fault: a message reported, or a token that
// did not fit. The length message is reported once, at the end of the line,
// and only where no other message came after it.
bool failed() { return g_r.overflow || record_failed(); }

bool marked() { return g_r.n > 0 && g_written[g_r.n - 1] == kLiteralPrefix; }

void put_text(const char* s, size_t k) {
    // The count and its tab go in front of the line: keep room for them.
    if (g_r.n + k + 4 > sizeof g_written) {
        g_r.overflow = true;
        return;
    }
    memcpy(g_written + g_r.n, s, k);
    g_r.n += k;
}

// A token: its k bytes and a tab.
void write_token_n(const char* s, size_t k) {
    put_text(s, k);
    put_text("\t", 1);
    g_r.count++;
}

void write_token(const char* s) { write_token_n(s, strlen(s)); }

// A resolved operand as a token: "%" unless it follows a "#", the value in
// `digits` hex digits, then ".bit" unless bit is kNoBit.
void write_operand(int digits, uint32_t value, int bit) {
    char buf[32];
    char* end = put_operand(buf, marked() ? 0 : kRegisterPrefix, value, digits, bit);
    write_token_n(buf, static_cast<size_t>(end - buf));
    g_r.sel = kSelectNone;
}

void reserved_here(const char* w) { report(Msg::kReservedWord, w); }

// A defined name as an operand.
void resolve_symbol(const SymbolRecord& s) {
    uint32_t v = s.value;
    bool low = g_r.sel == kSelectLow, high = g_r.sel == kSelectHigh;
    if (s.kind == kSymbolDef && g_r.sel != kSelectNone) v = low ? v % 256 : v / 256;
    if (s.kind == kSymbolInt && g_r.sel != kSelectNone) v = low ? v % 256 : v + 1;
    if (s.bankless || (low && v != s.value) || (high && s.kind == kSymbolDef && v != s.value)) g_r.bankless = true;
    if (s.kind == kSymbolChar && g_r.sel != kSelectNone) {
        report(low ? PlainMessage(Msg::kCharLow) : PlainMessage(Msg::kCharHigh));
        return;
    }
    if (is_bit_kind(s.kind)) {
        if (low || high) {
            report(low ? PlainMessage(Msg::kBitdefLow) : PlainMessage(Msg::kBitdefHigh));
            return;
        }
        if (marked()) {
            report(Msg::kBitdefImmediate);
            return;
        }
        write_operand(kOperandDigits, v, s.kind);
        return;
    }
    bool wide = s.kind == kSymbolInt && g_r.sel == kSelectNone && !marked();
    write_operand(wide ? kWideDigits : kOperandDigits, v, kNoBit);
}

// "name.b": a bit of a def, char or int. Returns false when w is not of that
// shape, so that it is taken as a label reference or a keyword.
bool resolve_bit_suffix(const char* w) {
    size_t k = strlen(w);
    if (k < 3 || w[k - 2] != '.' || w[k - 1] < '0' || w[k - 1] > '7') return false;
    char base[kLineBufferSize];
    memcpy(base, w, k - 2);
    base[k - 2] = 0;
    SymbolRecord s;
    int found = find_symbol(base, s);
    if (found == kSymbolReserved) {
        reserved_here(w);
        return true;
    }
    if (found != kSymbolFound || is_bit_kind(s.kind)) return false;
    if (s.bankless) g_r.bankless = true;
    uint32_t v = s.value;
    if (s.kind == kSymbolInt) {
        if (g_r.sel == kSelectNone) {
            report(Msg::kIntBitUnselected);
            return true;
        }
        v = g_r.sel == kSelectHigh ? v + 1 : v;
    }
    write_operand(kOperandDigits, v, w[k - 1] - '0');
    return true;
}

// Values of an operand have at most 16 bits; only a decimal can be larger.
constexpr uint32_t kMaxOperand = 0xFFFF;

// Whether the operand being resolved is the second operand of a file
// instruction with a destination: the destination. The instruction need not
// begin the line ("if ( c ) movf x f"), and its first operand may take
// several tokens ("(high) x").
bool is_destination_slot() {
    if (g_r.mnemonic < 0 || g_r.count != g_r.after_mnemonic + 1) return false;
    const OpcodeRow* row = find_opcode(g_r.t->token[g_r.mnemonic]);
    return row && row->operands == kFileDest;
}

// Whether the operand being resolved is the operand of a literal instruction,
// the one place where a byte of a label's address may stand.
bool is_literal_slot() {
    if (g_r.mnemonic < 0 || g_r.count != g_r.after_mnemonic) return false;
    const OpcodeRow* row = find_opcode(g_r.t->token[g_r.mnemonic]);
    return row && row->operands == kLiteral;
}

// "(low) label" or "(high) label" as a literal: the label's address is known
// in pass 11, which reads this form (forms/operand.h). A "#" in front of the
// selector changes nothing: the byte is a literal either way.
void write_label_byte(const char* label) {
    if (marked()) g_r.n--;
    char form[kLineBufferSize + 8];  // a token is shorter than a line
    *put_label_byte(form, g_r.sel == kSelectHigh ? kLabelHighByte : kLabelLowByte, label) = 0;
    write_token(form);
    g_r.sel = kSelectNone;
}

// `unreserved`: the caller has found w to be no reserved word.
void resolve_operand(const char* w, bool unreserved = false) {
    SymbolRecord s;
    int found = unreserved ? find_unreserved_symbol(w, s) : find_symbol(w, s);
    if (found == kSymbolReserved) {
        reserved_here(w);
        return;
    }
    if (found == kSymbolFound) {
        resolve_symbol(s);
        return;
    }
    // The destination of a file instruction may be written as a letter, w
    // or f: f is kept as a letter too and not read as the number 0x0F. It is
    // the second operand, whatever tokens the first took ("(high) x").
    if (destination_letter(w, strlen(w)) >= 0 && is_destination_slot()) {
        write_token(w);
        return;
    }
    uint32_t v;
    if (is_number(w, v)) {
        if (g_r.jump) {
            write_token(w);  // an address after CALL or GOTO stays as written
            return;
        }
        uint32_t written = v;
        if (g_r.sel == kSelectLow) v %= 256;
        if (g_r.sel == kSelectHigh) v /= 256;
        if (v != written) g_r.bankless = true;
        if (v > kMaxOperand) {
            report(Msg::kOperandBeyond, w);
            return;
        }
        write_operand(kOperandDigits, v, kNoBit);
        return;
    }
    if (resolve_bit_suffix(w)) return;
    if (g_r.sel != kSelectNone) {
        if (is_literal_slot())
            write_label_byte(w);
        else
            report(Msg::kSelectedLabel);
        return;
    }
    write_token(w);
}

const char* token_at(int i) { return i < g_r.t->count ? g_r.t->token[i] : nullptr; }

// "(" low ")" or "(" high ")" in front of an operand; or a plain bracket.
void handle_bracket() {
    const char* x = token_at(g_r.i + 1);
    Selector sel = x ? selector_of(x) : kSelectNone;
    if (sel == kSelectNone) {
        write_token("(");
        g_r.i++;  // x, if any, is handled as the next token
        return;
    }
    const char* close = token_at(g_r.i + 2);
    if (!close || close[0] != ')') {
        report(sel == kSelectLow ? PlainMessage(Msg::kLowSelector) : PlainMessage(Msg::kHighSelector));
        return;
    }
    g_r.sel = sel;
    g_r.i += 3;
    const char* operand = token_at(g_r.i);
    if (operand) {
        resolve_operand(operand);
        g_r.i++;
    }
}

// "#lbl name" or "name:": a label definition. The name must be neither
// reserved nor a defined name.
void write_label(const char* directive, const char* name) {
    SymbolRecord s;
    int found = find_symbol(name, s);
    if (found == kSymbolReserved) {
        reserved_here(name);
        return;
    }
    if (found == kSymbolFound) {
        report(Msg::kLabelNameDefined, name);
        return;
    }
    write_token(directive);
    write_token(name);
    g_r.done = true;
}

bool is_word(const char* w, const char* const* words) {
    for (; *words; words++)
        if (same_word(w, *words)) return true;
    return false;
}

void handle_hash(const char* w) {
    static const char* const kPassed[] = {"#cnf", "#dat", "#org", "#print", nullptr};
    if (w[1] == 0) {
        if (token_at(g_r.i + 1)) {
            put_text("#", 1);  // the next token follows the "#" directly
        } else {
            write_token(w);
        }
        g_r.i++;
        return;
    }
    g_r.i++;
    if (is_word(w, kPassed)) {
        write_token(w);
        return;
    }
    if (same_word(w, "#lbl")) {
        if (g_r.i != 1 || g_r.t->count != 2) {
            report(Msg::kLblLine);
            return;
        }
        write_label(w, g_r.t->token[1]);
        return;
    }
    put_text("#", 1);
    resolve_operand(w + 1);
}

// A pseudo-instruction (assemble/pseudo.h): the first word of a line, when
// no definition took its name.
bool start_pseudo(const char* w) {
    if (g_r.i != 1) return false;
    const PseudoRow* row = find_pseudo(w);
    SymbolRecord s;
    if (!row || find_unreserved_symbol(w, s) == kSymbolFound) return false;
    g_r.pseudo = row;
    write_token(w);
    g_r.after_mnemonic = g_r.count;
    return true;
}

// What a pseudo-instruction's operand may not be, by the operand's shape:
// the message, or kNone where the shape is the one its row takes. A word of
// no operand's shape is a label, or a name that nothing defined.
constexpr PlainMessage kPseudoShapeFault[][7] = {
    // kNotOperand, kRegisterShape, kWideShape, kBitShape, kLiteralShape, kWideLiteralShape, kLiteralBitShape
    {Msg::kBankselNotRegister, Msg::kNone, Msg::kBankselInt, Msg::kBankselBit, Msg::kBankselLiteral,
     Msg::kBankselLiteral, Msg::kBankselLiteral},  // kPseudoRegister
    {Msg::kNone, Msg::kPageselNotLabel, Msg::kPageselNotLabel, Msg::kPageselNotLabel, Msg::kPageselNotLabel,
     Msg::kPageselNotLabel, Msg::kPageselNotLabel},  // kPseudoLabel
};
static_assert(kLiteralBitShape == 6 && kPseudoLabel == 1, "kPseudoShapeFault follows the two enumerations");

// A pseudo-instruction takes one operand of the form its row names.
void check_pseudo_operand() {
    if (g_r.count != g_r.after_mnemonic + 1) {
        report(Msg::kPseudoOperandCount, g_r.pseudo->name);
        return;
    }
    // The operand is the last token written: it ends with its tab.
    const char* end = g_written + g_r.n - 1;
    const char* start = end;
    while (start > g_written && start[-1] != '\t') start--;
    PlainMessage fault = kPseudoShapeFault[g_r.pseudo->operand][operand_shape(start, static_cast<size_t>(end - start))];
    if (fault.id != Msg::kNone) report(fault);
}

// "#cnf address NAME" whose NAME stayed a word (nothing defines it): where
// the device has configuration options, it is taken for a misspelt one and
// named; the assembler could only call the value undefined.
void check_config_name() {
    const TokenList& t = *g_r.t;
    if (t.count != 3 || t.token[0][0] != '#' || !same_word(t.token[0], "#cnf") || config_option_count() == 0) return;
    // The value is the last token written: it ends with its tab.
    const char* start = g_written + g_r.n - 1;
    while (start > g_written && start[-1] != '\t') start--;
    if (is_name_start(start)) report(Msg::kCnfUnknownName, t.token[2]);
}

void handle_word(const char* w) {
    Reserved r = reserved_word(w);
    g_r.i++;
    if (r.kind == kLabelWord) {
        if (g_r.t->count != 1) {
            report(Msg::kLabelLine);
            return;
        }
        char name[kLineBufferSize];
        size_t k = strlen(w) - 1;
        memcpy(name, w, k);
        name[k] = 0;
        write_label("#lbl", name);
        return;
    }
    if (r.kind == kMnemonicWord) {
        g_r.mnemonic = g_r.i - 1;
        write_token(w);
        g_r.after_mnemonic = g_r.count;
        // A number after GOTO or CALL is an address and stays as written.
        if (r.opcode->flow == kFlowJump || r.opcode->flow == kFlowCall) g_r.jump = true;
        return;
    }
    if (r.kind == kSelectorWord) {
        report(Msg::kSelectorWord);
        return;
    }
    if (r.kind == kDirectiveWord) {
        report(Msg::kDirectiveWordUsed, w);
        return;
    }
    if (start_pseudo(w)) return;
    resolve_operand(w, true);
}

void handle_token() {
    const char* w = g_r.t->token[g_r.i];
    if (g_r.sel != kSelectNone) {
        report(Msg::kSelectorUse);
        return;
    }
    if (w[0] == '(') {
        handle_bracket();
    } else if (w[0] == '#') {
        handle_hash(w);
    } else if (!is_name_start(w)) {
        write_token(w);
        g_r.i++;
    } else {
        handle_word(w);
    }
}

}  // namespace

void resolve_names(const char* line, char* out) {
    split_tokens(line, '\t', kTokensAt, g_tokens);
    g_r = Resolver{};
    g_r.t = &g_tokens;
    g_r.mnemonic = -1;
    out[0] = 0;
    while (g_r.i < g_tokens.count && !failed() && !g_r.done) handle_token();
    // A selector must be followed by its operand on the same line.
    if (!failed() && g_r.sel != kSelectNone) report(Msg::kSelectorUse);
    if (!failed() && g_r.pseudo) check_pseudo_operand();
    if (!failed()) check_config_name();
    if (g_r.overflow && !record_failed()) report(Msg::kLineTooLong, static_cast<int>(kLineBufferSize) - 1);
    if (failed()) return;
    if (g_r.count == 0) {
        copy_text(out, kLineBufferSize, kNoTokens);
        return;
    }
    g_written[g_r.n - 1] = '\n';
    // The count and a tab, then the tokens, cut to the buffer.
    char* p = put_token_count(out, g_r.count);
    *p++ = '\t';
    size_t room = kLineBufferSize - 1 - static_cast<size_t>(p - out);
    size_t n = g_r.n < room ? g_r.n : room;
    memcpy(p, g_written, n);
    p[n] = 0;
}

void pass3_prepare(Run&) {}

int pass3_record(PassRecord& rec, bool&) {
    static char out[kLineBufferSize];
    if (text_count(rec.line[kSourceText]) == 0) return 0;
    resolve_names(rec.line[kSourceText], out);
    if (g_r.bankless) mark_line(rec.pos, kMarkBankless);
    write_line(rec.line[kSourceHeader]);
    const char* message = record_error_text();
    write_line(message ? message : out);
    return 1;
}

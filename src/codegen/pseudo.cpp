// The lines of the pseudo-instructions (assemble/pseudo.h): banksel's bcf and
// bsf lines on STATUS.RP0 and RP1, pagesel's one line that pass 11 encodes.
// Each writes as few lines as the device needs: one per bit that tells its
// banks or pages apart, none where it has only one.
#include "assemble/pseudo.h"

#include "base/bank_map.h"
#include "base/diag.h"
#include "base/run.h"
#include "codegen/codegen.h"
#include "defs/symbols.h"
#include "forms/operand.h"

namespace {

// The bits that tell `count` banks or pages apart.
int select_bits(int count) {
    int bits = 0;
    while ((1 << bits) < count) bits++;
    return bits;
}

// The banks of the device: those of its map (#MIRROR); without a map two,
// or four where the program names the bit STATUS.RP1.
int device_banks() {
    if (bank_map_known()) return bank_map_banks();
    return g_generating->status_bits.rp1_bit != kNoStatusBit ? 4 : 2;
}

// The pages of the program memory, MAXROMSIZE words.
int device_pages() { return (g_generating->settings.maxromsize + kPageWords - 1) / kPageWords; }

// One bcf or bsf line per bit, from the row's first bit up, each setting
// the bit to that bit of `value`. No line at all drops the record.
int select_lines(const PseudoRow& row, int value, int bits) {
    static const char* const kClearOrSet[] = {"bcf ", "bsf "};
    if (bits == 0) return kDropRecord;
    for (int b = 0; b < bits; b++) {
        LineText line = begin_line();
        add_string(line, kClearOrSet[(value >> b) & 1]);
        char operand[16];
        char* end =
            put_operand(operand, kRegisterPrefix, static_cast<uint32_t>(row.reg), kOperandDigits, row.first_bit + b);
        add_text(line, operand, static_cast<size_t>(end - operand));
        end_line(line);
    }
    return g_line_count;
}

// banksel %hhhh: the register's bank, address / 80h, which the device must
// have. Pass 3 has checked that the operand is a register.
int generate_banksel(const PseudoRow& row) {
    int bank = static_cast<int>(operand_number(g_word[1]) / kBankWords);
    int banks = device_banks();
    if (bank >= banks) {
        report(Msg::kBankselNoBank, bank);
        return kPassOn;
    }
    return select_lines(row, bank, select_bits(banks));
}

// pagesel label: its one line stays "pagesel label" until pass 11, which
// knows the label's address and makes it bcf or bsf PCLATH<3>. A program
// holds at most 4096 words (1000h): every label lies below 1000h, so its
// PCLATH<4> is 0, and nothing the language places sets that bit (it is 0
// from reset): no line for it.
int generate_pagesel(const PseudoRow& row) {
    if (select_bits(device_pages()) == 0) return kDropRecord;
    return emit_words(row.name, g_word[1]);
}

// Indexed by PseudoId.
int (*const kGenerators[])(const PseudoRow&) = {generate_banksel, generate_pagesel};
static_assert(sizeof kGenerators / sizeof kGenerators[0] == kPseudoCount);

}  // namespace

int generate_pseudo(const PseudoRow& row) { return kGenerators[row.id](row); }

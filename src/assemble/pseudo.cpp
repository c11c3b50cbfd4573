#include "assemble/pseudo.h"

#include <cstring>

#include "base/text.h"

namespace {

constexpr int kStatus = 0x03, kRp0 = 5;
constexpr int kPclath = 0x0A, kPclathPage = 3;

constexpr PseudoRow kPseudos[] = {
    {kBanksel, "banksel", kPseudoRegister, kStatus, kRp0},
    {kPagesel, "pagesel", kPseudoLabel, kPclath, kPclathPage},
};

constexpr bool rows_follow_ids() {
    for (int k = 0; k < kPseudoCount; k++)
        if (kPseudos[k].id != k) return false;
    return sizeof kPseudos / sizeof kPseudos[0] == kPseudoCount;
}
static_assert(rows_follow_ids());

}  // namespace

const PseudoRow* find_pseudo(const char* word, size_t n) {
    for (const PseudoRow& row : kPseudos)
        if (same_word_n(word, n, row.name)) return &row;
    return nullptr;
}

// Asked for the first word of every line: a word whose first letter starts
// no row is turned away before it is measured or compared.
const PseudoRow* find_pseudo(const char* word) {
    char first = static_cast<char>(word[0] | 0x20);
    for (const PseudoRow& row : kPseudos)
        if (first == row.name[0] && same_word(word, row.name)) return &row;
    return nullptr;
}

const PseudoRow& pseudo_row(PseudoId id) { return kPseudos[id]; }

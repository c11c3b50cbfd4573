// Flag bookkeeping of pass 9: which of the STATUS flags Z and C the last
// statement left describing its result, so that a flag test can warn when it
// reads a flag that means nothing.
#include <iterator>

#include "assemble/opcodes.h"
#include "base/diag.h"
#include "base/text.h"
#include "codegen/codegen.h"
#include "codegen/shape_template.h"
#include "forms/letters.h"

FlagState g_flag_state;

namespace {

// Indexed by the Z and C bits of an opcode's StatusEffect.
const char* const kFlagPatterns[] = {"___", "Z__", "_C_", "ZC_"};
static_assert(kSetsZ == 1 && kSetsC == 2 && std::size(kFlagPatterns) == (kSetsZ | kSetsC) + 1,
              "kFlagPatterns follows the Z and C bits of StatusEffect");

}  // namespace

int flag_effect(const char* mnemonic) {
    const OpcodeRow* row = find_opcode(mnemonic);
    return row ? row->sets & (kSetsZ | kSetsC) : 0;
}

const char* flag_pattern(int effect_class) {
    bool known = effect_class >= 0 && effect_class < static_cast<int>(std::size(kFlagPatterns));
    return kFlagPatterns[known ? effect_class : 0];
}

void reset_flags() { g_flag_state = FlagState{false, false}; }

void note_flags(const char* pattern) {
    if (pattern[0] == 'Z') g_flag_state.z_valid = true;
    if (pattern[0] && pattern[1] == 'C') g_flag_state.c_valid = true;
}

void check_z_flag() {
    if (!g_flag_state.z_valid) report(Msg::kZFlagUnset);
}

void check_c_flag() {
    if (!g_flag_state.c_valid) report(Msg::kCFlagUnset);
}

namespace {

// A register or W on its own: code whose only purpose is to set Z from the
// value, for a flag test that follows.
// shape, operators, literal, lines, flags, warning
const ShapeRow kRegisterTests[] = {
    {"0", "", nullptr, "movf r0 #1", "Z__", kNoWarning},
    {"w", "", nullptr, "iorlw #0", "Z__", kNoWarning},
};

}  // namespace

int generate_register_test() {
    int lines = run_shapes(kRegisterTests, rows_of(kRegisterTests), ShapeInput{g_statement.kind_line, 0});
    return lines == kNoShape ? unrecognised_statement() : lines;
}

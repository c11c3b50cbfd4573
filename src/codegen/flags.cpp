// Flag bookkeeping of pass 9: which of the STATUS flags Z and C the last
// statement left describing its result, so that a flag test can warn when it
// reads a flag that means nothing.
#include "assemble/opcodes.h"
#include "codegen/codegen.h"
#include "base/diag.h"
#include "base/text.h"
#include "forms/letters.h"

FlagState g_flag_state;

namespace {

const char* const kFlagPatterns[] = {"___", "Z__", "_C_", "ZC_"};

}  // namespace

int flag_effect(const char* mnemonic) {
    const OpcodeRow* row = find_opcode(mnemonic);
    return row ? row->sets & (kSetsZ | kSetsC) : 0;
}

const char* flag_pattern(int effect_class) {
    return effect_class >= 0 && effect_class <= 3 ? kFlagPatterns[effect_class] : kFlagPatterns[0];
}

void reset_flags() { g_flag_state = FlagState{false, false}; }

void note_flags(const char* pattern) {
    if (pattern[0] == 'Z') g_flag_state.z_valid = true;
    if (pattern[0] && pattern[1] == 'C') g_flag_state.c_valid = true;
}

void check_z_flag() {
    if (!g_flag_state.z_valid) set_warning(":(警告)直前の式では Z フラグは無変化／不定です\n");
}

void check_c_flag() {
    if (!g_flag_state.c_valid) set_warning(":(警告)直前の式では C フラグは無変化／不定です\n");
}

// A register or W on its own: code whose only purpose is to set Z from the
// value, for a flag test that follows.
int generate_register_test() {
    const char* kind = g_statement.kind_line;
    if (kind[0] == kKindRegister && kind[1] == 0) {
        note_flags("Z__");
        return emit_words("movf", g_word[0], "#1");
    }
    if (kind[0] == kKindW && kind[1] == 0) {
        note_flags("Z__");
        return emit_words("iorlw", "#0");
    }
    return unrecognised_statement();
}

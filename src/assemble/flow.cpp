/*
 * Decides where control goes after one instruction from its table row, and reads the two jump
 * operands resolved by position: a relative "+N" and a one-digit local label.
 */
#include "assemble/flow.h"

#include "forms/instruction.h"

FlowStep instruction_flow(const OpcodeRow& row, int a, int target) {
    switch (row.flow) {
    case kFlowNext: return FlowStep{kFlowGoesOn, a + 1, a + 1, 0};
    // A skip has two successors, so the range covers both: at 0x10 it gives [0x11, 0x12].
    case kFlowSkip: return FlowStep{kFlowGoesOn, a + 1, a + 2, 0};
    case kFlowJump: return FlowStep{kFlowJumps, 0, 0, target};
    case kFlowCall: return FlowStep{kFlowCalls, a + 1, a + 1, target};
    case kFlowReturn: return FlowStep{kFlowReturns, 0, 0, 0};
    }
    return FlowStep{kFlowStops, 0, 0, 0};
}

bool relative_distance(const char* operand, size_t n, int& distance) {
    if (n < 2 || operand[0] != '+') return false;
    long value = 0;
    for (size_t k = 1; k < n; k++) {
        if (operand[k] < '0' || operand[k] > '9') return false;
        value = value * 10 + (operand[k] - '0');
        // Capping after each digit keeps the value from overflowing however many digits follow.
        if (value > 0xFFFFF) value = 0xFFFFF;
    }
    distance = static_cast<int>(value);
    return true;
}

int relative_words(int distance, const char* const* following, int count) {
    int words = distance;
    // Each marker lowers words, which also shortens the loop: distance 3 with a marker first gives
    // 2.
    for (int j = 1; j < words && j <= count; j++)
        if (is_marker(following[j - 1])) words--;
    return words;
}

bool is_local_reference(const char* operand, size_t n) {
    char d = static_cast<char>(operand[1] | 0x20);
    return n == 2 && operand[0] >= '0' && operand[0] <= '9' && (d == 'f' || d == 'b');
}

// Where control goes after one instruction, decided from the instruction
// table's flow column, and the jump operands the assembler resolves by
// position (a relative jump "+N", a local label "1f"/"1b"). The check of
// banks and pages follows placed words with it, the increment/decrement-and-
// test rewrite of pass 10 follows instruction lines: each finds a jump's
// target its own way, neither keeps its own copy of the rule.
#pragma once

#include "assemble/opcodes.h"

enum FlowKind : unsigned char {
    kFlowGoesOn,   // to each address of [first, last]: the next word, or the two of a skip
    kFlowJumps,    // to target (goto)
    kFlowCalls,    // to target, and back to first when the subroutine returns
    kFlowReturns,  // to the address on the stack (return, retlw, retfie)
    kFlowTable,    // a computed jump through PCL: to each entry of the retlw/goto run [first, last]
    kFlowStops,    // nowhere known: a computed jump without a run of entries, or an address holding no instruction
};

struct FlowStep {
    FlowKind kind;
    int first, last;  // kFlowGoesOn and kFlowTable: the addresses; kFlowCalls: the return address
    int target;       // kFlowJumps and kFlowCalls
};

// The flow after the instruction of that row at address a, whose operand
// (goto, call) is the address target. A computed jump (a write of PCL) is
// not seen here: its caller knows where the instruction writes.
FlowStep instruction_flow(const OpcodeRow& row, int a, int target);

// A relative jump's operand, "+" and a decimal number N (n bytes at
// operand): N, capped at 0xFFFFF. False for any other operand.
bool relative_distance(const char* operand, size_t n, int& distance);

// How many words ahead a relative jump of that distance lands: N less one
// for every marker line among the lines of its group that it passes over
// (a marker took the place of an instruction: a count of lines becomes a
// count of words). `following` are the lines of the group after the jump.
int relative_words(int distance, const char* const* following, int count);

// Whether the n bytes at operand name a local label: a digit, then "f"
// (forward) or "b" (backward) in either case.
bool is_local_reference(const char* operand, size_t n);
inline bool is_forward_reference(const char* operand) { return (operand[1] | 0x20) == 'f'; }

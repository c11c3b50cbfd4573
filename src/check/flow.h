// The control flow of the placed program: where execution goes after each
// placed word, read from the instruction table's flow column and the
// operands the encoder kept.
#pragma once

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

// Takes the placed program and reads the label table: where the program's
// labels stand. Before flow_step.
struct Images;
void flow_prepare(const Images& images);

// The flow after the placed word at address a.
FlowStep flow_step(int a);

// Whether the placed word at a writes PCL: a computed jump.
bool writes_pcl(int a);

// The low seven bits of the core registers, which every bank maps to the
// same register.
constexpr int kIndfLow = 0x00, kPclLow = 0x02, kStatusLow = 0x03, kFsrLow = 0x04, kPclathLow = 0x0A;

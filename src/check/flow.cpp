#include "check/flow.h"

#include "assemble/images.h"
#include "assemble/opcodes.h"

namespace {

bool placed(int a) { return a >= 0 && a < kProgramWords && g_placed[a].op != kNotPlaced; }

// The result of a file instruction goes to its register: movwf and clrf
// always, the others with destination 1, the bit instructions bcf and bsf.
bool writes_register(const PlacedWord& p) {
    const OpcodeRow& row = opcode_row(static_cast<OpcodeId>(p.op));
    switch (row.operands) {
    case kFile: return true;
    case kFileDest: return p.bit == 1;
    case kBit: return p.op == kBcf || p.op == kBsf;
    default: return false;
    }
}

// The entries of a computed jump: the run of retlw and goto words after it.
int table_end(int a) {
    int last = a;
    while (placed(last + 1) && (g_placed[last + 1].op == kRetlw || g_placed[last + 1].op == kGoto)) last++;
    return last;
}

}  // namespace

bool writes_pcl(int a) {
    const PlacedWord& p = g_placed[a];
    return placed(a) && p.reg >= 0 && (p.reg & 0x7F) == kPclLow && writes_register(p);
}

FlowStep flow_step(int a) {
    if (!placed(a)) return FlowStep{kFlowStops, 0, 0, 0};
    const PlacedWord& p = g_placed[a];
    if (writes_pcl(a)) {
        int last = table_end(a);
        return last > a ? FlowStep{kFlowTable, a + 1, last, 0} : FlowStep{kFlowStops, 0, 0, 0};
    }
    switch (opcode_row(static_cast<OpcodeId>(p.op)).flow) {
    case kFlowNext: return FlowStep{kFlowGoesOn, a + 1, a + 1, 0};
    case kFlowSkip: return FlowStep{kFlowGoesOn, a + 1, a + 2, 0};
    case kFlowJump: return FlowStep{kFlowJumps, 0, 0, p.value};
    case kFlowCall: return FlowStep{kFlowCalls, a + 1, a + 1, p.value};
    case kFlowReturn: return FlowStep{kFlowReturns, 0, 0, 0};
    }
    return FlowStep{kFlowStops, 0, 0, 0};
}

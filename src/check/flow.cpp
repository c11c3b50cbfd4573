#include "check/flow.h"

#include <cstring>

#include "assemble/labels.h"
#include "assemble/opcodes.h"
#include "base/arena.h"
#include "base/run.h"

namespace {

const PlacedWord* g_placed;  // the placed program flow_prepare was given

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

// The addresses that carry a label of the program.
bool (&g_labelled)[kProgramWords] = work_buffer<bool[kProgramWords]>();

bool is_entry(int a) { return placed(a) && (g_placed[a].op == kRetlw || g_placed[a].op == kGoto); }

// The entries of a computed jump: the run of retlw and goto words after it,
// up to a word with a label of its own (the next subroutine, not an entry).
int table_end(int a) {
    int last = a;
    while (is_entry(last + 1) && !(last > a && g_labelled[last + 1])) last++;
    return last;
}

}  // namespace

void flow_prepare(const Images& images) {
    g_placed = images.placed;
    memset(&g_labelled, 0, sizeof g_labelled);
    for (int k = 0; k < label_count(); k++) {
        LabelRecord l = label_at(k);
        if (l.kind != kLabelSystem && l.address >= 0 && l.address < kProgramWords) g_labelled[l.address] = true;
    }
}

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
    return instruction_flow(opcode_row(static_cast<OpcodeId>(p.op)), a, p.value);
}

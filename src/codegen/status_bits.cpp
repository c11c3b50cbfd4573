// The STATUS register and the numbers of its Z, C, RP0 and RP1 bits, taken
// once per run from the bit definitions STATUS.ZERO, STATUS.CARY, STATUS.RP0
// and STATUS.RP1.
#include "codegen/codegen.h"
#include "defs/symbols.h"

namespace {

// The bit number of a bit definition; the address goes to *address when
// given. False with the fault when the name is missing or no bit.
bool status_bit(const char* name, int& bit, int* address, StatusBitFault& fault) {
    SymbolRecord found;
    int how = find_symbol(name, found);
    if (how != kSymbolFound) {
        fault = StatusBitFault{Msg::kStatusBitUndefined, name};
        return false;
    }
    if (!is_bit_kind(found.kind)) {
        fault = StatusBitFault{Msg::kStatusBitNotBit, name};
        return false;
    }
    bit = found.kind;
    if (address) *address = static_cast<int>(found.value);
    return true;
}

}  // namespace

bool setup_status_bits(StatusBits& s, StatusBitFault& fault) {
    // RP1 names the upper banks of a chip that has them; a program that does
    // not define it has two banks (without a #MIRROR map).
    SymbolRecord rp1;
    bool has_rp1 = find_symbol("STATUS.RP1", rp1) == kSymbolFound && is_bit_kind(rp1.kind);
    s.rp1_bit = has_rp1 ? rp1.kind : kNoStatusBit;
    return status_bit("STATUS.ZERO", s.z_bit, &s.status_address, fault) &&
           status_bit("STATUS.CARY", s.c_bit, nullptr, fault) && status_bit("STATUS.RP0", s.rp0_bit, nullptr, fault);
}

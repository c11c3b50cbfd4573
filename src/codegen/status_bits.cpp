// The STATUS register and the numbers of its Z, C and RP0 bits, taken once
// per run from the bit definitions STATUS.ZERO, STATUS.CARY and STATUS.RP0.
#include "codegen/codegen.h"
#include "defs/symbols.h"

StatusBits g_status_bits;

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

bool setup_status_bits(StatusBitFault& fault) {
    StatusBits& s = g_status_bits;
    return status_bit("STATUS.ZERO", s.z_bit, &s.status_address, fault) &&
           status_bit("STATUS.CARY", s.c_bit, nullptr, fault) && status_bit("STATUS.RP0", s.rp0_bit, nullptr, fault);
}

// The STATUS register and the numbers of its Z, C and RP0 bits are taken
// from the bit definitions STATUS.ZERO, STATUS.CARY and STATUS.RP0. Until
// the symbol table exists no name can be found, so the set-up reports the
// first one as undefined.
#include "codegen/codegen.h"
#include "driver/diag.h"

StatusBits g_status_bits;

bool setup_status_bits() {
    g_status_bits = StatusBits{0, 0, 0, 0};
    set_error(kError, ":%s が未定義\n", "STATUS.ZERO");
    return false;
}

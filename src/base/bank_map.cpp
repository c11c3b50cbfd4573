#include "base/bank_map.h"

#include <cstdint>

namespace {

// A forest over the addresses: each points at a lower address of the same
// register, the lowest at itself.
uint16_t g_parent[kDataAddresses];
int g_banks;

int root(int a) {
    while (g_parent[a] != a) a = g_parent[a] = g_parent[g_parent[a]];
    return a;
}

}  // namespace

void bank_map_reset() {
    for (int a = 0; a < kDataAddresses; a++) g_parent[a] = static_cast<uint16_t>(a);
    g_banks = 0;
}

void bank_map_join(int a, int b) {
    int ra = root(a), rb = root(b);
    if (ra < rb)
        g_parent[rb] = static_cast<uint16_t>(ra);
    else
        g_parent[ra] = static_cast<uint16_t>(rb);
    int highest = (a > b ? a : b) / kBankSize + 1;
    if (highest > g_banks) g_banks = highest;
}

int bank_register(int address) { return root(address); }

bool bank_map_known() { return g_banks > 0; }

int bank_map_banks() { return g_banks; }

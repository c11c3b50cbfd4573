/*
 * Checks the symbol table: adding records, looking names up, counting them, and printing the
 * listing. A lookup returns the first record added under a name, and names differ by case. The
 * listing is caught through an output sink whose callback appends into a string. Each test clears
 * the table first so records left by another test do not count.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/diag.h"
#include "base/output.h"
#include "defs/symbols.h"

namespace {

// Sink callback: appends each written chunk to the std::string passed as ctx, so the whole listing
// can be compared as one string.
void collect(void* ctx, const char* data, size_t n) { static_cast<std::string*>(ctx)->append(data, n); }

TEST(SymbolTable, FirstRecordWinsAndCaseCounts) {
    clear_symbols();
    ASSERT_TRUE(add_symbol(kSymbolDef, 1, "x"));
    // A second record under "x" is still accepted, but the lookup at the find below returns the
    // first one.
    ASSERT_TRUE(add_symbol(kSymbolChar, 2, "x"));
    ASSERT_TRUE(add_symbol(kSymbolInt, 0x12345, "X"));
    SymbolRecord s;
    ASSERT_EQ(find_symbol("x", s), kSymbolFound);
    EXPECT_EQ(s.kind, kSymbolDef);
    EXPECT_EQ(s.value, 1u);
    ASSERT_EQ(find_symbol("X", s), kSymbolFound);
    EXPECT_EQ(s.value, 0x2345u);  // values are kept in 16 bits
    EXPECT_EQ(find_symbol("y", s), kSymbolNone);
    EXPECT_EQ(find_symbol("", s), kSymbolNone);
    // Resets the count so that the check after the reserved lookup sees only what that lookup
    // recorded.
    clear_record_diagnostics();
    EXPECT_EQ(find_symbol("movwf", s), kSymbolReserved);
    EXPECT_EQ(record_diagnostic_count(), 0);  // the caller reports it
    EXPECT_EQ(symbol_count(), 3);
    // Three one-letter records, the repeated "x" included, take 18 bytes.
    EXPECT_EQ(symbol_bytes(), 3 * 6);
}

TEST(SymbolTable, Listing) {
    clear_symbols();
    add_symbol(kSymbolDef, 0x20, "N");
    // Kind 3 is a plain number here; the listing prints it as bitdef(3).
    add_symbol(3, 0x05, "F");
    add_symbol(kSymbolChar, 0x0C, "c");
    add_symbol(kSymbolInt, 0x0D, "i");
    std::string out;
    output_begin(OutputSink{collect, &out});
    dump_symbols();
    // Flushes so that everything dump_symbols wrote has reached collect before out is compared.
    output_flush();
    EXPECT_EQ(out,
              "No.  Type      Data   Name\n"
              "   1 def       0x0020 N\n"
              "   2 bitdef(3) 0x0005 F\n"
              "   3 char      0x000C c\n"
              "   4 int       0x000D i\n");
    // Leaves the table empty for whatever runs next.
    clear_symbols();
}

}  // namespace

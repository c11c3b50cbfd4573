/*
 * Pass 2's handling of configuration words built from option names is checked here. #CNF_OPTION
 * lines fill a table of named options, each with its word address, field mask and value, and a
 * #cnf line that joins names with & becomes the AND of their values. Each directive runs through
 * process_directive, and the test compares either the pass-2 line it produced or the message it
 * reported. pass2_prepare comes first in each test because it empties the option table; the lines
 * of kDevice then give nine options over two words.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "base/diag.h"
#include "defs/config_options.h"
#include "defs/defs.h"
#include "diag_helpers.h"
#include "test_run.h"

namespace {

// A device of two configuration words, as its device file states them.
const char* const kDevice[] = {
    "#DEF _CONFIG1 2007\n",
    "#DEF _CONFIG2 2008\n",
    "#DEF _IDLOC0 2000\n",
    "#CNF_OPTION 2007 0003 _LP_OSC 3FFC\n",
    "#CNF_OPTION 2007 0003 _XT_OSC 3FFD\n",
    "#CNF_OPTION 2007 0003 _RC_OSC 3FFF\n",
    "#CNF_OPTION 2007 0004 _WDT_OFF 3FFB\n",
    "#CNF_OPTION 2007 0004 _WDTE_OFF 3FFB\n",
    "#CNF_OPTION 2007 0004 _WDT_ON 3FFF\n",
    "#CNF_OPTION 2007 2000 _CP_ON 1FFF\n",
    "#CNF_OPTION 2008 0100 _BOR21V 3EFF\n",
    "#CNF_OPTION 2008 0100 _BOR40V 3FFF\n",
};

// The pass-2 line of a line, or the message it reported.
std::string pass2(const char* line) {
    static char out[1024];
    // Clearing first keeps a message from an earlier line from being read as this line's.
    clear_record_diagnostics();
    process_directive(line, out, test_run().settings);
    // When a message was reported it is returned instead of the line, so one string compares both
    // outcomes.
    std::string error = record_error();
    return error.empty() ? std::string(out) : error;
}

// The expected text of a message that names the offending word, built with format_message and 0 as
// its number.
std::string message(TextMessage m, const char* name) {
    char text[kMessageSize];
    format_message(text, sizeof text, m.id, name, 0);
    return text;
}

std::string message(PlainMessage m) {
    char text[kMessageSize];
    format_message(text, sizeof text, m.id, nullptr, 0);
    return text;
}

// Each device line is consumed whole: pass 2 writes " 0\n", a line of no tokens, and the assertion
// stops the test at the first line that gives anything else.
void load_device() {
    pass2_prepare(test_run());
    for (const char* line : kDevice) ASSERT_EQ(pass2(line), " 0\n") << line;
}

TEST(ConfigNames, WordFromNames) {
    load_device();
    // Nine of the lines are #CNF_OPTION; the #DEF lines only give _CONFIG1, _CONFIG2 and _IDLOC0
    // their addresses.
    EXPECT_EQ(config_option_count(), 9);
    struct Case {
        const char* line;
        std::string expect;
    } cases[] = {
        // The value is the AND of the options; other fields stay 1.
        {"#cnf _CONFIG1 _XT_OSC & _WDT_OFF\n", " 3\t#cnf\t_CONFIG1\t3FF9h\n"},
        {"#CNF _CONFIG1 _WDT_OFF & _XT_OSC & _CP_ON\n", " 3\t#CNF\t_CONFIG1\t1FF9h\n"},
        {"#cnf _CONFIG1 _RC_OSC\n", " 3\t#cnf\t_CONFIG1\t3FFFh\n"},
        {"#cnf 2008 _BOR21V\n", " 3\t#cnf\t2008\t3EFFh\n"},
        {"#cnf 2007h _LP_OSC & _CP_ON\n", " 3\t#cnf\t2007h\t1FFCh\n"},
        // The value as a number, or a name the later passes resolve: as ever.
        {"#cnf _CONFIG1 3F71\n", " 3\t#cnf\t_CONFIG1\t3F71\n"},
        {"#cnf _CONFIG1 MYWORD\n", " 3\t#cnf\t_CONFIG1\tMYWORD\n"},
        {"#cnf _CONFIG1\n", message(Msg::kCnfCount)},
        // Names are compared with regard to case.
        {"#cnf _CONFIG1 _xt_osc & _WDT_OFF\n", message(Msg::kCnfUnknownName, "_xt_osc")},
        {"#cnf _CONFIG1 _XT_OSC & _WDT_OF\n", message(Msg::kCnfUnknownName, "_WDT_OF")},
        {"#cnf _CONFIG1 3F71 & _WDT_OFF\n", message(Msg::kCnfUnknownName, "3F71")},
        // Each name an option of the word at the address.
        {"#cnf _CONFIG1 _XT_OSC & _BOR21V\n", message(Msg::kCnfOtherWord, "_BOR21V")},
        {"#cnf _CONFIG2 _BOR21V & _XT_OSC\n", message(Msg::kCnfOtherWord, "_XT_OSC")},
        {"#cnf _IDLOC0 _XT_OSC\n", message(Msg::kCnfOtherWord, "_XT_OSC")},
        {"#cnf 2010 _XT_OSC\n", message(Msg::kCnfOtherWord, "_XT_OSC")},
        // A field once.
        {"#cnf _CONFIG1 _XT_OSC & _LP_OSC\n", message(Msg::kCnfFieldTwice, "_LP_OSC")},
        {"#cnf _CONFIG1 _WDT_OFF & _XT_OSC & _WDTE_OFF\n", message(Msg::kCnfFieldTwice, "_WDTE_OFF")},
        {"#cnf _CONFIG1 _XT_OSC & _WDT_OFF & _XT_OSC\n", message(Msg::kCnfNameTwice, "_XT_OSC")},
        // Names and "&" alternate; the line ends with a name.
        {"#cnf _CONFIG1 & _XT_OSC\n", message(Msg::kCnfNameOrder, "&")},
        {"#cnf _CONFIG1 _XT_OSC &\n", message(Msg::kCnfNameOrder, "&")},
        {"#cnf _CONFIG1 _XT_OSC & & _WDT_OFF\n", message(Msg::kCnfNameOrder, "&")},
        {"#cnf _CONFIG1 _XT_OSC _WDT_OFF\n", message(Msg::kCnfNameOrder, "_WDT_OFF")},
        {"#cnf _CONFIG1 _XT_OSC & _WDT_OFF _CP_ON\n", message(Msg::kCnfNameOrder, "_CP_ON")},
        // The first fault from the left is the one named.
        {"#cnf _CONFIG1 _NONE & _BOR21V\n", message(Msg::kCnfUnknownName, "_NONE")},
        // The address must be known when the line is read.
        {"#cnf LATER _XT_OSC\n", message(Msg::kCnfUndefined)},
    };
    // For "_XT_OSC & _WDT_OFF", 3FFD AND 3FFB is 3FF9, written with an h suffix while the address
    // token keeps its written form; adding _CP_ON (1FFF) clears bit 13 and gives 1FF9.
    for (const Case& c : cases) EXPECT_EQ(pass2(c.line), c.expect) << c.line;
}

// With an empty option table a single name after the address is left for later passes to resolve,
// but two names joined by & are a wrong token count.
TEST(ConfigNames, WithoutOptionsTheCountIsWrong) {
    pass2_prepare(test_run());
    EXPECT_EQ(pass2("#cnf 2007 _XT_OSC & _WDT_OFF\n"), message(Msg::kCnfCount));
    EXPECT_EQ(pass2("#cnf 2007 _XT_OSC\n"), " 3\t#cnf\t2007\t_XT_OSC\n");
}

TEST(ConfigNames, OptionLines) {
    pass2_prepare(test_run());
    struct Case {
        const char* line;
        std::string expect;
    } cases[] = {
        {"#CNF_OPTION 2007 0003 _XT_OSC 3FFD\n", " 0\n"},
        {"#cnf_option 200F 3FFF _ALL 0000\n", " 0\n"},
        {"#CNF_OPTION 2007 0003 _XT_OSC 3FFD\n", message(Msg::kCnfOptionTwice, "_XT_OSC")},
        {"#CNF_OPTION 2007 0003 _HS_OSC\n", message(Msg::kCnfOptionCount)},
        {"#CNF_OPTION 2007 0003 _HS_OSC 3FFE 1\n", message(Msg::kCnfOptionCount)},
        {"#CNF_OPTION 1FFF 0003 _HS_OSC 3FFE\n", message(Msg::kCnfOptionValue)},
        {"#CNF_OPTION 2010 0003 _HS_OSC 3FFE\n", message(Msg::kCnfOptionValue)},
        {"#CNF_OPTION 2007 0000 _HS_OSC 3FFE\n", message(Msg::kCnfOptionValue)},
        {"#CNF_OPTION 2007 4000 _HS_OSC 3FFE\n", message(Msg::kCnfOptionValue)},
        {"#CNF_OPTION 2007 0003 _HS_OSC 4000\n", message(Msg::kCnfOptionValue)},
        // A name that reads as a number could not be told from a value.
        {"#CNF_OPTION 2007 0003 3FFEh 3FFE\n", message(Msg::kCnfOptionName, "3FFEh")},
        {"#CNF_OPTION 2007 0003 (X 3FFE\n", message(Msg::kCnfOptionName, "(X")},
        {"#CNF_OPTION 2007 0003 _NAME_OF_THIRTY_TWO_CHARACTERS__ 3FFE\n",
         message(Msg::kCnfOptionName, "_NAME_OF_THIRTY_TWO_CHARACTERS__")},
        {"#CNF_OPTION 2007 0003 _NAME_OF_THIRTY_ONE_CHARACTERS_ 3FFE\n", " 0\n"},
    };
    // Three lines are taken: _XT_OSC, _ALL and the 31-character name. Addresses 1FFF and 2010 are
    // refused while 2007 and 200F are taken; a mask of 0 or 4000 and a value of 4000 are refused
    // too. The repeated _XT_OSC does not replace the first entry, whose fields are checked below.
    for (const Case& c : cases) EXPECT_EQ(pass2(c.line), c.expect) << c.line;
    EXPECT_EQ(config_option_count(), 3);
    const ConfigOption* o = find_config_option("_XT_OSC");
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->word, 0x2007);
    EXPECT_EQ(o->mask, 0x0003);
    EXPECT_EQ(o->value, 0x3FFD);
    // Pass 2 starts with an empty table.
    pass2_prepare(test_run());
    EXPECT_EQ(config_option_count(), 0);
    EXPECT_EQ(find_config_option("_XT_OSC"), nullptr);
}

TEST(ConfigNames, FullTable) {
    pass2_prepare(test_run());
    char line[64];
    // The table is filled to kMaxConfigOptions with distinct names _O0, _O1 and on, all on one
    // field of one word.
    for (int k = 0; k < kMaxConfigOptions; k++) {
        snprintf(line, sizeof line, "#CNF_OPTION 2007 0001 _O%d 3FFE\n", k);
        ASSERT_EQ(pass2(line), " 0\n");
    }
    char full[kMessageSize];
    format_message(full, sizeof full, Msg::kCnfOptionsFull, nullptr, kMaxConfigOptions);
    // One more option is fatal; the message carries the table size as its number, and the count
    // stays at the maximum.
    EXPECT_EQ(pass2("#CNF_OPTION 2007 0001 _ONE_MORE 3FFE\n"), full);
    EXPECT_EQ(record_level(), kFatal);
    EXPECT_EQ(config_option_count(), kMaxConfigOptions);
}

}  // namespace

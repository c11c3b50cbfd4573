/*
 * Checks pass 11 through assemble from encoder_helpers, which runs both readings over constructed
 * groups. The checks cover the result lines, the program image, the placed words and the address
 * pointer. The cases take in the word of every mnemonic, operand refusals, label, relative and
 * numeric jump targets, local and system labels, #org, #dat, #cnf and #print, the obj_list column
 * and the line and address limits. The last case covers pass11_record's reporting. A result line
 * is either an address with its line, or the message that replaced the line.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "assemble/opcodes.h"
#include "base/diag.h"
#include "diag_helpers.h"
#include "encoder_helpers.h"
#include "test_run.h"

namespace {

// Lines kept as written carry it in the result, while jump lines, whose target is rewritten as
// #address, end in a bare line feed.
const char* kPad = "          \n";  // what pass 10 puts behind every line

struct WordCase {
    const char* line;
    int word;
};

// One instruction at address 0; every class, every mnemonic.
TEST(Pass11Encoder, Words) {
    default_settings();
    // For example, bsf %0003.5 gives 0x1683: bsf's 0x1400, plus bit 5 shifted left by 7 (0x280),
    // plus register 3. Only the low seven register bits enter the word, so bcf %0083.5 gives
    // 0x1283. A missing destination means f (addwf %0020 gives 0x07A0), and w/W and f/F stand for
    // 0 and 1.
    const WordCase cases[] = {
        {"nop", 0x0000},
        {"return", 0x0008},
        {"retfie", 0x0009},
        {"sleep", 0x0063},
        {"clrwdt", 0x0064},
        {"clrw", 0x0103},
        {"movwf %0021", 0x00A1},
        {"clrf %00A0", 0x01A0},
        {"subwf %0020 #0", 0x0220},
        {"decf %0020 #1", 0x03A0},
        {"iorwf %0030", 0x04B0},
        {"andwf %0031 #0", 0x0531},
        {"xorwf %0032 #1", 0x06B2},
        {"addwf %0020", 0x07A0},
        {"addwf %0020 #0", 0x0720},
        {"movf %0020 #0", 0x0820},
        {"comf %0022 #1", 0x09A2},
        {"incf %007F #0", 0x0A7F},
        {"decfsz %0040 #1", 0x0BC0},
        {"rrf %0041 #0", 0x0C41},
        {"rlf %0042", 0x0DC2},
        {"swapf %0043 #0", 0x0E43},
        {"incfsz %00FF #1", 0x0FFF},
        {"bcf %0083.5", 0x1283},
        {"bsf %0003.5", 0x1683},
        {"bsf %0003 #5", 0x1683},
        {"btfsc %0003.2", 0x1903},
        {"btfss %0003.7", 0x1F83},
        {"btfss %0020 #0", 0x1C20},
        {"movlw #0041", 0x3041},
        {"retlw #00FF", 0x34FF},
        {"iorlw #0080", 0x3880},
        {"andlw #000F", 0x390F},
        {"xorlw #0001", 0x3A01},
        {"sublw #0002", 0x3C02},
        {"addlw #0003", 0x3E03},
        {"MOVLW #0041", 0x3041},
        {"movlw\t#0041", 0x3041},
        // the destination as a letter, as every PIC assembler takes it
        {"movf %0020 w", 0x0820},
        {"movf %0020 W", 0x0820},
        {"incf %0020 f", 0x0AA0},
        {"decf %0020 F", 0x03A0},
        {"movlw %0041", 0x3041},
        {"movwf %20", 0x00A0},
    };
    // Each case is a group of its own at address 0, so it yields one result line and leaves the
    // pointer at 1.
    for (const WordCase& c : cases) {
        auto r = assemble({{c.line}});
        ASSERT_EQ(r.size(), 1u);
        EXPECT_EQ(r[0], std::string("0000 ") + c.line + kPad) << c.line;
        EXPECT_TRUE(test_run().images.program[0].used) << c.line;
        EXPECT_EQ(test_run().images.program[0].value, c.word) << c.line;
        EXPECT_EQ(assembler_address_pointer(), 1) << c.line;
    }
}

// The placed word keeps what the instruction word drops: the register in
// full (bank bits included), the bit or destination, the jump target beyond
// 7FF, the literal; and the instruction it is.
struct PlacedCase {
    // reg and value are kNoOperandValue when the instruction has no such operand, and bit is -1
    // when there is neither a bit nor a destination.
    const char* line;
    OpcodeId op;
    int reg, value, bit;
};

TEST(Pass11Encoder, PlacedWords) {
    default_settings();
    // Raised so that #org %0812 below is within the program image.
    test_run().settings.maxromsize = 0x1000;
    const PlacedCase cases[] = {
        {"movwf %0188", kMovwf, 0x188, kNoOperandValue, -1},   {"bsf %01FF.7", kBsf, 0x1FF, kNoOperandValue, 7},
        {"btfss %0103 #2", kBtfss, 0x103, kNoOperandValue, 2}, {"addwf %0082 #0", kAddwf, 0x82, kNoOperandValue, 0},
        {"incf %0120", kIncf, 0x120, kNoOperandValue, 1},      {"retlw #00A5", kRetlw, kNoOperandValue, 0xA5, -1},
        {"nop", kNop, kNoOperandValue, kNoOperandValue, -1},
    };
    for (const PlacedCase& c : cases) {
        assemble({{c.line}});
        const PlacedWord& p = test_run().images.placed[0];
        EXPECT_EQ(p.op, c.op) << c.line;
        EXPECT_EQ(p.reg, c.reg) << c.line;
        EXPECT_EQ(p.value, c.value) << c.line;
        EXPECT_EQ(p.bit, c.bit) << c.line;
        // Only address 0 holds an instruction, so the entry after it stays kNotPlaced.
        EXPECT_EQ(test_run().images.placed[1].op, kNotPlaced) << c.line;
    }
    // A jump keeps its whole target: the word holds only the low eleven bits.
    assemble({{"call far", "goto far", "#org %0812", "#lbl far", "nop"}});
    EXPECT_EQ(test_run().images.placed[0].op, kCall);
    EXPECT_EQ(test_run().images.placed[0].value, 0x812);
    // call gives 0x2000 plus the target's low eleven bits: 0x812 & 0x7FF = 0x012, so 0x2012.
    EXPECT_EQ(test_run().images.program[0].value, 0x2012);
    EXPECT_EQ(test_run().images.placed[1].op, kGoto);
    EXPECT_EQ(test_run().images.placed[1].value, 0x812);
    // #org skips 2 to 0x811, so nothing is placed there; the nop behind #lbl far sits at 0x812.
    EXPECT_EQ(test_run().images.placed[2].op, kNotPlaced);
    EXPECT_EQ(test_run().images.placed[0x812].op, kNop);
}

struct MessageCase {
    const char* line;
    const char* message;
};

TEST(Pass11Encoder, OperandMessages) {
    default_settings();
    const MessageCase cases[] = {
        {"nop %0020", ":引数を持たないニモニックに引数があります\n"},
        {"bsf", ":引数がありません\n"},
        {"bsf %0003", ":ビット・アドレスの指定が不正です\n"},
        {"bsf %.3", ":ビット・アドレスの指定が不正です\n"},
        {"bsf %0200.3", ":レジスタ・アドレスが不正です\n"},
        {"bsf %0003.8", ":ビット指定が不正です\n"},
        {"bsf %0003.1 #2", ":レジスタ・アドレスの指定が不正です\n"},
        {"bsf %0200 #2", ":レジスタ・アドレスが不正です\n"},
        {"bsf %0003 #2.1", ":ビット指定が不正です\n"},
        {"bsf %0003 #8", ":ビット指定が不正です\n"},
        {"movlw", ":引数がありません\n"},
        {"movlw #0001 #0002", ":引数が多すぎます\n"},
        {"movlw #01.2", ":定数の指定が不正です\n"},
        {"movlw #0100", ":定数が 8bit を超えています\n"},
        {"movwf", ":引数がありません\n"},
        {"movwf %0020 #1", ":引数が多すぎます\n"},
        {"movwf %0003.1", ":レジスタ・アドレスの指定が不正です\n"},
        {"clrf %0200", ":レジスタ・アドレスが不正です\n"},
        {"addwf", ":引数がありません\n"},
        {"addwf %0020.1", ":レジスタ・アドレスの指定が不正です\n"},
        {"addwf %0200 #1", ":レジスタ・アドレスが不正です\n"},
        {"addwf %0020 #1.1", ":宛先指定子の指定が不正です\n"},
        {"addwf %0020 #2", ":宛先指定子が不正です\n"},
        {"frob %0020", ":[ frob ] は未定義です\n"},
        {"#foo %0020", ":'#' で始まる、未定義の文字列があります\n"},
        {"goto nowhere", ":ラベル [ nowhere ] は見つかりませんでした\n"},
        {"call 5f", ":ローカル・ラベル [ 5 ] は見つかりませんでした\n"},
        {"goto _009_xY", ":システム・ラベル [ _009_xY ] は見つかりませんでした\n"},
        // Operands in none of the forms the encoder reads (names that nothing
        // defined, typos) are refused, never read as register or bit 0.
        {"bsf %0003 RP0", ":[ RP0 ] は未定義です\n"},
        {"btfsc %0003 Z", ":[ Z ] は未定義です\n"},
        {"movwf PROTB", ":[ PROTB ] は未定義です\n"},
        {"movwf ABC", ":[ ABC ] は未定義です\n"},
        {"bsf PORTB.RB0", ":[ PORTB.RB0 ] は未定義です\n"},
        {"bsf %0006.x", ":[ %0006.x ] は未定義です\n"},
        {"movlw #FOO", ":[ #FOO ] は未定義です\n"},
        {"movlw #", ":[ # ] は未定義です\n"},
        {"movwf %0020x", ":[ %0020x ] は未定義です\n"},
        {"clrf %0020.", ":[ %0020. ] は未定義です\n"},
        {"movf %0020 x", ":[ x ] は未定義です\n"},
        {"movf %0020 wf", ":[ wf ] は未定義です\n"},
        {"movwf w", ":[ w ] は未定義です\n"},
        {"bcf %0003 #1x", ":[ #1x ] は未定義です\n"},
    };
    // The nop behind each line shows that the refused line still yields exactly one result line,
    // the message in code page 932.
    for (const MessageCase& c : cases) {
        auto r = assemble({{c.line, "nop"}});
        ASSERT_EQ(r.size(), 2u);
        EXPECT_EQ(r[0], cp932(c.message)) << c.line;
    }
}

// Jumps: labels behind and ahead, a relative jump over a marker line, the
// last-address check.
TEST(Pass11Encoder, Jumps) {
    default_settings();
    // Result lines run through both groups in order. goto +3 at 0003 lands on 0005 across the
    // marker line, and the marker line prints five blanks where an address would be.
    auto r = assemble({{"#lbl top", "nop", "goto top", "call fwd", "#lbl fwd", "goto +3", "nop", "-----------", "nop"},
                       {"nop", "goto +2", "GOTO top"}});
    std::vector<std::string> expect = {"0000\n", std::string("0000 nop") + kPad, "0001 goto #0000\n",
                                       "0002 call #0003\n", "0003\n", "0003 goto #0005\n",
                                       std::string("0004 nop") + kPad, std::string("     -----------") + kPad,
                                       std::string("0005 nop") + kPad, std::string("0006 nop") + kPad,
                                       // beyond the last address: the pointer stays, so the next word is 7
                                       cp932(":最終アドレスより後のアドレスに分岐しています\n"), "0007 GOTO #0000\n"};
    EXPECT_EQ(r, expect);
    // Each word is 0x2800 for goto or 0x2000 for call, plus the target: goto 5 gives 0x2805, call
    // 3 gives 0x2003.
    EXPECT_EQ(test_run().images.program[3].value, 0x2805);
    EXPECT_EQ(test_run().images.program[1].value, 0x2800);
    EXPECT_EQ(test_run().images.program[2].value, 0x2003);
    // Eight words, 0 to 7, since the jump beyond the last address took none.
    EXPECT_EQ(assembler_address_pointer(), 8);
    // A marker line of another group is not passed over.
    r = assemble({{"goto +2", "nop"}, {"-----------", "nop"}});
    EXPECT_EQ(r[0], "0000 goto #0002\n");
}

// A number after goto or call that names no label is the address itself.
TEST(Pass11Encoder, NumericTargets) {
    default_settings();
    // Addresses: goto 2 at 0, call .3 at 1, goto 10 at 2, goto 0b at 3, goto 5 at 4 and goto 6 at
    // 5. Word 5 is the last, so 6 lies beyond it. The failed goto 0b still took address 3, as r[5]
    // shows 0004.
    auto r = assemble({{"#lbl 10", "goto 2", "call .3", "goto 10", "goto 0b", "goto 5", "goto 6"}});
    EXPECT_EQ(r[1], "0000 goto #0002\n");
    EXPECT_EQ(r[2], "0001 call #0003\n");
    EXPECT_EQ(r[3], "0002 goto #0000\n");  // a label of that name comes first
    EXPECT_EQ(r[4], cp932(":ローカル・ラベル [ 0 ] は見つかりませんでした\n"));
    EXPECT_EQ(r[5], "0004 goto #0005\n");  // the last address
    EXPECT_EQ(r[6], cp932(":最終アドレスより後のアドレスに分岐しています\n"));
    EXPECT_EQ(record_diagnostic_count(), 0);  // pass11_record reports the lines
    r = assemble({{"goto x1", "nop"}});
    EXPECT_EQ(r[0], cp932(":ラベル [ x1 ] は見つかりませんでした\n"));
    EXPECT_EQ(record_diagnostic_count(), 0);
}

TEST(Pass11Encoder, LocalLabels) {
    default_settings();
    // Local labels 1 sit at 0, 3 and 4. A trailing f looks ahead and b looks behind, in either
    // case: 1f from 1 gives 3, 1B from 2 gives 0 and 1b from 5 gives 4. 1F from 6 finds none.
    auto r =
        assemble({{"#lbl 1", "nop", "goto 1f", "goto 1B", "#lbl 1", "nop", "#lbl 1", "nop", "goto 1b", "goto 1F"}});
    EXPECT_EQ(r[0], "0000\n");
    EXPECT_EQ(r[2], "0001 goto #0003\n");
    EXPECT_EQ(r[3], "0002 goto #0000\n");
    EXPECT_EQ(r[4], "0003\n");
    EXPECT_EQ(r[6], "0004\n");
    EXPECT_EQ(r[8], "0005 goto #0004\n");
    EXPECT_EQ(r[9], cp932(":ローカル・ラベル [ 1 ] は見つかりませんでした\n"));
}

// The fallback chain of the block labels.
TEST(Pass11Encoder, SystemLabels) {
    default_settings();
    // The r indexes count the lines of all four groups together: r[0..3], r[4..7], r[8..13] and
    // r[14..18].
    auto r = assemble({{"btfss %0003.2", "goto _001_iN", "nop", "#lbl _001_iN"},
                       {"btfss %0003.0", "goto _001_iN", "nop", "#lbl _001_bR"},
                       {"#lbl _002_cO", "nop", "goto _002_wN", "goto _002_dN", "#lbl _002_bR", "goto _002_cO"},
                       {"goto _004_iN", "#lbl _004_eL", "#lbl _004_bR", "goto _003_iN", "nop"}});
    EXPECT_EQ(r[1], "0001 goto #0003\n");   // ahead: the label itself
    EXPECT_EQ(r[3], " \n");                 // a system label shows no address
    EXPECT_EQ(r[5], "0004 goto #0006\n");   // behind: no _eL, so _bR
    EXPECT_EQ(r[10], "0007 goto #0009\n");  // _wN: _bR
    EXPECT_EQ(r[11], "0008 goto #0006\n");  // _dN: _cO
    EXPECT_EQ(r[13], "0009 goto #0006\n");  // other letters: found at any address
    EXPECT_EQ(r[14], "000A goto #000B\n");  // _iN missing: _eL
    EXPECT_EQ(r[17], cp932(":システム・ラベル [ _003_iN ] は見つかりませんでした\n"));
    EXPECT_EQ(r[18], std::string("000C nop") + kPad);  // the failed jump still took its word
}

TEST(Pass11Labels, DuplicatesInTheFirstReading) {
    default_settings();
    std::vector<std::string> first;
    // Labels: _001_bR, Top and top are kept (label_count 3), and only the repeated top and _001_bR
    // are reported, as errors rather than fatal ones.
    auto r = assemble({{"#lbl _001_bR", "#lbl Top", "#lbl top", "#lbl top", "#lbl _001_bR", "nop"}}, &first);
    // Top and top differ by case: the fourth and the fifth line are reported.
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first[0], cp932(":ラベル名 [ top ] が重複しています\n"));
    EXPECT_EQ(first[1], cp932(":システム・ラベル名 [ _001_bR ] 重複\n"));
    EXPECT_EQ(record_level(), kError);
    EXPECT_EQ(label_count(), 3);
    clear_record_diagnostics();
}

struct OrgCase {
    std::vector<std::string> lines;
    const char* message;  // nullptr: accepted
};

TEST(Pass11Labels, OrgChecks) {
    default_settings();
    const OrgCase cases[] = {
        {{"nop", "#org %0001"}, nullptr},
        {{"#org %0400"}, nullptr},
        {{"#org 0010"}, ":#org adr で adr が不正,又は未定義\n"},
        {{"#org %0401"}, ":#org 指定したアドレスが 1024 語を超えました\n"},
        {{"nop", "nop", "#org %0001"}, ":#org 指定のアドレスは，現アドレス・ポインタ以下です\n"},
    };
    // A refused #org makes the first reading fail, so assemble returns no lines and the record is
    // fatal. Accepted cases include #org at the pointer itself and at 0x400, the default
    // MAXROMSIZE; a target without % is refused as undefined.
    for (const OrgCase& c : cases) {
        auto r = assemble({c.lines});
        if (!c.message) {
            EXPECT_EQ(record_level(), kNoError);
            EXPECT_FALSE(r.empty());
        } else {
            EXPECT_TRUE(r.empty());
            EXPECT_EQ(record_level(), kFatal);
            EXPECT_EQ(record_error(), cp932(c.message));
        }
    }
    clear_record_diagnostics();
    // An accepted #org line shows ----, a label shows the address after it, and #dat takes no
    // program word, so the pointer ends at 0x11.
    auto r = assemble({{"nop", "#org %0010", "#lbl here", "goto here", "#dat %0001 %0002"}});
    EXPECT_EQ(r[1], "----\n");
    EXPECT_EQ(r[2], "0010\n");
    EXPECT_EQ(r[3], "0010 goto #0010\n");
    EXPECT_EQ(assembler_address_pointer(), 0x11);
}

TEST(Pass11Encoder, DataConfigPrint) {
    default_settings();
    Captured out;
    // #dat entries go to the EEPROM image, and #cnf entries go to config at their address minus
    // 0x2000 (2007 is entry 7). Refused: a repeated address, EEPROM data above 0xFF or address
    // 0x100, config address 2010, a # in place of %, and 0x4000. #print writes the label to
    // standard output and shows ---- in its line.
    auto r = assemble({{"#lbl top", "#dat %0010 %005A", "#dat %0010 %0001", "#dat %0011 %0100", "#dat %0100 %0001",
                        "#cnf %2007 %3FFF", "#cnf %2007 %3FFF", "#cnf %2010 %0000", "#cnf #2007 %0000",
                        "#cnf %2008 %4000", "#print top", "#PRINT nowhere", "nop"}});
    std::vector<std::string> expect = {
        "0000\n",
        "m[10] = 05A\n",
        cp932(":#dat で重複したアドレスが指定されました\n"),
        cp932(":#dat で 8bit 以上のデータが指定されました\n"),
        cp932(":#dat で指定したアドレスが不正です\n"),
        "c[2007] = 3FFF\n",
        cp932(":#cnf で重複したアドレスが指定されました\n"),
        cp932(":#cnf で指定したアドレスが不正です\n"),
        cp932(":#cnf adr data で adr が不正,又は未定義\n"),
        cp932(":#cnf で 14bit 以上のデータが指定されました\n"),
        "----\n",
        cp932(":#print で指定した [nowhere] は見つかりませんでした\n"),
        std::string("0000 nop") + kPad,
    };
    EXPECT_EQ(r, expect);
    EXPECT_EQ(out.take(), "#lbl top = 0x0000 \n");
    EXPECT_TRUE(test_run().images.eeprom[0x10].used);
    EXPECT_EQ(test_run().images.eeprom[0x10].value, 0x5A);
    EXPECT_FALSE(test_run().images.eeprom[0x11].used);
    EXPECT_TRUE(test_run().images.config[7].used);
    EXPECT_EQ(test_run().images.config[7].value, 0x3FFF);
    EXPECT_FALSE(test_run().images.config[8].used);
}

TEST(Pass11Encoder, ObjListWords) {
    default_settings();
    test_run().settings.obj_list = true;
    // The word goes between the address and the line; a message line stays as it is.
    auto r = assemble({{"#lbl top", "movlw #0041", "goto top", "bsf %0200.1"}});
    EXPECT_EQ(r[1], std::string("0000 3041 movlw #0041") + kPad);
    EXPECT_EQ(r[2], "0001 2800 goto #0000\n");
    EXPECT_EQ(r[3], cp932(":レジスタ・アドレスが不正です\n"));
    test_run().settings.obj_list = false;
}

// What does not fit its 80-byte slot is refused, and nothing is stored
// beyond the program image.
TEST(Pass11Encoder, LimitsLeftToUs) {
    default_settings();
    std::string long_line = "movlw #0041" + std::string(60, ' ');
    std::string long_label(50, 'a');
    // The long line is refused and takes no word, so the goto sits at 0 and the label at 1; a
    // 50-letter label itself is accepted.
    auto r = assemble({{long_line, "goto " + long_label, "#lbl " + long_label, "nop"}});
    EXPECT_EQ(r[0], cp932(":この行は長すぎて処理できません\n"));
    EXPECT_EQ(r[1], "0000 goto #0001\n");
    // Alone, the jump has no label to reach, and the expected result is the too-long message
    // rather than the missing-label one.
    auto m = assemble({{"goto " + long_label}});
    EXPECT_EQ(m[0], cp932(":この行は長すぎて処理できません\n"));

    test_run().settings.maxromsize = 4096;
    // 0FFF is the last entry of a 4096-word image. The next nop is refused, yet the pointer still
    // moves on to 4097.
    r = assemble({{"#org %0FFF", "nop", "nop"}});
    EXPECT_EQ(r[1], std::string("0FFF nop") + kPad);
    EXPECT_EQ(r[2], cp932(":アドレスが 4096 語を超えたので、命令を格納できません\n"));
    EXPECT_EQ(assembler_address_pointer(), 4097);
}

TEST(Pass11Encoder, BranchBeyondMaxromsize) {
    default_settings();
    // Only a program that itself runs past MAXROMSIZE has such a target.
    auto r = assemble({{"goto far", "goto near", "#org %0400", "#lbl near", "nop", "#lbl far", "nop"}});
    EXPECT_EQ(r[0], cp932(":goto/call アドレスが 1024 を超えています\n"));
    EXPECT_EQ(r[1], "0001 goto #0400\n");  // MAXROMSIZE itself is not above it
}

// The second reading reports the messages that took the place of lines, in
// the order of the lines, and writes them into the stream as well.
TEST(Pass11Record, ReportsTheMessagesOfItsLines) {
    default_settings();
    // This sets up pass 11 by hand, as assemble does, and also selects pass 11 and empties
    // g_odd_stream, into which the record is written.
    pass11_prepare(test_run());
    pass11_encode_prepare();
    set_current_pass_for_test(11);
    stream_reset(g_odd_stream);
    clear_record_diagnostics();
    GroupBuffers b({"goto nowhere", "nop", "movlw #1234", "bsf %0012.9"});
    // The record's first line is its header, so nlines counts it along with the four group lines.
    char header[] = "4 0 12\n";
    PassRecord rec{};
    rec.line[0] = header;
    for (size_t i = 0; i < b.lines.size(); i++) rec.line[i + 1] = b.lines[i];
    rec.nlines = 5;
    rec.pos = SourcePos{0, 12};
    bool again = false;
    // Expected to return 5, equal to nlines; the stream below also holds five lines, the header
    // and one per group line.
    EXPECT_EQ(pass11_record(rec, again), 5);
    const std::string messages[] = {cp932(":ラベル [ nowhere ] は見つかりませんでした\n"),
                                    cp932(":定数が 8bit を超えています\n"), cp932(":ビット指定が不正です\n")};
    ASSERT_EQ(record_diagnostic_count(), 3);
    for (int k = 0; k < 3; k++) {
        EXPECT_EQ(record_diagnostic(k).level, kError);
        EXPECT_EQ(record_diagnostic(k).text, messages[k]);
    }
    std::string stream;
    // The stream holds NUL-terminated lines end to end in g_arena, from start to cursor, so each
    // step moves past a line and its terminator.
    for (uint32_t at = g_odd_stream.start; at < g_odd_stream.cursor;) {
        const char* line = reinterpret_cast<const char*>(g_arena) + at;
        stream += line;
        at += static_cast<uint32_t>(strlen(line)) + 1;
    }
    EXPECT_EQ(stream, "4 0 12\n" + messages[0] + "0001 nop" + kPad + messages[1] + messages[2]);
    clear_record_diagnostics();
}

}  // namespace

#!/usr/bin/env python3
"""The check of banks and pages against gpsim: the classic mistakes, each
with its right twin, and right programs that must raise no finding.

For each case the program is compiled with tarsel, the findings on standard
error are compared with the ones the case names (message and line), and
the object file is run in gpsim for a fixed number of instruction cycles:
the mistake must misbehave the way the case says and the twin must work.
Then the switches: TARSEL_CHECK=off prints nothing, =error fails the run
and writes no object file, an empty value is the same as none, another value
is named on standard error and taken as warn, a `nocheck` comment silences
its own line, and standard output and the object file are the same with the
check on and off.

    tests/check/check_gpsim.py TARSEL [NAME...]

A case's source holds both variants. A line may end in tags, each starting
with ";@" (the harness removes them before the file is written):
  ;@mistake          the line belongs to the mistake only
  ;@twin             the line belongs to the twin only
  ;@finding MESSAGE  the mistake gets this finding at this line
A line left out of a variant is written as an empty line, so that both
variants keep the same line numbers. A case without a twin is a right
program: no finding, and its runs must give what they expect.

Each run presets registers ("set ADDR VALUE") and then states what the
registers hold after the cycles ("ADDR OP VALUE", OP one of == != > <;
hexadecimal numbers).

The bank findings need the device file's #MIRROR lines. Each program
includes mirror.src right after its device file: it is empty when the device
file states its mirrors, and holds the chip's map otherwise.
"""
import os, re, shutil, subprocess, sys, tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.abspath(os.path.join(HERE, '..', '..'))

# The data memory maps of the two chips the cases use, as #MIRROR lines:
# the core registers in every bank, the shared RAM 70-7F of the 16F877A,
# TMR0/PORTB and OPTION_REG/TRISB of its banks 2 and 3, and the 16F84A's
# whole RAM (0C-4F) seen from bank 1.
MIRRORS = {
    'p16f877a': '''#MIRROR 1 00 80 100 180
#MIRROR 1 02 82 102 182
#MIRROR 1 03 83 103 183
#MIRROR 1 04 84 104 184
#MIRROR 1 0A 8A 10A 18A
#MIRROR 1 0B 8B 10B 18B
#MIRROR 10 70 F0 170 1F0
#MIRROR 1 01 101
#MIRROR 1 06 106
#MIRROR 1 81 181
#MIRROR 1 86 186
''',
    'p16f84a': '''#MIRROR 1 00 80
#MIRROR 1 02 82
#MIRROR 1 03 83
#MIRROR 1 04 84
#MIRROR 1 0A 8A
#MIRROR 1 0B 8B
#MIRROR 44 0C 8C
''',
}
# gpsim's name of each chip.
GPSIM_NAME = {'p16f877a': 'p16f877a', 'p16f84a': 'p16f84'}


def mirror_lines(device):
    """The #MIRROR lines a program must carry itself: none once the device
    file has them."""
    with open(os.path.join(REPO, 'devices', device + '.src')) as f:
        if re.search(r'^#MIRROR\b', f.read(), re.M):
            return '; the device file states its mirrors\n'
    return MIRRORS[device]


def bank_wrong(reg, right, selected):
    return '[ %s ] はバンク %s のレジスタですが、選ばれているのはバンク %s です' % (reg, right, selected)


def bank_unknown(reg, right, selected):
    return '[ %s ] はバンク %s のレジスタですが、選ばれているバンクは経路によって %s です' % (reg, right, selected)


def page_wrong(label, right, selected):
    return '[ %s ] はページ %s にありますが、PCLATH が選んでいるのはページ %s です' % (label, right, selected)


def page_unknown(label, right, selected):
    return '[ %s ] はページ %s にありますが、PCLATH が選ぶページは経路によって %s です' % (label, right, selected)


def page_not_known(label, right):
    return '[ %s ] はページ %s にありますが、PCLATH の値が不定です' % (label, right)


def table_boundary(table, boundary):
    return 'PCL による表 [ %s ] が 256 語の境界 %s をまたいでいます' % (table, boundary)


def table_high(table, high, pclath):
    return 'PCL による表 [ %s ] の上位アドレスは %s ですが、PCLATH は %s です' % (table, high, pclath)


HEAD_877 = '''#INCLUDE devices/p16f877a.src
#INCLUDE mirror.src
#cnf _CONFIG 3F3A
'''
HEAD_84 = '''#INCLUDE devices/p16f84a.src
#INCLUDE mirror.src
#cnf _CONFIG 3FFB
'''


# Variables and a strip of nops at 001 that counts in landed (72) the gotos
# that lost their page and came down in page 0; the program starts at start.
LANDING_STRIP = '''#DEF x 70
#DEF y 71
#DEF landed 72
#DEF done 73
        goto start
        nop                     ; the landing strip: a goto that loses its page lands here
        nop
        nop
        nop
        nop
        nop
        nop
        nop
        landed++
stop:
        goto stop
'''


class Case:
    def __init__(self, name, about, source, mistake=None, twin=None, runs=None, device='p16f877a', cycles=2000):
        self.name, self.about, self.source, self.device, self.cycles = name, about, source, device, cycles
        # mistake and twin: the runs of each variant; runs: those of a right program.
        self.mistake, self.twin, self.runs = mistake, twin, runs


CASES = [
    Case('tris_in_bank0',
         'TRISB written with bank 0 selected clears PORTB; TRISB stays FF. '
         'The twin selects bank 1 first.',
         HEAD_877 + '''        bsf STATUS.RP0          ;@twin
        TRISB = #00             ;@finding ''' + bank_wrong('TRISB', '1/3', '0') + '''
        bcf STATUS.RP0          ;@twin
        PORTB = #5A
fin:
        goto fin
''',
         mistake=[['86 == FF']],
         twin=[['86 == 00', '06 == 5A']]),

    Case('call_returns_in_bank1',
         'init_io returns in bank 1: PORTB = #A5 after the call writes TRISB. '
         'The twin returns in bank 0.',
         HEAD_877 + '''        call init_io
        PORTB = #A5             ;@finding ''' + bank_wrong('PORTB', '0/2', '1') + '''
fin:
        goto fin
init_io:
        bsf STATUS.RP0
        TRISB = #00
        bcf STATUS.RP0          ;@twin
        return
''',
         mistake=[['86 == A5']],
         twin=[['86 == 00', '06 == A5']]),

    Case('eeprom_without_rp1',
         'A data EEPROM read that sets RP0 only: EEADR and EEDATA become PIR2 and '
         'PIR1, EECON1.RD sets PIE1.TMR1IE, and the byte read is not the EEPROM\'s. '
         'The twin sets RP1 too.',
         HEAD_877 + '''#DAT 05 A7
#BITDEF EE_RD 18C 0
#BITDEF EE_PGD 18C 7
#DEF address 70
#DEF result 71
        address = #05
        bsf STATUS.RP1          ;@twin
        movf address w
        movwf EEADR             ;@finding ''' + bank_wrong('EEADR', '2', '0') + '''
        bsf STATUS.RP0
        bcf EE_PGD              ;@finding ''' + bank_wrong('EECON1', '3', '1') + '''
        bsf EE_RD               ;@finding ''' + bank_wrong('EECON1', '3', '1') + '''
        bcf STATUS.RP0
        movf EEDATA w           ;@finding ''' + bank_wrong('EEDATA', '2', '0') + '''
        bcf STATUS.RP1
        movwf result
fin:
        goto fin
''',
         mistake=[['71 != A7', '8C == 01', '0D != 00']],
         twin=[['71 == A7', '8C == 00']]),
    Case('interrupt_saves_to_bank0',
         'A timer interrupt handler saves W and STATUS to bank-0 RAM (20, 21) while '
         'the main loop spends time in bank 1: an interrupt that hits in bank 1 '
         'saves to A0/A1, and STATUS comes back from the stale copy at 21 with '
         'bank 0 selected, which the main loop counts in errors (72). The twin '
         'saves to the shared RAM 70/71.',
         HEAD_877 + '''#DEF w_save 20                  ;@mistake
#DEF s_save 21                  ;@mistake
#DEF w_save 70                  ;@twin
#DEF s_save 71                  ;@twin
#DEF errors 72
#DEF ticks 73
        goto start
#ORG 4
        PUSH ( w_save s_save )  ;@finding ''' + bank_unknown('w_save', '0', '0/1') + ''' ;@finding ''' + bank_unknown('s_save', '0', '0/1') + '''
        bcf STATUS.RP0
        INTCON.T0IF = #0
        ticks++
        POP ( w_save s_save )   ; reads w_save in the bank STATUS comes back with: no finding
        retfie
start:
        bsf STATUS.RP0
        OPTION_REG = #88        ; timer 0 counts instruction cycles, no prescaler
        bcf STATUS.RP0
        INTCON = #A0            ; GIE and T0IE
loop:
        bsf STATUS.RP0
        TRISB = #00
        nop
        btfss STATUS.RP0
        incf errors f
        bcf STATUS.RP0
        PORTB = #3C
        btfsc STATUS.RP0
        incf errors f
        goto loop
''',
         mistake=[['set 72 00', 'set 73 00', '72 > 00', '73 > 10']],
         twin=[['set 72 00', 'set 73 00', '72 == 00', '73 > 10']],
         cycles=20000),

    Case('goto_far_with_pclath0',
         'goto far with far at 800 and PCLATH 0 jumps to 000: the start (boots, 70) '
         'runs again and again, done (71) is never set. The twin sets PCLATH.3 first.',
         HEAD_877 + '''#DEF boots 70
#DEF done 71
        boots++
        bsf PCLATH.3            ;@twin
        goto far                ;@finding ''' + page_wrong('far', '1', '0') + '''
#ORG 800
far:
        done = #1
stop:
        goto stop
''',
         mistake=[['set 70 00', 'set 71 00', '70 > 01', '71 == 00']],
         twin=[['set 70 00', 'set 71 00', '70 == 01', '71 == 01']]),

    Case('call_far_with_pclath0',
         'call far_sub with far_sub at 800 and PCLATH 0 calls 000: the start '
         '(boots, 70) runs again and again, far_sub (flag, 72) never runs. The twin '
         'sets PCLATH.3 before the call and clears it after.',
         HEAD_877 + '''#DEF boots 70
#DEF done 71
#DEF flag 72
        boots++
        bsf PCLATH.3            ;@twin
        call far_sub            ;@finding ''' + page_wrong('far_sub', '1', '0') + '''
        bcf PCLATH.3            ;@twin
        done = #1
fin:
        goto fin
#ORG 800
far_sub:
        flag = #1
        return
''',
         mistake=[['set 70 00', 'set 71 00', 'set 72 00', '70 > 01', '71 == 00', '72 == 00']],
         twin=[['set 70 00', 'set 71 00', 'set 72 00', '70 == 01', '71 == 01', '72 == 01']]),

    Case('goto_after_far_call',
         'A call into page 1 leaves PCLATH at 08; goto loop (000) then lands at 800, '
         'where trapped (72) counts the landing and the loop (rounds, 70) stops. '
         'The twin clears PCLATH.3 after the call.',
         HEAD_877 + '''#DEF rounds 70
#DEF calls 71
#DEF trapped 72
loop:
        rounds++
        bsf PCLATH.3
        call far_sub
        bcf PCLATH.3            ;@twin
        goto loop               ;@finding ''' + page_wrong('loop', '0', '1') + '''
#ORG 800
        trapped++
stop:
        goto stop
#ORG 810
far_sub:
        calls++
        return
''',
         mistake=[['set 70 00', 'set 71 00', 'set 72 00', '70 == 01', '71 == 01', '72 == 01']],
         twin=[['set 70 00', 'set 71 00', 'set 72 00', '70 > 10', '71 > 10', '72 == 00']]),
    Case('pclath_on_one_path',
         'PCLATH.3 is set on one path only (a skip over bsf): with mode (72) 0 the '
         'goto far lands at 000 and the start (boots, 70) runs again; done (71) is '
         'never set. The twin sets PCLATH.3 on every path.',
         HEAD_877 + '''#DEF boots 70
#DEF done 71
#DEF mode 72
        boots++
        btfsc mode 0            ;@mistake
        bsf PCLATH.3
        goto far                ;@finding ''' + page_unknown('far', '1', '0/1') + '''
#ORG 800
far:
        done = #1
stop:
        goto stop
''',
         mistake=[['set 70 00', 'set 71 00', 'set 72 00', '70 > 01', '71 == 00'],
                  ['set 70 00', 'set 71 00', 'set 72 01', '70 == 01', '71 == 01']],
         twin=[['set 70 00', 'set 71 00', 'set 72 00', '70 == 01', '71 == 01'],
               ['set 70 00', 'set 71 00', 'set 72 01', '70 == 01', '71 == 01']]),

    Case('pclath_from_memory',
         'PCLATH loaded from a register (saved, 72) that was meant to hold 08 but '
         'holds 00: goto far lands at 000, the start (boots, 70) runs again and done '
         '(71) is never set. The twin loads the constant 08.',
         HEAD_877 + '''#DEF boots 70
#DEF done 71
#DEF saved 72
        boots++
        movf saved w            ;@mistake
        movlw 08                ;@twin
        movwf PCLATH
        goto far                ;@finding ''' + page_not_known('far', '1') + '''
#ORG 800
far:
        done = #1
stop:
        goto stop
''',
         mistake=[['set 70 00', 'set 71 00', 'set 72 00', '70 > 01', '71 == 00']],
         twin=[['set 70 00', 'set 71 00', 'set 72 00', '70 == 01', '71 == 01']]),

    Case('if_across_pages',
         'An if placed at 7FC runs over into page 1: its goto to the end of the '
         'block (in page 1) goes with PCLATH 0 to page 0, where the landing strip '
         'counts it in landed (72) and stops; done (71) is never set. The twin '
         'places the same statement wholly in page 1 (PCLATH 08).',
         HEAD_877 + '''#DEF x 70
#DEF done 71
#DEF landed 72
        bsf PCLATH.3            ;@twin
        goto start
        nop                     ; the landing strip: a goto that loses its page lands here
        nop
        nop
        nop
        nop
        nop
        nop
        nop
        landed++
stop:
        goto stop
#ORG 7FC                        ;@mistake
#ORG 800                        ;@twin
start:
        if ( x == #5 ) {        ;@finding ''' + page_wrong('0802', '1', '0') + '''
            x = #9
        }
        done++
        bsf PCLATH.3
fin:
        goto fin
''',
         mistake=[['set 70 03', '71 == 00', '72 == 01'], ['set 70 05', '70 == 09', '71 == 01', '72 == 00']],
         twin=[['set 70 03', '71 == 01', '72 == 00'], ['set 70 05', '70 == 09', '71 == 01', '72 == 00']]),

    Case('while_across_pages',
         'A while placed at 7FC runs over into page 1: its way out (in page 1) goes '
         'with PCLATH 0 to page 0, to the landing strip (landed, 72), after the '
         'loop counted y (71) up; done (73) is never set. The back jump into page 0 '
         'is right. The twin places the loop wholly in page 0.',
         HEAD_877 + LANDING_STRIP + '''#ORG 7FC                        ;@mistake
#ORG 7E0                        ;@twin
start:
        while ( x != #0 ) {     ;@finding ''' + page_wrong('0803', '1', '0') + '''
            x--
            y++
        }
        done++
fin:
        goto fin
''',
         mistake=[['set 70 03', '71 == 03', '72 == 01', '73 == 00']],
         twin=[['set 70 03', '71 == 03', '72 == 00', '73 == 01']]),

    Case('if_else_across_pages',
         'An if with an else placed at 7FA runs over into page 1: the goto over '
         'the else part (at 800, made by the "} else {" line) and the jump into the '
         'else part both go with PCLATH 0 to page 0, where the landing strip counts '
         'them in landed (72) and stops; done (73) is never set. Both are reported '
         'at the line of the if. The twin places the statement wholly in page 0.',
         HEAD_877 + LANDING_STRIP + '''#ORG 7FA                        ;@mistake
#ORG 7E0                        ;@twin
start:
        if ( x == #5 ) {        ;@finding ''' + page_wrong('0801', '1', '0') + ''' ;@finding ''' + page_wrong('0803', '1', '0') + '''
            y = #1
        } else {
            y = #2
        }
        done++
        bsf PCLATH.3            ;@mistake
fin:
        goto fin
''',
         mistake=[['set 70 05', 'set 71 00', '71 == 01', '72 == 01', '73 == 00'],
                  ['set 70 03', 'set 71 00', '71 == 00', '72 == 01', '73 == 00']],
         twin=[['set 70 05', 'set 71 00', '71 == 01', '72 == 00', '73 == 01'],
               ['set 70 03', 'set 71 00', '71 == 02', '72 == 00', '73 == 01']]),

    Case('while_jump_back_in_page1',
         'A while that starts at 800 (a nop at 7FF before it) with PCLATH 0: its '
         'jump back (made by the closing brace) goes to 000, which counts boots '
         '(71) and goes to start again, and its way out lands in the landing strip '
         '(landed, 72); done (73) is never set. Both jumps are reported at the '
         'line of the while. The twin places the loop wholly in page 0.',
         HEAD_877 + '''#DEF x 70
#DEF boots 71
#DEF landed 72
#DEF done 73
        boots++
        goto start
        nop                     ; the landing strip: a goto that loses its page lands here
        nop
        nop
        nop
        nop
        nop
        nop
        nop
        landed++
stop:
        goto stop
#ORG 7FF                        ;@mistake
#ORG 7E0                        ;@twin
start:
        nop
        while ( x != #0 ) {     ;@finding ''' + page_wrong('0806', '1', '0') + ''' ;@finding ''' + page_wrong('0800', '1', '0') + '''
            x--
        }
        done++
        bsf PCLATH.3            ;@mistake
fin:
        goto fin
''',
         mistake=[['set 70 03', 'set 71 00', '70 == 00', '71 == 04', '72 == 01', '73 == 00']],
         twin=[['set 70 03', 'set 71 00', '70 == 00', '71 == 01', '72 == 00', '73 == 01']]),

    Case('table_over_256_words',
         'An addwf PCL table whose entries run over 0FF/100: entry 3 sits at 100, '
         'but PCL wraps to 00 and PCLATH stays 0, so the jump goes to 000 and the '
         'start (boots, 71) runs again; result (70) never gets 44. The twin places '
         'the table within one block.',
         HEAD_877 + '''#DEF result 70
#DEF boots 71
        boots++
        movlw 3
        call table
        movwf result
fin:
        goto fin
#ORG 0FC                        ;@mistake
#ORG 0E0                        ;@twin
table:
        addwf PCL f             ;@finding ''' + table_boundary('table', '0100') + '''
        retlw #11
        retlw #22
        retlw #33
        retlw #44
        retlw #55
''',
         mistake=[['set 70 00', 'set 71 00', '70 != 44', '71 > 01']],
         twin=[['set 70 00', 'set 71 00', '70 == 44', '71 == 01']]),

    Case('table_without_pclath',
         'An addwf PCL table at 100 reached with PCLATH 0: the jump goes to 003 '
         'instead of 103, and result (70) never gets 33. Its first entry carries a '
         'label of its own (entries), which does not end the table. The twin loads '
         'PCLATH with 01 first.',
         HEAD_877 + '''#DEF result 70
#DEF boots 71
        boots++
        movlw 1                 ;@twin
        movwf PCLATH            ;@twin
        movlw 2
        call table
        movwf result
fin:
        goto fin
#ORG 100
table:
        addwf PCL f             ;@finding ''' + table_high('table', '01', '00') + '''
entries:
        retlw #11
        retlw #22
        retlw #33
        retlw #44
''',
         mistake=[['set 70 00', 'set 71 00', '70 != 33']],
         twin=[['set 70 00', 'set 71 00', '70 == 33', '71 == 01']]),

    Case('goto_table_over_256_words',
         'A dispatch table of goto entries whose jump sits at 0FC: entry 3 sits at '
         '100, but PCL wraps to 00 and PCLATH stays 0, so state 3 (70) jumps to 000 '
         'and the start (boots, 72) runs again; result (71) never gets 13. State 1 '
         'works. The twin places the table within one block.',
         HEAD_877 + '''#DEF state 70
#DEF result 71
#DEF boots 72
        boots++
        movf state w
        goto dispatch
#ORG 0FC                        ;@mistake
#ORG 0E0                        ;@twin
dispatch:
        addwf PCL f             ;@finding ''' + table_boundary('dispatch', '0100') + '''
        goto s0
        goto s1
        goto s2
        goto s3
s0:
        result = #10
        goto fin
s1:
        result = #11
        goto fin
s2:
        result = #12
        goto fin
s3:
        result = #13
fin:
        goto fin
''',
         mistake=[['set 70 03', 'set 71 00', 'set 72 00', '71 != 13', '72 > 01'],
                  ['set 70 01', 'set 71 00', 'set 72 00', '71 == 11', '72 == 01']],
         twin=[['set 70 03', 'set 71 00', 'set 72 00', '71 == 13', '72 == 01'],
               ['set 70 01', 'set 71 00', 'set 72 00', '71 == 11', '72 == 01']]),

    Case('pclath_from_w_of_two_paths',
         'PCLATH loaded from W, which holds 08 on one path and 00 on the other (a '
         'skip over movlw 00): with mode (72) 0 the goto far lands at 000, the start '
         '(boots, 70) runs again and done (71) is never set. The twin loads 08 on '
         'both paths.',
         HEAD_877 + '''#DEF boots 70
#DEF done 71
#DEF mode 72
        boots++
        movlw 08
        btfss mode 0
        movlw 00                ;@mistake
        movlw 08                ;@twin
        movwf PCLATH
        goto far                ;@finding ''' + page_not_known('far', '1') + '''
#ORG 800
far:
        done = #1
stop:
        goto stop
''',
         mistake=[['set 70 00', 'set 71 00', 'set 72 00', '70 > 01', '71 == 00'],
                  ['set 70 00', 'set 71 00', 'set 72 01', '70 == 01', '71 == 01']],
         twin=[['set 70 00', 'set 71 00', 'set 72 00', '70 == 01', '71 == 01'],
               ['set 70 00', 'set 71 00', 'set 72 01', '70 == 01', '71 == 01']]),

    Case('status_restored_on_one_path',
         'STATUS written from W (a value the check cannot follow) on one path, '
         'bank 1 selected for certain on the other: PORTB = #00 after the join '
         'clears TRISB when x (70) is 0. The path of the unknown write hides '
         'nothing: the known path selects bank 1. The twin goes back to bank 0 '
         'before the join.',
         HEAD_877 + '''#DEF x 70
        btfsc x 0
        goto restore
        bsf STATUS.RP0
        bcf STATUS.RP0          ;@twin
        goto join
restore:
        movf x w
        movwf STATUS
join:
        PORTB = #00             ;@finding ''' + bank_unknown('PORTB', '0/2', '1') + '''
fin:
        goto fin
''',
         mistake=[['set 70 00', '86 == 00'], ['set 70 01', '86 == FF']],
         twin=[['set 70 00', '86 == FF'], ['set 70 01', '86 == FF']]),

    Case('p16f84a_bank1_after_status_restored',
         'On a chip of two banks, STATUS written back from a copy (a value the '
         'check cannot follow), then bank 1 selected: PORTB = #A5 writes TRISB. '
         'RP1, which the chip lacks, is not known after the write and hides '
         'nothing. The twin goes back to bank 0 first.',
         HEAD_84 + '''#CHAR s_copy
        movf STATUS w
        movwf s_copy
        bsf STATUS.RP0
        TRISB = #F0
        movf s_copy w
        movwf STATUS
        bsf STATUS.RP0
        TRISB = #00
        bcf STATUS.RP0          ;@twin
        PORTB = #A5             ;@finding ''' + bank_wrong('PORTB', '0', '1') + '''
fin:
        goto fin
''',
         device='p16f84a',
         mistake=[['86 == A5']],
         twin=[['86 == 00', '06 == A5']]),

    # ---- Right programs: no finding, and they work ----

    Case('mirror_and_shared_ram',
         'TRISB (86) written from bank 1 and from bank 3 (186 is TRISB too), '
         'OPTION_REG from bank 3, the shared RAM 70-7F from every bank, once by '
         'its bank-1 address F6.',
         HEAD_877 + '''#DEF shared 75
#DEF shared_b1 F6
        bsf STATUS.RP0          ; bank 1
        TRISB = #F0
        shared = #11
        bsf STATUS.RP1          ; bank 3
        TRISB = #0F
        OPTION_REG = #C7
        bcf STATUS.RP0          ; bank 2
        shared_b1 = #22
        incf shared f
        bcf STATUS.RP1          ; bank 0
        incf shared_b1 f
        movf shared w
        addwf shared_b1 f
fin:
        goto fin
''',
         runs=[['86 == 0F', '81 == C7', '75 == 12', '76 == 35']]),

    Case('fall_through_into_page1',
         'Code that runs on from 7FF to 800 (y = #2 straddles it), then sets '
         'PCLATH.3 for the goto of page 1.',
         HEAD_877 + '''#DEF x 70
#DEF y 71
        goto start
#ORG 7FD
start:
        x = #1
        y = #2
        bsf PCLATH.3
fin:
        goto fin
''',
         runs=[['70 == 01', '71 == 02']]),

    Case('jump_back_into_page0',
         'A goto into page 1 with PCLATH 08, and back into page 0 with PCLATH 0.',
         HEAD_877 + '''#DEF x 70
#DEF y 71
        bsf PCLATH.3
        goto far
back:
        y = #2
fin:
        goto fin
#ORG 800
far:
        x = #1
        bcf PCLATH.3
        goto back
''',
         runs=[['70 == 01', '71 == 02']]),

    Case('subroutine_called_in_bank1',
         'A subroutine that writes TRISB and is only ever called with bank 1 '
         'selected, from two places.',
         HEAD_877 + '''        bsf STATUS.RP0
        call set_tris
        bcf STATUS.RP0
        PORTB = #A5
        bsf STATUS.RP0
        call set_tris
        TRISA = #00
        bcf STATUS.RP0
fin:
        goto fin
set_tris:
        incf TRISB f
        return
''',
         runs=[['86 == 01', '85 == 00', '06 == A5']]),

    Case('if_branches_select_same_bank',
         'Both branches of an if select bank 1; the code after them writes TRISA in bank 1.',
         HEAD_877 + '''#DEF x 70
        if ( x == #1 ) {
            page ( #1 )
            TRISB = #01
        } else {
            page ( #1 )
            TRISB = #02
        }
        TRISA = #00
        page ( #0 )
        PORTB = #5A
fin:
        goto fin
''',
         runs=[['set 70 01', '86 == 01', '85 == 00', '06 == 5A'],
               ['set 70 00', '86 == 02', '85 == 00', '06 == 5A']]),

    Case('low_spelling_in_bank2',
         'A data EEPROM read written with the old (low) spelling, which carries no '
         'bank, of names and of an address (10D, EEADR), with RP1 and RP0 set right.',
         HEAD_877 + '''#DAT 05 A7
#DEF address 70
#DEF result 71
        address = #05
        bsf STATUS.RP1
        movf address w
        movwf (low) 10D
        bsf STATUS.RP0
        bcf (low) EECON1 7
        bsf (low) EECON1 0
        bcf STATUS.RP0
        movf (low) EEDATA w
        bcf STATUS.RP1
        movwf result
fin:
        goto fin
''',
         runs=[['71 == A7']]),

    Case('low_spelling_in_names',
         'The same data EEPROM read through names defined with (low), which carry '
         'no bank either: a #DEF of a (low) register, a #DEF of such a name, a '
         '#BITDEF of it and a bit of it written name.7.',
         HEAD_877 + '''#DAT 05 A7
#DEF address 70
#DEF result 71
#DEF ee_adr (low) EEADR
#DEF ee_data (low) EEDATA
#DEF ee_con (low) EECON1
#DEF ee_con1 ee_con
#BITDEF ee_rd ee_con1 0
        address = #05
        bsf STATUS.RP1
        movf address w
        movwf ee_adr
        bsf STATUS.RP0
        bcf ee_con.7
        bsf ee_rd
        bcf STATUS.RP0
        movf ee_data w
        bcf STATUS.RP1
        movwf result
fin:
        goto fin
''',
         runs=[['71 == A7']]),

    Case('banksel_and_pagesel',
         'banksel before the registers of banks 1, 2 and 0, pagesel before a call '
         'into page 1 and after it, and (high) of a table label for PCLATH.',
         HEAD_877 + '''#DEF result 70
#DEF calls 71
        banksel TRISB
        TRISB = #0F
        banksel EEADR
        EEADR = #12
        banksel PORTB
        PORTB = #A5
        pagesel far_sub
        call far_sub
        pagesel fin
        movlw (high) table
        movwf PCLATH
        movlw 2
        call table
        movwf result
        pagesel fin
fin:
        goto fin
#ORG 123
table:
        addwf PCL f
        retlw #11
        retlw #22
        retlw #33
#ORG 800
far_sub:
        calls++
        return
''',
         runs=[['set 71 00', '86 == 0F', '10D == 12', '06 == A5', '70 == 33', '71 == 01']]),

    Case('table_before_labelled_subroutine',
         'An addwf PCL table at 0FB whose entries fill 0FC-0FF, followed at 100 by '
         'a subroutine of its own label (zero): the table ends before it, and '
         'crosses no 256-word boundary. Index 3 gives 04, call zero gives 00.',
         HEAD_877 + '''#DEF result 70
#DEF other 71
        movlw 3
        call table
        movwf result
        movlw 9
        call zero
        movwf other
fin:
        goto fin
#ORG 0FB
table:
        addwf PCL f
        retlw #1
        retlw #2
        retlw #3
        retlw #4
zero:
        retlw 0
''',
         runs=[['set 70 00', 'set 71 FF', '70 == 04', '71 == 00']]),

    Case('table_jump_at_0ff',
         'An addwf PCL table whose jump sits at 0FF and whose entries start at 100, '
         'with PCLATH 01: the entries lie in one 256-word block, that of 100. '
         'Index 2 gives 33.',
         HEAD_877 + '''#DEF result 70
        movlw 1
        movwf PCLATH
        movlw 2
        call table
        movwf result
fin:
        goto fin
#ORG 0FF
table:
        addwf PCL f
        retlw #11
        retlw #22
        retlw #33
''',
         runs=[['set 70 00', '70 == 33']]),

    Case('pclath_by_literal_arithmetic',
         'PCLATH written from W that literal instructions computed: sublw (0B - 03), '
         'addlw and iorlw give 08 for a goto into page 1, andlw, xorlw and clrw give '
         '00 for a goto back; each stop counts in steps (70).',
         HEAD_877 + '''#DEF steps 70
        movlw 03
        sublw 0B                ; 0B - 03 = 08
        movwf PCLATH
        goto p1a
p0a:
        steps++
        movlw 05
        addlw 03                ; 08
        movwf PCLATH
        goto p1b
p0b:
        steps++
        movlw 00
        iorlw 08                ; 08
        movwf PCLATH
        goto p1c
fin:
        goto fin
#ORG 800
p1a:
        steps++
        movlw 0C
        andlw 13                ; 00
        movwf PCLATH
        goto p0a
p1b:
        steps++
        movlw 0F
        xorlw 0F                ; 00
        movwf PCLATH
        goto p0b
p1c:
        steps++
        clrw
        movwf PCLATH
        goto fin
''',
         runs=[['set 70 00', '70 == 05']]),

    Case('bank_and_pclath_through_indf',
         'RP0 and PCLATH written through INDF with FSR known: FSR 02 counted up '
         'to 03 (STATUS) for bsf and bcf INDF 5 around TRISB, then FSR 0A (PCLATH) '
         'for movwf INDF (08) before a goto into page 1 and clrf INDF before the '
         'goto back.',
         HEAD_877 + '''#DEF y 70
        movlw 02
        movwf FSR
        incf FSR f
        bsf INDF 5
        TRISB = #0F
        bcf INDF 5
        PORTB = #A5
        movlw 0A
        movwf FSR
        movlw 08
        movwf INDF
        goto far
back:
        y = #2
fin:
        goto fin
#ORG 800
far:
        clrf INDF
        goto back
''',
         runs=[['set 70 00', '86 == 0F', '06 == A5', '70 == 02']]),

    Case('status_written_whole',
         'The bank selected by writing STATUS whole: 20 (bank 1) for TRISB, 60 '
         '(bank 3) for TRISB again at 186, clrf STATUS (bank 0) for PORTB.',
         HEAD_877 + '''        movlw 20
        movwf STATUS
        TRISB = #0F
        movlw 60
        movwf STATUS
        incf TRISB f
        clrf STATUS
        PORTB = #A5
fin:
        goto fin
''',
         runs=[['86 == 10', '06 == A5']]),

    Case('p16f84a_ram_from_bank1',
         'A 16F84A program that uses its RAM (0C-4F, seen from bank 1 at 8C-CF) '
         'with bank 1 selected.',
         HEAD_84 + '''#CHAR x
#CHAR y
        bsf STATUS.RP0
        x = #5
        TRISB = #0F
        y = x + #1
        bcf STATUS.RP0
        PORTB = #A5
fin:
        goto fin
''',
         device='p16f84a',
         runs=[['0C == 05', '0D == 06', '86 == 0F', '06 == A5']]),
]


# ---- Running the cases ----

def variant(source, which):
    """The text of one variant (which: 'mistake' or 'twin') and the findings
    it must give as [(line, message)]."""
    lines, findings = [], []
    for number, line in enumerate(source.splitlines(), 1):
        text, *tags = line.split(';@')
        kinds = [t.split(None, 1)[0] for t in tags]
        other = 'twin' if which == 'mistake' else 'mistake'
        if other in kinds:
            lines.append('')
            continue
        lines.append(text.rstrip())
        for t in tags:
            if t.startswith('finding') and which == 'mistake':
                findings.append((number, t.split(None, 1)[1].strip()))
    return '\n'.join(lines) + '\n', findings


def compile_source(tarsel, folder, text, device, env_extra=None, args=(), keep_obj=False):
    """Writes main.src (and mirror.src) into folder and compiles it; returns
    the run (stdout and stderr as bytes). The object and debug files of an
    earlier run are removed first, unless keep_obj."""
    with open(os.path.join(folder, 'main.src'), 'w', encoding='utf-8') as f:
        f.write(text)
    with open(os.path.join(folder, 'mirror.src'), 'w') as f:
        f.write(mirror_lines(device))
    if not os.path.exists(os.path.join(folder, 'devices')):
        os.symlink(os.path.join(REPO, 'devices'), os.path.join(folder, 'devices'))
    for name in ('main.obj', 'main.cod'):
        if not keep_obj and os.path.exists(os.path.join(folder, name)):
            os.remove(os.path.join(folder, name))
    env = {k: v for k, v in os.environ.items() if k not in ('TARSEL_CHECK', 'TARSEL_INCLUDE')}
    env['TARSEL_ENCODING'] = 'utf-8'
    env['SOURCE_DATE_EPOCH'] = '1700000000'
    env.update(env_extra or {})
    return subprocess.run([tarsel, 'main.src'] + list(args), cwd=folder, env=env, capture_output=True, timeout=600)


def findings_of(stderr):
    """The findings printed: [(line, message)] of 'main.src LINE :(警告)MESSAGE'."""
    out = []
    for line in stderr.decode('utf-8', errors='replace').splitlines():
        m = re.match(r'main\.src (\d+) :\(警告\)(.*)$', line)
        out.append((int(m.group(1)), m.group(2)) if m else (0, line))
    return out


def gpsim(folder, device, cycles, presets, queries):
    script = ['load %s main.obj' % GPSIM_NAME[device]]
    script += ['reg(0x%X)=0x%X' % (r, v) for r, v in presets]
    script += ['break c %d' % cycles, 'run']
    script += ['reg(0x%X)' % q for q in queries]
    script.append('quit')
    with open(os.path.join(folder, 'run.stc'), 'w') as f:
        f.write('\n'.join(script) + '\n')
    out = subprocess.run(['gpsim', '-i', '-c', 'run.stc'], cwd=folder, capture_output=True, timeout=600)
    text = out.stdout[:200000].decode('latin-1')
    after = text.split('running...', 1)[1] if 'running...' in text else ''
    values = [int(v, 16) for v in re.findall(r'\] = \$([0-9a-fA-F]+)', after)]
    return values, text


OPS = {'==': lambda a, b: a == b, '!=': lambda a, b: a != b, '>': lambda a, b: a > b, '<': lambda a, b: a < b}


def run_expectations(folder, case, runs, label):
    """Runs the object file once per run; returns the failures."""
    problems = []
    for n, run in enumerate(runs, 1):
        presets = [tuple(int(x, 16) for x in p.split()[1:]) for p in run if p.startswith('set ')]
        expects = [e.split() for e in run if not e.startswith('set ')]
        values, text = gpsim(folder, case.device, case.cycles, presets, [int(e[0], 16) for e in expects])
        if len(values) != len(expects):
            problems.append('%s run %d: gpsim gave %d values for %d registers:\n%s' % (label, n, len(values), len(expects),
                                                                                 text[-2000:]))
            continue
        for (reg, op, want), got in zip(expects, values):
            if not OPS[op](got, int(want, 16)):
                problems.append('%s run %d: register %s is %02X, expected %s %s' % (label, n, reg, got, op, want))
    return problems


def outputs(folder):
    """The object file and the debug file of the last run (None where missing)."""
    out = []
    for name in ('main.obj', 'main.cod'):
        path = os.path.join(folder, name)
        out.append(open(path, 'rb').read() if os.path.exists(path) else None)
    return out


def check_variant(tarsel, folder, case, which, runs):
    problems = []
    text, findings = variant(case.source, 'twin' if which == 'right' else which)
    label = '%s (%s)' % (case.name, which)
    comp = compile_source(tarsel, folder, text, case.device)
    if comp.returncode != 0 or not os.path.exists(os.path.join(folder, 'main.obj')):
        return ['%s: compiling failed with status %d:\n%s' % (label, comp.returncode,
                                                               comp.stdout.decode('cp932', errors='replace'))]
    got = findings_of(comp.stderr)
    if sorted(got) != sorted(findings):
        problems.append('%s: findings differ\n  expected: %s\n  printed:  %s' % (label, findings, got))
    problems += run_expectations(folder, case, runs, label)
    # The check changes nothing else: the same standard output, object file
    # and debug file without it.
    files = outputs(folder)
    off = compile_source(tarsel, folder, text, case.device, {'TARSEL_CHECK': 'off'})
    if off.stderr:
        problems.append('%s: TARSEL_CHECK=off printed on standard error: %r' % (label, off.stderr[:300]))
    if off.stdout != comp.stdout or off.returncode != comp.returncode:
        problems.append('%s: standard output or status differs with TARSEL_CHECK=off' % label)
    if outputs(folder) != files:
        problems.append('%s: the object or debug file differs with TARSEL_CHECK=off' % label)
    # With error the findings fail the run and no object file is written.
    stale = os.path.join(folder, 'main.obj')
    fail = compile_source(tarsel, folder, text, case.device, {'TARSEL_CHECK': 'error'}, keep_obj=True)
    want_status = 1 if findings else 0
    if fail.returncode != want_status:
        problems.append('%s: TARSEL_CHECK=error ended with status %d, expected %d' % (label, fail.returncode,
                                                                                   want_status))
    if findings_of(fail.stderr) != got:
        problems.append('%s: TARSEL_CHECK=error printed other findings: %s' % (label, findings_of(fail.stderr)))
    if findings and os.path.exists(stale):
        problems.append('%s: TARSEL_CHECK=error left an object file' % label)
    if findings and os.path.exists(os.path.join(folder, 'main.cod')):
        problems.append('%s: TARSEL_CHECK=error left a debug file' % label)
    if not findings and outputs(folder) != files:
        problems.append('%s: TARSEL_CHECK=error wrote other files for a program without findings' % label)
    return problems


NOCHECK = HEAD_877 + '''        TRISA = #00
        TRISB = #00             ; nocheck: PORTB cleared on purpose
        TRISC = #00
        goto start
#ORG 7FC
start:
        if ( PORTB == #5 ) {    ; the jump of this if lands in page 0: nocheck
            PORTA = #1
        }
        bsf PCLATH.3
fin:
        goto fin
'''


# The jumps a closing brace or an else line makes, in page 1 with PCLATH 0:
# a nocheck comment on the line of the if or the while silences them, as
# they are reported there.
NOCHECK_IF_ELSE = HEAD_877 + """#DEF x 70
        goto start
#ORG 7FA
start:
        if ( x == #5 ) {        ; both jumps land in page 0: nocheck
            x = #1
        } else {
            x = #2
        }
        bsf PCLATH.3
fin:
        goto fin
"""
NOCHECK_WHILE = HEAD_877 + """#DEF x 70
        goto start
#ORG 7FF
start:
        nop
        while ( x != #0 ) {     ; nocheck: the loop in page 1 runs with PCLATH 0
            x--
        }
        bsf PCLATH.3
fin:
        goto fin
"""
# The same loop with the comment on its closing brace: it silences the jump
# back that the brace makes, not the way out that the while line makes.
NOCHECK_BRACE = NOCHECK_WHILE.replace('{     ; nocheck: the loop in page 1 runs with PCLATH 0', '{').replace(
    'x--\n        }\n', 'x--\n        }                       ; nocheck: the jump back lands in page 0\n')

# A line that names a register through (low), and so is not checked for
# banks, is still silenced by its nocheck for the page of its jump.
NOCHECK_LOW = HEAD_877 + """        bsf STATUS.RP1
        if ( (low) EEDATA == #5 ) goto far      ; PCLATH is set elsewhere: nocheck
        bcf STATUS.RP1
fin:
        goto fin
#ORG 800
far:
        goto far
"""


def check_nocheck(tarsel, folder):
    """A comment holding nocheck silences the findings of its own line and
    no other: TRISA and TRISC keep theirs, the if placed across 7FF/800
    (its jump reported at its own line) says nothing; nor do an if with an
    else and a while whose brace and else jumps go wrong, nor a one-line if
    with a (low) register and a goto into another page. On the closing
    brace it silences the jump that the brace makes."""
    problems = []
    programs = [
        (NOCHECK, [(4, bank_wrong('TRISA', '1', '0')), (6, bank_wrong('TRISC', '1', '0'))],
         [(4, bank_wrong('TRISA', '1', '0')), (5, bank_wrong('TRISB', '1/3', '0')),
          (6, bank_wrong('TRISC', '1', '0')), (10, page_wrong('0802', '1', '0'))]),
        (NOCHECK_IF_ELSE, [], [(8, page_wrong('0801', '1', '0')), (8, page_wrong('0803', '1', '0'))]),
        (NOCHECK_WHILE, [], [(9, page_wrong('0806', '1', '0')), (9, page_wrong('0800', '1', '0'))]),
        (NOCHECK_BRACE, [(9, page_wrong('0806', '1', '0'))],
         [(9, page_wrong('0806', '1', '0')), (9, page_wrong('0800', '1', '0'))]),
        (NOCHECK_LOW, [], [(5, page_wrong('far', '1', '0'))]),
    ]
    for n, (text, silenced, bare) in enumerate(programs, 1):
        comp = compile_source(tarsel, folder, text, 'p16f877a')
        got = findings_of(comp.stderr)
        if sorted(got) != sorted(silenced):
            problems.append('nocheck program %d: findings differ\n  expected: %s\n  printed:  %s' % (n, silenced, got))
        # Without the comments every line is reported.
        comp = compile_source(tarsel, folder, re.sub(r';.*nocheck.*', '', text), 'p16f877a')
        got = findings_of(comp.stderr)
        if sorted(got) != sorted(bare):
            problems.append('nocheck program %d without the comments: findings differ\n  expected: %s\n'
                            '  printed:  %s' % (n, bare, got))
    return problems


def check_modes(tarsel, folder):
    """TARSEL_CHECK set but empty is the same as unset: the findings are
    printed, the run succeeds and nothing else is said. Another value than
    off, warn and error is named in one line on standard error and
    otherwise taken as warn."""
    problems = []
    text, findings = variant(CASES[0].source, 'mistake')
    unset = compile_source(tarsel, folder, text, 'p16f877a')
    files = outputs(folder)
    if findings_of(unset.stderr) != findings or unset.returncode != 0:
        return ['TARSEL_CHECK unset: status %d, findings %s' % (unset.returncode, findings_of(unset.stderr))]
    empty = compile_source(tarsel, folder, text, 'p16f877a', {'TARSEL_CHECK': ''})
    if empty.returncode != 0 or empty.stderr != unset.stderr or empty.stdout != unset.stdout:
        problems.append('TARSEL_CHECK= (empty): status %d, standard error %r' % (empty.returncode, empty.stderr[:300]))
    if outputs(folder) != files:
        problems.append('TARSEL_CHECK= (empty): the object or debug file differs from the one without it')
    loud = compile_source(tarsel, folder, text, 'p16f877a', {'TARSEL_CHECK': 'loud'})
    lines = loud.stderr.decode('utf-8', 'replace').splitlines()
    others = [l for l in lines if l not in unset.stderr.decode('utf-8', 'replace').splitlines()]
    if len(others) != 1 or 'loud' not in others[0]:
        problems.append('TARSEL_CHECK=loud: expected one line naming the value besides the findings, got %s' % others)
    if findings_of('\n'.join(l for l in lines if l not in others).encode('utf-8')) != findings:
        problems.append('TARSEL_CHECK=loud: the findings differ from those of warn: %s' % lines)
    if loud.returncode != 0 or loud.stdout != unset.stdout:
        problems.append('TARSEL_CHECK=loud: status %d or standard output differs from warn' % loud.returncode)
    if outputs(folder) != files:
        problems.append('TARSEL_CHECK=loud: the object or debug file differs from the one of warn')
    return problems


def check_listings(tarsel, folder):
    """The listings and the object records on standard output are the same
    with the check on and off."""
    problems = []
    text, _ = variant(CASES[0].source, 'mistake')
    for option in ('org_list', 'obj_list', 'asm_list', 'non'):
        on = compile_source(tarsel, folder, text, 'p16f877a', args=[option])
        off = compile_source(tarsel, folder, text, 'p16f877a', {'TARSEL_CHECK': 'off'}, args=[option])
        if on.stdout != off.stdout or not on.stdout:
            problems.append('%s: standard output differs with TARSEL_CHECK=off' % option)
    return problems


def main():
    tarsel = os.path.abspath(sys.argv[1])
    only = set(sys.argv[2:])
    if shutil.which('gpsim') is None:
        print('gpsim not installed: skipped')
        return 77
    failures = passed = 0
    with tempfile.TemporaryDirectory() as folder:
        for case in CASES:
            if only and case.name not in only:
                continue
            variants = [('mistake', case.mistake), ('twin', case.twin)] if case.runs is None else [('right', case.runs)]
            for which, runs in variants:
                problems = check_variant(tarsel, folder, case, which, runs)
                for p in problems:
                    print('FAIL: ' + p)
                failures += bool(problems)
                if not problems:
                    passed += 1
                    print('ok %s (%s)' % (case.name, which))
        if not only:
            switches = (('nocheck', check_nocheck), ('modes', check_modes), ('listings', check_listings))
            for name, test in switches:
                problems = test(tarsel, folder)
                for p in problems:
                    print('FAIL: ' + p)
                failures += bool(problems)
                if not problems:
                    passed += 1
                    print('ok %s' % name)
    print('%d passed, %d failed' % (passed, failures))
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())

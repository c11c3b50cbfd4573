#!/usr/bin/env python3
"""Compiles a small program with tarsel, checks that gpdasm disassembles the
object file to the instructions written, runs it in gpsim and checks the
registers: a counting loop with labels, a table read through call and retlw,
a data-EEPROM byte from #DAT read back, the configuration word from #CNF
(watchdog off). Usage: gpsim_run.py TARSEL"""
import os, re, shutil, subprocess, sys, tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
DEVICE = os.path.join(HERE, '..', '..', 'devices', 'p16f84a.src')

SOURCE = """#INCLUDE p16f84a.src
#CNF 2007h 3FFBh
#DAT 10h 5Ah
start:
  movlw 5
  movwf 20
  clrf 21
loop:
  incf 21,1
  decfsz 20,1
  goto loop
  movlw 2
  call tab
  movwf 22
  movlw 10h
  movwf 9
  bsf 3,5
  bsf 88,0
  bcf 3,5
  movf 8,0
  movwf 23
fin:
  goto fin
tab:
  addwf 2,1
  retlw 41h
  retlw 42h
  retlw 43h
"""

EXPECT_REGISTERS = {0x20: 0x00, 0x21: 0x05, 0x22: 0x43, 0x23: 0x5A}

SCRIPT = """load p16f84 prog.hex
break c 3000
run
%s
quit
""" % '\n'.join('reg(0x%X)' % r for r in EXPECT_REGISTERS)

def mnemonics_written():
    names = []
    for line in SOURCE.splitlines():
        word = line.split()[0] if line.strip() else ''
        if word and not word.startswith('#') and not word.endswith(':'):
            names.append(word.lower())
    return names

def main():
    tarsel = os.path.abspath(sys.argv[1])
    with tempfile.TemporaryDirectory() as tmp:
        shutil.copy(DEVICE, tmp)
        with open(os.path.join(tmp, 'prog.src'), 'w') as f:
            f.write(SOURCE)
        run = subprocess.run([tarsel, 'prog.src'], cwd=tmp, capture_output=True)
        if run.returncode != 0:
            sys.exit('tarsel failed: %r' % run.stdout.decode('cp932', 'replace'))
        dasm = subprocess.run(['gpdasm', '-p', 'p16f84', 'prog.obj'], cwd=tmp,
                              capture_output=True, text=True, check=True).stdout
        program = [l.split()[2] for l in dasm.splitlines()
                   if re.match(r'^0[0-9a-f]{3}:\s', l)]
        if program != mnemonics_written():
            sys.exit('gpdasm shows %s' % program)
        if not re.search(r'^2007:\s+3ffb', dasm, re.M):
            sys.exit('configuration word missing:\n' + dasm)
        shutil.copy(os.path.join(tmp, 'prog.obj'), os.path.join(tmp, 'prog.hex'))
        with open(os.path.join(tmp, 'run.stc'), 'w') as f:
            f.write(SCRIPT)
        sim = subprocess.run(['gpsim', '-i', '-c', 'run.stc'], cwd=tmp, capture_output=True, timeout=600)
        out = sim.stdout[:20000].decode('latin-1')
    bad = []
    for reg, value in EXPECT_REGISTERS.items():
        m = re.search(r'REG%03X\[[^\]]*\] = \$([0-9A-Fa-f]{2})' % reg, out)
        if not m or int(m.group(1), 16) != value:
            bad.append('register %02X: %s, expected %02X' % (reg, m and m.group(1), value))
    if bad:
        sys.exit('\n'.join(bad) + '\n' + out[-2000:])
    print('gpdasm and gpsim agree')

main()

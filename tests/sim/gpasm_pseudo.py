#!/usr/bin/env python3
"""Compiles banksel, pagesel and the high and low bytes of labels with tarsel
and the same program with gpasm (the reference assembler), on a chip of four
banks and two pages or more (PIC16F877A) and one of two banks and one page
(PIC16F84A), and compares the program words.

Where they differ by design: gpasm's pagesel on the PIC16F877A (8K words)
also writes PCLATH<4>, which tarsel leaves alone (its programs end below
1000h, where that bit is 0, and nothing it places sets it). Those words,
bcf PCLATH,4, are taken out of gpasm's code before the comparison; every
other word must be the same, in the same order. The targets of pagesel and
of the address bytes lie at fixed addresses, so that the words there are
compared address by address too. Usage: gpasm_pseudo.py TARSEL"""
import os, shutil, subprocess, sys, tempfile
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from hexfile import read_words

DEVICES = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'devices')
BCF_PCLATH_4 = 0x120A

LITERALS = ['movlw', 'retlw', 'addlw', 'sublw', 'iorlw', 'andlw', 'xorlw']

# Per chip: its device file, gpasm's name, the map of its banks, the
# registers banksel selects, and the labels placed: (name, address).
CHIPS = [
    ('p16f877a', '16f877a', ['#MIRROR 1 00 80 100 180', '#MIRROR 1 03 83 103 183'],
     [0x06, 0x20, 0x7F, 0x86, 0xA0, 0xFF, 0x10C, 0x120, 0x17F, 0x18C, 0x1A0, 0x1FF],
     [('table', 0x0123), ('page1', 0x0800), ('last', 0x0FFF)]),
    ('p16f84a', '16f84a', ['#MIRROR 1 00 80', '#MIRROR 1 03 83'],
     [0x06, 0x0C, 0x4F, 0x81, 0x86, 0x8C],
     [('table', 0x0123), ('top', 0x03FF)]),
]


def programs(registers, labels):
    """The two sources' lines: (tarsel lines, gpasm lines)."""
    ours, theirs = [], []
    for r in registers:
        ours.append('\tbanksel %X' % r)
        theirs.append('\tbanksel 0x%X' % r)
    for name, _ in labels:
        ours.append('\tpagesel ' + name)
        theirs.append('\tpagesel ' + name)
        for k, m in enumerate(LITERALS):
            byte = ('high', 'low')[k % 2]
            ours.append('\t%s (%s) %s' % (m, byte, name))
            theirs.append('\t%s %s %s' % (m, byte, name))
    ours.append('\tsleep')
    theirs.append('\tsleep')
    for name, address in labels:
        ours.append('#org %X\n%s:\n\tretlw (high) %s' % (address, name, name))
        theirs.append('\torg 0x%X\n%s\tretlw high %s' % (address, name, name))
    return ours, theirs


def compare(tarsel, tmp, chip):
    device, processor, mirrors, registers, labels = chip
    ours, theirs = programs(registers, labels)
    shutil.copy(os.path.join(DEVICES, device + '.src'), tmp)
    with open(os.path.join(tmp, 'prog.src'), 'w') as f:
        f.write('\n'.join(['#INCLUDE %s.src' % device] + mirrors + ours) + '\n')
    with open(os.path.join(tmp, 'ref.asm'), 'w') as f:
        f.write('\tprocessor %s\n\terrorlevel -302,-306,-312\n' % processor)
        f.write('\n'.join(theirs) + '\n\tend\n')
    run = subprocess.run([tarsel, 'prog.src'], cwd=tmp, capture_output=True)
    if run.returncode != 0:
        return ['tarsel failed: %r' % run.stdout.decode('cp932', 'replace')]
    ref = subprocess.run(['gpasm', '-a', 'inhx8m', '-p', processor, '-o', 'ref.hex', 'ref.asm'],
                         cwd=tmp, capture_output=True)
    if ref.returncode != 0:
        return ['gpasm failed: %s' % ref.stdout.decode() + ref.stderr.decode()]
    mine = read_words(os.path.join(tmp, 'prog.obj'))
    ref_words = {a: w for a, w in read_words(os.path.join(tmp, 'ref.hex')).items() if a < 0x2000}
    placed = {address for _, address in labels}
    code = [mine[a] for a in sorted(mine) if a not in placed]
    ref_code = [w for a, w in sorted(ref_words.items()) if a not in placed and w != BCF_PCLATH_4]
    problems = []
    if code != ref_code:
        problems.append('%s: code differs:\n  tarsel %s\n  gpasm  %s' % (
            device, ' '.join('%04X' % w for w in code), ' '.join('%04X' % w for w in ref_code)))
    for a in sorted(placed):
        if mine.get(a) != ref_words.get(a):
            problems.append('%s: address %04X: tarsel %s, gpasm %s' % (device, a, mine.get(a), ref_words.get(a)))
    dropped = len([w for a, w in ref_words.items() if a not in placed and w == BCF_PCLATH_4])
    print('%s: %d words agree, %d of gpasm\'s bcf PCLATH,4 left out' % (device, len(code) + len(placed), dropped))
    return problems


def main():
    tarsel = os.path.abspath(sys.argv[1])
    problems = []
    for chip in CHIPS:
        with tempfile.TemporaryDirectory() as tmp:
            problems += compare(tarsel, tmp, chip)
    if problems:
        sys.exit('\n'.join(problems))


main()

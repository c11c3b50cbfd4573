#!/usr/bin/env python3
"""Compiles plain mnemonic lines covering all 35 instructions with tarsel and
the same program with gpasm (the reference assembler), and compares the
program words address by address. Usage: gpasm_compare.py TARSEL"""
import os, shutil, subprocess, sys, tempfile
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from hexfile import read_words

DEVICE = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'devices', 'p16f84a.src')

FILE_DEST = ['subwf', 'decf', 'iorwf', 'andwf', 'xorwf', 'addwf', 'movf', 'comf',
             'incf', 'decfsz', 'rrf', 'rlf', 'swapf', 'incfsz']
BITS = ['bcf', 'bsf', 'btfsc', 'btfss']
LITERALS = ['movlw', 'retlw', 'iorlw', 'andlw', 'xorlw', 'sublw', 'addlw']
NO_OPERAND = ['nop', 'return', 'retfie', 'sleep', 'clrwdt', 'clrw']
REGISTERS = [0x00, 0x03, 0x0C, 0x20, 0x4F, 0x7F, 0x85, 0xFF]

def program():
    """Yields (tarsel line, gpasm line) pairs."""
    yield 'L0:', 'L0'
    for k, m in enumerate(NO_OPERAND):
        yield m, m
    for k, r in enumerate(REGISTERS):
        yield 'movwf %X' % r, 'movwf 0x%X' % r
        yield 'clrf %X' % r, 'clrf 0x%X' % r
    for k, m in enumerate(FILE_DEST):
        for j, r in enumerate(REGISTERS[k % 3::3]):
            d = (k + j) % 2
            yield '%s %X,%d' % (m, r, d), '%s 0x%X,%d' % (m, r, d)
        yield '%s %X' % (m, REGISTERS[k % 8]), '%s 0x%X,1' % (m, REGISTERS[k % 8])
    for k, m in enumerate(BITS):
        for b in range(8):
            r = REGISTERS[(k + b) % 8]
            yield '%s %X,%d' % (m, r, b), '%s 0x%X,%d' % (m, r, b)
    yield 'L1:', 'L1'
    for k, m in enumerate(LITERALS):
        for v in (0x00, 0x01, 0x41, 0x7F, 0x80, 0xFF):
            yield '%s %Xh' % (m, v), '%s 0x%X' % (m, v)
    for target in ('L0', 'L1', 'L2', 'L3'):
        yield 'goto ' + target, 'goto ' + target
        yield 'call ' + target, 'call ' + target
    yield 'L2:', 'L2'
    yield 'nop', 'nop'
    yield 'L3:', 'L3'
    yield 'goto L3', 'goto L3'

def main():
    tarsel = os.path.abspath(sys.argv[1])
    pairs = list(program())
    with tempfile.TemporaryDirectory() as tmp:
        shutil.copy(DEVICE, tmp)
        with open(os.path.join(tmp, 'prog.src'), 'w') as f:
            f.write('#INCLUDE p16f84a.src\n')
            f.writelines(t + '\n' for t, _ in pairs)
        with open(os.path.join(tmp, 'ref.asm'), 'w') as f:
            f.write('\tprocessor 16f84\n\terrorlevel -302\n')
            for _, g in pairs:
                f.write((g if g.startswith('L') and ' ' not in g else '\t' + g) + '\n')
            f.write('\tend\n')
        run = subprocess.run([tarsel, 'prog.src'], cwd=tmp, capture_output=True)
        if run.returncode != 0:
            sys.exit('tarsel failed: %r' % run.stdout.decode('cp932', 'replace'))
        ref = subprocess.run(['gpasm', '-a', 'inhx8m', '-p', 'p16f84', '-o', 'ref.hex', 'ref.asm'],
                             cwd=tmp, capture_output=True)
        if ref.returncode != 0:
            sys.exit('gpasm failed: %s' % ref.stdout.decode() + ref.stderr.decode())
        ours = read_words(os.path.join(tmp, 'prog.obj'))
        theirs = {a: w for a, w in read_words(os.path.join(tmp, 'ref.hex')).items() if a < 0x2000}
    words = len([1 for t, _ in pairs if not t.endswith(':')])
    bad = [(a, ours.get(a), theirs.get(a)) for a in sorted(set(ours) | set(theirs))
           if ours.get(a) != theirs.get(a)]
    for a, o, t in bad[:20]:
        print('address %04X: tarsel %s, gpasm %s' % (a, o and '%04X' % o, t and '%04X' % t))
    if bad or len(ours) != words:
        sys.exit('%d differences, %d words of %d' % (len(bad), len(ours), words))
    print('%d words agree' % words)

main()

#!/usr/bin/env python3
"""For every device file: compiles a program that sets, clears and tests a
spread of bits of each register bank with tarsel, and the same program with
gpasm and the vendor header, and compares the program words address by
address. Usage: check_devices.py TARSEL [DEVICE...]"""
import importlib.machinery, os, re, shutil, subprocess, sys, tempfile
HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.join(HERE, '..', '..')
sys.path.insert(0, os.path.join(HERE, '..', 'sim'))
from hexfile import read_words
from each_device import run_over_devices

gen = importlib.machinery.SourceFileLoader('make_devices', os.path.join(ROOT, 'tools', 'make-devices')).load_module()
GPUTILS = '/usr/share/gputils'
OPS = ['bsf', 'bcf', 'btfsc', 'btfss']


def pairs_for(listed):
    stem = gen.chip_of(listed)
    header = os.path.join(GPUTILS, 'header', ('p' + stem if listed.startswith('p') else stem) + '.inc')
    regs, bits, _ = gen.parse_header(header)
    addr = {}
    for n, a in regs:
        addr.setdefault(n, a)
    by_bank = {}
    for reg, blist in bits.items():
        if reg not in addr:
            continue
        for name, bit in blist:
            if bit <= 7:
                by_bank.setdefault(addr[reg] // 0x80, []).append((reg, name, bit))
    out = [('bsf STATUS.RP0', 'bsf STATUS, RP0'), ('btfss STATUS.ZERO', 'btfss STATUS, Z'),
           ('btfsc STATUS.CARY', 'btfsc STATUS, C'), ('bcf STATUS.RP0', 'bcf STATUS, RP0')]
    k = 0
    for bank in sorted(by_bank):
        lst = by_bank[bank]
        step = max(1, len(lst) // 12)
        for reg, name, bit in lst[::step]:
            op = OPS[k % 4]
            k += 1
            out.append(('%s %s.%s' % (op, reg, name), '%s 0x%X & 0x7F, %s' % (op, addr[reg], name)))
    return out


def check(tarsel, path, tmp):
    listed = os.path.basename(path)[:-4]
    if listed.startswith('prf'):
        listed = listed[1:]
    pairs = pairs_for(listed)
    shutil.copy(path, tmp)
    with open(os.path.join(tmp, 'prog.src'), 'w') as f:
        f.write('#INCLUDE %s\n' % os.path.basename(path))
        f.writelines('        ' + t + '\n' for t, _ in pairs)
    inc = ('p' + gen.chip_of(listed) if listed.startswith('p') else listed) + '.inc'
    with open(os.path.join(tmp, 'ref.asm'), 'w') as f:
        f.write('\terrorlevel -302\n\t#include <%s>\n' % inc)
        f.writelines('\t' + g + '\n' for _, g in pairs)
        f.write('\tend\n')
    for name in ('prog.obj', 'ref.hex'):
        if os.path.exists(os.path.join(tmp, name)):
            os.remove(os.path.join(tmp, name))
    run = subprocess.run([tarsel, 'prog.src'], cwd=tmp, capture_output=True)
    if run.returncode != 0:
        return 'tarsel failed: %s' % run.stdout.decode('cp932', 'replace')
    ref = subprocess.run(['gpasm', '-a', 'inhx8m', '-p', listed, '-o', 'ref.hex', 'ref.asm'],
                         cwd=tmp, capture_output=True)
    if ref.returncode != 0:
        return 'gpasm failed: %s' % (ref.stdout.decode() + ref.stderr.decode())
    ours = read_words(os.path.join(tmp, 'prog.obj'))
    theirs = {a: w for a, w in read_words(os.path.join(tmp, 'ref.hex')).items() if a < 0x2000}
    bad = [(a, ours.get(a), theirs.get(a)) for a in sorted(set(ours) | set(theirs)) if ours.get(a) != theirs.get(a)]
    if bad or len(ours) != len(pairs):
        a, o, t = bad[0] if bad else (0, None, None)
        return '%d differences (first at %04X: tarsel %s, gpasm %s; line %r), %d words of %d' % (
            len(bad), a, o and '%04X' % o, t and '%04X' % t,
            pairs[a][0] if a < len(pairs) else '', len(ours), len(pairs))
    return None


run_over_devices(check, ROOT, ())

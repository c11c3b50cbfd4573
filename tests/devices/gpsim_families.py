#!/usr/bin/env python3
"""One program per device family, compiled with its generated device file and
run in gpsim: two variables placed from the file's automatic-RAM range, OPTION_REG
in bank 1 written through `page`, an add, and a STATUS bit set by
name. Only devices gpsim simulates are run.

    tests/devices/gpsim_families.py TARSEL"""
import os, re, shutil, subprocess, sys, tempfile

REPO = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..')
# One device of each family that gpsim knows.
DEVICES = ['p12f675', 'p12f683', 'p16f628a', 'p16f676', 'p16f690', 'p16f818', 'p16f877a', 'p16f916']

PROGRAM = '''#INCLUDE devices/{dev}.src
#CHAR a
#CHAR b
        a = #5A
        page ( #1 )
        {reg} = #5A
        page ( #0 )
        b = a + #21
        STATUS.CARY = #1
fin:
        goto fin
'''


def value(text, directive):
    return int(re.search(r'^%s\s+(\S+)' % directive, text, re.M).group(1), 16)


def main():
    tarsel = os.path.abspath(sys.argv[1])
    if shutil.which('gpsim') is None:
        print('gpsim not installed: skipped')
        return 0
    failures = 0
    for dev in DEVICES:
        with open(os.path.join(REPO, 'devices', dev + '.src')) as f:
            text = f.read()
        bank1 = re.search(r'^#DEF (OPTION_REG) (\S+)', text, re.M)
        first = value(text, '#AUTO_MIN_ADDRESS')
        with tempfile.TemporaryDirectory() as tmp:
            os.symlink(os.path.join(os.path.abspath(REPO), 'devices'), os.path.join(tmp, 'devices'))
            with open(os.path.join(tmp, 'main.src'), 'w') as f:
                f.write(PROGRAM.format(dev=dev, reg=bank1.group(1)))
            r = subprocess.run([tarsel, 'main.src'], cwd=tmp, capture_output=True)
            if r.returncode != 0:
                print('FAIL: %s does not compile: %s' % (dev, r.stdout.decode('cp932', 'replace')))
                failures += 1
                continue
            queries = [first, first + 1, int(bank1.group(2), 16), 3]
            script = ['load %s main.obj' % dev, 'break c 200', 'run'] + ['reg(0x%X)' % q for q in queries] + ['quit']
            with open(os.path.join(tmp, 'run.stc'), 'w') as f:
                f.write('\n'.join(script) + '\n')
            out = subprocess.run(['gpsim', '-i', '-c', 'run.stc'], cwd=tmp, capture_output=True, timeout=600)
            after = out.stdout.decode('latin-1').split('running...', 1)[-1]
            got = [int(v, 16) for v in re.findall(r'\] = \$([0-9a-fA-F]+)', after)]
            want = [0x5A, 0x7B, 0x5A]
            if got[:3] != want or len(got) < 4 or not got[3] & 1:
                print('FAIL: %s: registers %s, expected %s and C set' % (dev, got, want))
                failures += 1
            else:
                print('ok %s' % dev)
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())

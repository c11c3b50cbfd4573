#!/usr/bin/env python3
"""The hints for gpasm words: habits_test.py TARSEL.

Each row is one line in a program of its own. A line that fails on a word
of gpasm gets one hint on standard error that names the word as written;
a failing line without such a word, and a line with such a word that
compiles, get none. (The golden cases gpasm_habits* hold whole outputs.)
Ends with a line "N passed, N failed"."""
import os, subprocess, sys, tempfile

TARSEL = os.path.abspath(sys.argv[1])
PRELUDE = '#DEF STATUS 3\n#BITDEF STATUS.ZERO STATUS 2\n#BITDEF STATUS.CARY STATUS 0\n#BITDEF STATUS.RP0 STATUS 5\n'

# (the line, the word the hint names or None, whether the program compiles)
ROWS = [
    ('\tprocessor 16f877a', 'processor', False),
    ('\tPROCESSOR 16F877A', 'PROCESSOR', False),
    ('\t__config 3F71', '__config', False),
    ('\t__idlocs 1234', '__idlocs', False),
    ('x\tEQU\t20h', 'EQU', False),
    ('x set 5', 'set', False),
    ('\t#define LED 5', '#define', False),
    ('\tdt "Hi", 0', 'dt', False),
    ('\tcblock 20', 'cblock', False),
    ('\tendc', 'endc', False),
    ('\tend', 'end', False),
    ('\tlist p=16f877a', 'list', False),
    ('\tradix dec', 'radix', False),
    ('\torg 0x100', 'org', False),
    ('\tinclude "p16f877a.inc"', 'include', False),
    ('\tlcall far', 'lcall', False),
    ('\tlgoto far', 'lgoto', False),
    ('\tbanksel #5', None, False),          # tarsel has banksel and pagesel: their
    ('\tpagesel 5', None, False),           # own messages say what is wrong
    ('\terrorlevel -302', 'errorlevel', False),
    ('\tmovlw #100', None, False),          # fails, no gpasm word
    ('\tendless = 5', None, False),         # a word that only starts like one
    ('list:\n\tgoto list', None, True),     # a gpasm word that compiles
    ('\tbanksel STATUS', None, True),
]


def main():
    passed = failed = 0
    for line, word, compiles in ROWS:
        with tempfile.TemporaryDirectory() as folder:
            with open(os.path.join(folder, 'main.src'), 'w') as f:
                f.write(PRELUDE + line + '\n')
            r = subprocess.run([TARSEL, 'main.src'], cwd=folder, capture_output=True, timeout=600,
                               env=dict(os.environ, TARSEL_CHECK='off'))
        want = b'' if word is None else b'tarsel: main.src 5: %s: ' % word.encode()
        problems = []
        if r.returncode != (0 if compiles else 1):
            problems.append('exit status %d' % r.returncode)
        if (want == b'' and r.stderr) or not r.stderr.startswith(want) or r.stderr.count(b'\n') > 1:
            problems.append('standard error %r' % r.stderr)
        if problems:
            failed += 1
            print('FAIL: %r: %s' % (line, '; '.join(problems)))
        else:
            passed += 1
    print('%d passed, %d failed' % (passed, failed))
    return 1 if failed else 0


if __name__ == '__main__':
    sys.exit(main())

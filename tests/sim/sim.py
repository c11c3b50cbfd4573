#!/usr/bin/env python3
"""Runs one simulator case: compiles its source with tarsel and runs the
object file in gpsim, checking register values.

A case file is a list of sections, each starting with a line "=== KIND ...":
  === file NAME        a source file (main.src is compiled)
  === source PATH      a file of the repository (PATH relative to its top,
                       for example examples/blink.src) copied in as main.src
  === processor NAME   the gpsim processor (default p16f84)
  === cycles N         instruction cycles per run (default 20000)
  === run              one run of the program, with lines
                         set REG VALUE     preset a file register after the load
                         expect REG VALUE  the register's value at the end
                       VALUE is hex, one byte. REG is one of
                         W                 the W register (expect only)
                         NAME              the register of a #CHAR, the low
                                           byte of an #INT, or a #DEF's value
                                           (PORTB of the device file)
                         NAME+N            the N-th register after it (N
                                           decimal): an #INT's high byte is
                                           NAME+1
                         1D                a hex address; a REG that starts
                                           with a digit is always one
                       Names are those of the program's symbol table, as its
                       asm_list run prints it. Each run starts from a fresh
                       load of the object file.
Lines before the first section are comments. The program should end in a
loop such as "fin: goto fin" and should carry a configuration word with the
watchdog off (#cnf), or the cycle budget must stay short.
"""
import os, re, shutil, subprocess, sys, tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..'))
from golden import parse  # noqa: E402  the same section format as the golden cases
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'cod'))
from codfile import image_mismatch  # noqa: E402
from hexfile import read_words  # noqa: E402

def run_gpsim(tmp, processor, obj, cycles, presets, queries):
    script = ['load %s %s' % (processor, obj)]
    script += ['reg(0x%X)=0x%X' % (r, v) for r, v in presets]
    script += ['break c %d' % cycles, 'run']
    for q in queries:
        script.append('W' if q == 'W' else 'reg(0x%X)' % q)
    script.append('quit')
    path = os.path.join(tmp, 'run.stc')
    with open(path, 'w') as f:
        f.write('\n'.join(script) + '\n')
    out = subprocess.run(['gpsim', '-i', '-c', path], cwd=tmp, capture_output=True, timeout=600)
    text = out.stdout[:200000].decode('latin-1')
    values = []
    # Presets echo their values too: read only what follows the run.
    after = text.split('running...', 1)[1] if 'running...' in text else ''
    for line in after.splitlines():
        m = re.search(r'\] = \$([0-9a-fA-F]+)', line) or re.search(r'^W = 0x([0-9a-fA-F]+)', line.strip())
        if m:
            values.append(int(m.group(1), 16))
    return values, text

def symbol_table(tarsel, tmp):
    """Name -> value of every #CHAR, #INT and #DEF name of main.src: the
    symbol table that an asm_list run prints (such a run writes no file)."""
    run = subprocess.run([tarsel, 'main.src', 'asm_list'], cwd=tmp, capture_output=True, timeout=600)
    tables = run.stdout.decode('latin-1').split('No.  Type      Data   Name\n')
    symbols = tables[1] if len(tables) > 1 else ''  # the labels' table follows it
    return {m.group(3): int(m.group(2), 16)
            for m in re.finditer(r'^ *\d+ (def|char|int) +0x([0-9A-F]+) (\S+)$', symbols, re.M)}

def register(word, names):
    """The register a REG word of a run names ('W' or an address); None for
    a name that names (the symbol table) does not hold."""
    if word.upper() == 'W':
        return 'W'
    if word[0].isdigit():
        return int(word, 16)
    name, plus, offset = word.partition('+')
    if name not in names or (plus and not offset.isdigit()):
        return None
    return names[name] + (int(offset) if plus else 0)

def shown(word, reg):
    """A register as a failure names it: as the case wrote it, and where it is."""
    if reg == 'W':
        return 'W'
    if word[0].isdigit():
        return '0x%02X' % reg
    return '%s (0x%02X)' % (word, reg)

def main():
    tarsel, case = os.path.abspath(sys.argv[1]), sys.argv[2]
    sections = parse(case)
    processor, cycles, runs = 'p16f84', 20000, []
    repo = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..')
    with tempfile.TemporaryDirectory() as tmp:
        for head, body in sections:
            if head[0] == 'file':
                path = os.path.join(tmp, head[1])
                os.makedirs(os.path.dirname(path), exist_ok=True)
                with open(path, 'w', encoding='utf-8') as f:
                    f.write(body)
            elif head[0] == 'source':
                shutil.copyfile(os.path.join(repo, head[1]), os.path.join(tmp, 'main.src'))
            elif head[0] == 'processor':
                processor = head[1]
            elif head[0] == 'cycles':
                cycles = int(head[1])
            elif head[0] == 'run':
                runs.append(body)
        devices = os.path.join(repo, 'devices')
        if not os.path.exists(os.path.join(tmp, 'devices')):
            os.symlink(os.path.abspath(devices), os.path.join(tmp, 'devices'))
        comp = subprocess.run([tarsel, 'main.src'], cwd=tmp, capture_output=True, timeout=600)
        if comp.returncode != 0 or not os.path.exists(os.path.join(tmp, 'main.obj')):
            print('FAIL: compiling main.src ended with status %d:\n%s' %
                  (comp.returncode, comp.stdout.decode('cp932', errors='replace')))
            return 1
        names = symbol_table(tarsel, tmp)
        ok = True
        # The debug file beside it holds the same words, as gpvc reads them.
        if shutil.which('gpvc'):
            problem = image_mismatch(os.path.join(tmp, 'main.cod'), read_words(os.path.join(tmp, 'main.obj')))
            if problem:
                print('FAIL: ' + problem)
                ok = False
        for n, body in enumerate(runs, 1):
            presets, expects = [], []
            for line in body.splitlines():
                words = line.split()
                if not words or words[0].startswith('#'):
                    continue
                reg = register(words[1], names)
                if reg is None:
                    print('FAIL: run %d: the program defines no register named %s' % (n, words[1]))
                    return 1
                (presets if words[0] == 'set' else expects).append((reg, int(words[2], 16), words[1]))
            values, text = run_gpsim(tmp, processor, 'main.obj', cycles, [(r, v) for r, v, _ in presets],
                                     [r for r, _, _ in expects])
            if len(values) != len(expects):
                print('FAIL: run %d: gpsim gave %d values for %d registers:\n%s' %
                      (n, len(values), len(expects), text[-3000:]))
                ok = False
                continue
            for (reg, want, word), got in zip(expects, values):
                if want != got:
                    ok = False
                    print('FAIL: run %d: %s is 0x%02X, expected 0x%02X' % (n, shown(word, reg), got, want))
        return 0 if ok else 1

if __name__ == '__main__':
    sys.exit(main())

#!/usr/bin/env python3
"""The debug file, read by gputils' gpvc and loaded by gpsim: cod_test.py TARSEL.

For the examples, code in include files (two of them of one name), tables
that span several blocks, more runs of program words or EEPROM bytes than the
memory map takes, and a program without a device file:
  - gpvc reads the .cod; the processor is the device file's chip; the words
    under every ROM range equal the object file's, and no other words are
    loaded but erased ones in the gaps of merged runs; there is one line entry per program word, naming a file of the
    name table, which gpvc finds from the .cod's folder;
  - gpsim loads the .cod: `break e LABEL` and `run` stop at the label, `step`
    prints the source line of the instruction it ran, from the file it is
    in, and `symbol NAME` shows a variable by name;
  - run for a few thousand cycles from the .cod and from the object file,
    the RAM is the same;
and two compiles with SOURCE_DATE_EPOCH give the same bytes; a value of it
that is no date fails the run and leaves the old files.
Ends with a line "N passed, N failed"; exit 77 when gpvc or gpsim is missing."""
import os, re, shutil, subprocess, sys, tempfile, time

from codfile import cod_words, gpvc, line_entries

TARSEL = os.path.abspath(sys.argv[1])
HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(ROOT, 'tests', 'sim'))
from hexfile import read_words  # noqa: E402


def gpsim(folder, lines):
    path = os.path.join(folder, 'check.stc')
    with open(path, 'w') as f:
        f.write('\n'.join(lines + ['quit']) + '\n')
    r = subprocess.run(['gpsim', '-i', '-c', path], cwd=folder, stdin=subprocess.DEVNULL, capture_output=True,
                       timeout=600)
    return r.stdout[:200000].decode('latin-1')


def ram_after(folder, load, cycles):
    """The register dump after `cycles` instruction cycles."""
    text = gpsim(folder, [load, 'break c %d' % cycles, 'run', 'dump'])
    return re.findall(r'^[0-9a-f]{4}:  [0-9a-f ]{47}', text, re.M)


class Program:
    """A program to compile: files copied from the repository or written,
    the main file's path, the processor field expected, and the gpsim checks:
    (label, the file step shows, the text of the line step shows), and a
    variable and its value at the label."""

    def __init__(self, name, main, processor, breaks, variable, copies=(), files=None, model=None):
        self.name, self.main, self.processor = name, main, processor
        # gpsim's processor: the .cod's own, or named on the load command.
        self.model = model or 'p' + processor
        self.load = ('load %s ' % model if model else 'load ') + main.rsplit('.', 1)[0] + '.cod'
        self.breaks, self.variable, self.copies, self.files = breaks, variable, copies, files or {}


def check_structure(p, folder, problems):
    cod = os.path.join(folder, p.main.rsplit('.', 1)[0] + '.cod')
    status, text = gpvc(cod)
    if status != 0 or 'Compiler:                 tarsel' not in text:
        problems.append('gpvc could not read the .cod (status %d)' % status)
        return text
    m = re.search(r'Processor:[ \t]*(\S*)', text)
    if not m or m.group(1) != p.processor:
        problems.append('processor %r, expected %r' % (m and m.group(1), p.processor))
    # The notice names the object file as the cksum utility does, from the .cod's folder.
    obj_path = os.path.join(folder, p.main.rsplit('.', 1)[0] + '.obj')
    line = subprocess.run(['cksum', os.path.basename(obj_path)], cwd=os.path.dirname(obj_path), capture_output=True,
                          text=True).stdout.strip()
    m = re.search(r'Notice:[ \t]*(.*)', text)
    if not m or m.group(1).strip() != line:
        problems.append('the notice %r is not the object file\'s cksum line %r' % (m and m.group(1), line))
    obj = read_words(obj_path)
    image = cod_words(text)
    # Beyond 127 runs of words, the smallest gaps are loaded as erased words.
    erased = {a: w for a, w in image.items() if a not in obj}
    if {a: w for a, w in image.items() if a in obj} != obj or \
            any(w != (0xFF if a >= 0x2100 else 0x3FFF) for a, w in erased.items()):
        wrong = sorted(set(image.items()) ^ set(obj.items()))[:5]
        problems.append('the .cod image differs from the object file: %s' % wrong)
    ranges = text.count('using ROM')
    if ranges > 127 or (erased and ranges < 127):
        problems.append('%d ROM ranges, %d erased words loaded' % (ranges, len(erased)))
    files = text.split('Source File Information:', 1)[1].split('Line Number Information:', 1)[0].split()[1:]
    # As gpvc prints them, and as read from the file by the block layout.
    printed = re.findall(r'^\s+\d+\s+\d+\s+([0-9A-F]{6})\s+80 C\.{7}\s', text, re.M)
    entries = line_entries(cod)
    program = sorted(a for a in obj if a < 0x2000)
    for addresses in (sorted(int(a, 16) for a in printed), sorted(a for _, _, a in entries)):
        if addresses != program:
            problems.append('%d line entries for %d program words' % (len(addresses), len(program)))
    if any(f >= len(files) for f, _, _ in entries) or 'does not exist' in text:
        problems.append('a line entry names a file gpvc cannot find')
    return text


def check_gpsim(p, folder, labels, problems):
    for label, source, line in p.breaks:
        out = gpsim(folder, [p.load, 'break e ' + label, 'run', 'step', 'symbol ' + p.variable[0]])
        if 'Hit a Breakpoint!' not in out:
            problems.append('break e %s: no breakpoint hit' % label)
            continue
        after = out.split('Hit a Breakpoint!', 1)[1]
        # The step: the trace line of the instruction at the label, then "N: text".
        m = re.search(r'0x%04X 0x[0-9A-F]{4} \S+[^\n]*\n(\d+):(.*)\n' % labels.get(label, -1), after)
        if not m or m.group(2).strip() != line:
            problems.append('step at %s shows %r, expected %r' % (label, m and m.group(0), line))
        listing = gpsim(folder, [p.load, 'break e ' + label, 'run', 'list'])
        if not re.search(r'listing \S*%s ' % re.escape(source), listing):
            problems.append('list at %s does not show %s' % (label, source))
    name, value = p.variable
    if not re.search(r'^%s = %s$' % (re.escape(name), re.escape(value)), out, re.M):
        problems.append('symbol %s: expected %s = %s' % (name, name, value))
    if 'range error' in out or 'not a valid processor' in out or 'exists' in out:
        problems.append('gpsim complained while loading: %s' % out[:2000])


def check_results(p, folder, problems):
    base = p.main.rsplit('.', 1)[0]
    from_cod = ram_after(folder, p.load, 3000)
    from_hex = ram_after(folder, 'load %s %s.obj' % (p.model, base), 3000)
    if not from_cod or from_cod != from_hex:
        problems.append('the RAM after 3000 cycles differs between the .cod and the object file')


def run(p):
    problems = []
    folder = tempfile.mkdtemp(prefix='tarsel-cod-')
    try:
        for src, dst in p.copies:
            target = os.path.join(folder, dst)
            (shutil.copytree if os.path.isdir(src) else shutil.copy)(src, target)
        for name, text in p.files.items():
            os.makedirs(os.path.dirname(os.path.join(folder, name)), exist_ok=True)
            with open(os.path.join(folder, name), 'w') as f:
                f.write(text)
        r = subprocess.run([TARSEL, p.main], cwd=folder, capture_output=True, timeout=600)
        if r.returncode != 0 or r.stderr:
            return ['compile: status %d, %r %r' % (r.returncode, r.stdout, r.stderr)]
        text = check_structure(p, folder, problems)
        labels = {n: int(a, 16) for n, a in re.findall(r'^(\S+) = ([0-9a-f]+), type = address', text, re.M)}
        check_gpsim(p, folder, labels, problems)
        check_results(p, folder, problems)
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    return problems


def big_program():
    """Ten include files and the main file, 1,000 labels, 500 constants of
    long names and some variables: every table takes more than one block."""
    files = {}
    main = ['#INCLUDE devices/p16f877a.src', '#cnf _CONFIG 3F71']
    main += ['#DEF a_constant_of_a_rather_long_name_%04d .%d' % (k, k % 200) for k in range(500)]
    main += ['#CHAR v%d' % k for k in range(20)]
    main += ['        v19 = #7', '        goto label_0_0']
    for f in range(10):
        name = 'part%d.src' % f
        main.append('#INCLUDE ' + name)
        body = []
        for k in range(100):
            body += ['label_%d_%d:' % (f, k), '        v%d ++' % (k % 20)]
        # The parts follow each other in memory: the code runs through all of them.
        body += ['last_label_%d:' % f, '        v%d = #%02X' % (f, f)]
        body += ['        goto last_label_%d' % f] if f == 9 else []
        files[name] = '\n'.join(body) + '\n'
    files['main.src'] = '\n'.join(main) + '\n'
    return files


def gaps_program():
    """200 words each alone between #ORG gaps: more runs than the map takes."""
    lines = ['#INCLUDE devices/p16f84a.src', '#cnf _CONFIG 3FF1', '#CHAR n', '        goto fin']
    for k in range(1, 201):
        lines += ['#ORG %Xh' % (3 * k + (k > 100)), '        nop']
    lines += ['#ORG 3F0h', 'fin:', '        n = #5', '        goto fin']
    return {'main.src': '\n'.join(lines) + '\n'}


def eeprom_gaps_program():
    """Data-EEPROM bytes at every other address: 128 runs of EEPROM alone."""
    lines = ['#INCLUDE devices/p16f877a.src', '#cnf _CONFIG 3F71', '#CHAR n']
    lines += ['#dat %X %02X' % (2 * k, k) for k in range(128)]
    lines += ['fin:', '        n = #5', '        goto fin']
    return {'main.src': '\n'.join(lines) + '\n'}


# Two include files of the same name: gpsim drops a stored name that ends
# like an earlier one (./a.src after ./../a.src) unless it is made longer.
SAME_NAMES = {
    'sub/main.src': '#INCLUDE devices/p16f84a.src\n#CHAR n\n        call outer\n        call inner\n'
                    'fin:\n        goto fin\n#INCLUDE a.src\n#INCLUDE sub/a.src\n',
    'a.src': '; the outer one\nouter:\n        n = #1\n        return\n',
    'sub/a.src': '; the inner one\n;\ninner:\n        n = #2\n        return\n',
}

# No device file: the .cod names no processor, and gpsim is told one.
NO_DEVICE = {'main.src': '#cnf 2007 3FF1\n#BITDEF STATUS.ZERO 3 2\n#BITDEF STATUS.CARY 3 0\n'
                         '#BITDEF STATUS.RP0 3 5\n#CHAR n\nagain:\n        n ++\n        goto again\n'}

PROGRAMS = [
    Program('examples/blink.src', 'examples/blink.src', '16f84', [('loop', 'blink.src', 'PORTB ^= #01            ; toggle the LED')],
            ('blinks', '0x0'), copies=[(os.path.join(ROOT, 'examples'), 'examples'), (os.path.join(ROOT, 'devices'), 'devices')]),
    Program('examples/squares.src', 'examples/squares.src', '16f84', [('multiply', 'squares.src', 'product = #0000')],
            ('total', '0x0'), copies=[(os.path.join(ROOT, 'examples'), 'examples'), (os.path.join(ROOT, 'devices'), 'devices')]),
    Program('examples/interrupt.src', 'examples/interrupt.src', '16f84', [('loop', 'interrupt.src', 'w = #3C')],
            ('ticks', '0x0'), copies=[(os.path.join(ROOT, 'examples'), 'examples'), (os.path.join(ROOT, 'devices'), 'devices')]),
    Program('two include files', 'main.src', '16f628a',
            [('add_count', 'lib/count.src', 'count ++'), ('show', 'show.src', 'w = steps'), ('again', 'main.src', 'call add_count')],
            ('count_H', '0x0'),
            copies=[(os.path.join(HERE, 'main.src'), 'main.src'), (os.path.join(HERE, 'show.src'), 'show.src'),
                    (os.path.join(HERE, 'lib'), 'lib'), (os.path.join(ROOT, 'devices'), 'devices')]),
    Program('tables over several blocks', 'main.src', '16f877a',
            [('last_label_9', 'part9.src', 'v9 = #09'), ('label_0_0', 'part0.src', 'v0 ++')],
            ('v19', '0x7'), copies=[(os.path.join(ROOT, 'devices'), 'devices')], files=big_program()),
    Program('two include files of the same name', 'sub/main.src', '16f84',
            [('outer', '/../a.src', 'n = #1'), ('inner', '/././a.src', 'n = #2')], ('n', '0x1'),
            copies=[(os.path.join(ROOT, 'devices'), 'devices')], files=SAME_NAMES),
    Program('more runs of words than the map takes', 'main.src', '16f84', [('fin', 'main.src', 'n = #5')],
            ('n', '0x0'), copies=[(os.path.join(ROOT, 'devices'), 'devices')], files=gaps_program()),
    Program('no device file', 'main.src', '', [('again', 'main.src', 'n ++')], ('n', '0x2'), files=NO_DEVICE,
            model='p16f84'),
    # fin is address 0: the breakpoint is hit after one round of the loop.
    Program('more runs of EEPROM bytes than the map takes', 'main.src', '16f877a', [('fin', 'main.src', 'n = #5')],
            ('n', '0x5'), copies=[(os.path.join(ROOT, 'devices'), 'devices')], files=eeprom_gaps_program()),
]


def reproducible():
    """With SOURCE_DATE_EPOCH two compiles give the same bytes, that date inside."""
    folder = tempfile.mkdtemp(prefix='tarsel-cod-')
    try:
        shutil.copytree(os.path.join(ROOT, 'examples'), os.path.join(folder, 'examples'))
        shutil.copytree(os.path.join(ROOT, 'devices'), os.path.join(folder, 'devices'))
        env = dict(os.environ, SOURCE_DATE_EPOCH='1797379200')  # 16 Dec 2026, 00:00 UTC
        files = []
        for _ in range(2):
            subprocess.run([TARSEL, 'examples/blink.src'], cwd=folder, env=env, check=True, timeout=600)
            files.append(open(os.path.join(folder, 'examples', 'blink.cod'), 'rb').read())
        date = gpvc(os.path.join(folder, 'examples', 'blink.cod'))[1]
        problems = [] if files[0] == files[1] else ['two compiles differ']
        if not re.search(r'Date:\s+16Dec26\n.*Time:\s+00:00', date, re.S):
            problems.append('the date is not SOURCE_DATE_EPOCH\'s')
        return problems
    finally:
        shutil.rmtree(folder, ignore_errors=True)


# SOURCE_DATE_EPOCH: a plain decimal number of seconds up to the end of the
# year 9999 is the date; unset or empty is today; anything else fails the
# run before it begins. (value, the date and time stored; None: refused)
EPOCHS = [
    ('0', ('01Jan70', '00:00')),
    ('0001797379200', ('16Dec26', '00:00')),
    ('253402300799', ('31Dec99', '23:59')),
    ('', 'today'),
    (None, 'today'),
    ('abc', None), ('-1', None), ('1e9', None), ('0x10', None), ('+5', None), (' 5', None), ('5 ', None),
    ('253402300800', None), ('99999999999999999999999', None),
]
EPOCH_MESSAGE = '\n環境変数 SOURCE_DATE_EPOCH の値が不正です\n'.encode('cp932')


def source_date_epoch():
    problems = []
    folder = tempfile.mkdtemp(prefix='tarsel-cod-')
    try:
        shutil.copytree(os.path.join(ROOT, 'examples'), os.path.join(folder, 'examples'))
        shutil.copytree(os.path.join(ROOT, 'devices'), os.path.join(folder, 'devices'))
        cod = os.path.join(folder, 'examples', 'blink.cod')
        for value, stored in EPOCHS:
            env = {k: v for k, v in os.environ.items() if k not in ('SOURCE_DATE_EPOCH', 'TARSEL_ENCODING')}
            if value is not None:
                env['SOURCE_DATE_EPOCH'] = value
            for name in ('blink.obj', 'blink.cod'):
                with open(os.path.join(folder, 'examples', name), 'wb') as f:
                    f.write(b'old')
            before = time.gmtime()
            r = subprocess.run([TARSEL, 'examples/blink.src'], cwd=folder, env=env, capture_output=True, timeout=600)
            label = '[%r] ' % value
            if stored is None:
                note = b'tarsel: SOURCE_DATE_EPOCH="%s": not a whole number of seconds since 1970 up to the year ' \
                       b'9999\n' % value.encode()
                if (r.returncode, r.stdout, r.stderr) != (1, EPOCH_MESSAGE, note):
                    problems.append(label + 'not refused: %d %r %r' % (r.returncode, r.stdout, r.stderr))
                if open(cod, 'rb').read() != b'old':
                    problems.append(label + 'the old debug file changed')
                continue
            if r.returncode != 0:
                problems.append(label + 'refused: %r %r' % (r.stdout, r.stderr))
                continue
            after = time.gmtime()
            if stored == 'today':  # the date of the run: before or after it, should midnight pass
                stored = [(time.strftime('%d%b%y', t), None) for t in (before, after)]
            else:
                stored = [stored]
            text = gpvc(cod)[1]
            m = re.search(r'Date:\s+(\S+)\n.*Time:\s+(\S+)', text, re.S)
            got = m and (m.group(1), m.group(2))
            if not got or not any(got[0] == d and (t is None or got[1] == t) for d, t in stored):
                problems.append(label + 'stored %r, expected %r' % (got, stored))
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    return problems


def full_symbol_tables():
    """The symbol area filled with names of 127 bytes (the longest the debug
    file takes), #INTs' second names among them, and 400 labels of 40 bytes
    (an instruction line holds no longer one): the debug file's symbol
    blocks, sized from the two areas, hold every name (a sanitizer build sees
    a write past them), and gpvc reads them all."""
    def name(kind, k, size=127):
        return ('%s_%04d_' % (kind, k)).ljust(size, 'x')
    lines = ['#INCLUDE devices/p16f877a.src']
    lines += ['#INT ' + name('i', k)[:125] for k in range(8)]
    lines += ['#DEF %s .%d' % (name('d', k), k % 200) for k in range(150)]
    for k in range(400):
        lines += [name('l', k, 40) + ':', '        nop']
    lines += ['fin:', '        goto fin']
    folder = tempfile.mkdtemp(prefix='tarsel-cod-')
    try:
        shutil.copytree(os.path.join(ROOT, 'devices'), os.path.join(folder, 'devices'))
        with open(os.path.join(folder, 'main.src'), 'w') as f:
            f.write('\n'.join(lines) + '\n')
        r = subprocess.run([TARSEL, 'main.src'], cwd=folder, capture_output=True, timeout=600)
        if r.returncode != 0 or r.stderr:
            return ['compile: status %d, %r %r' % (r.returncode, r.stdout[-300:], r.stderr[-300:])]
        status, text = gpvc(os.path.join(folder, 'main.cod'))
        found = {kind: len(re.findall(r'^%s_\d{4}_x+(?:_H)? = ' % kind, text, re.M)) for kind in 'idl'}
        if status != 0 or found != {'i': 16, 'd': 150, 'l': 400}:
            return ['gpvc status %d, names found %r' % (status, found)]
        return []
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def main():
    if not shutil.which('gpvc') or not shutil.which('gpsim'):
        print('gpvc or gpsim not found (tools/test-all installs gputils and gpsim)')
        return 77
    passed = failed = 0
    checks = [(p.name, lambda p=p: run(p)) for p in PROGRAMS]
    checks.append(('repeated with SOURCE_DATE_EPOCH', reproducible))
    checks.append(('SOURCE_DATE_EPOCH refused unless a date', source_date_epoch))
    checks.append(('label and symbol areas full of long names', full_symbol_tables))
    for name, check in checks:
        problems = check()
        print('%s: %s' % ('FAIL' if problems else 'ok', name))
        for problem in problems:
            print('  ' + problem)
        passed, failed = passed + (not problems), failed + bool(problems)
    print('%d passed, %d failed' % (passed, failed))
    return 1 if failed else 0


if __name__ == '__main__':
    sys.exit(main())

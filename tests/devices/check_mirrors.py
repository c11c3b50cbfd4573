#!/usr/bin/env python3
"""The #MIRROR lines of the device files against gpsim, for every device
file whose chip gpsim models. gpsim loads an empty program; every data
address 000-1FF is written, then read, in eight rounds (a value per
address and round, addresses going up in even rounds and down in odd
ones; INDF is only read: a write through it goes where FSR points). Then:

- the addresses a #MIRROR line joins read the same in every round, so a
  value written through one reads back through each of the others; where
  the register reads the same in every round (INDF, an input port), gpsim
  must also show one register there (by name);
- no two addresses the file keeps apart read the same, changing, value in
  every round, nor show one unchanging register of gpsim.

Addresses gpsim has no register at cannot be checked and are counted. A
write that crashes gpsim (some registers of the PIC10F320 models) is left
out of a second run.

    tests/devices/check_mirrors.py [DEVICE.src ...]
"""
import concurrent.futures, hashlib, importlib.machinery, os, re, shutil, sys, tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.join(HERE, '..', '..')
gen = importlib.machinery.SourceFileLoader('make_devices', os.path.join(ROOT, 'tools', 'make-devices')).load_module()

TOP = 0x200
BANK = 0x80
ROUNDS = 8
READ = re.compile(r'^(\S*)\[FIXME-ui\.cc\(\$[0-9a-f]+\)\] = \$([0-9a-f]+)')


def value(a, r):
    return hashlib.sha256(b'%d %d' % (a, r)).digest()[0]


def mirrors(path):
    """The registers a device file's #MIRROR lines name, as address tuples."""
    groups = []
    with open(path) as f:
        for line in f:
            w = line.split()
            if w and w[0] == '#MIRROR':
                n, starts = int(w[1], 16), [int(v, 16) for v in w[2:]]
                groups += [tuple(a + i for a in starts) for i in range(n)]
    return groups


def probe(chip, tmp):
    """Per address: gpsim's register name (None where it has none) and the
    value read in each round; None when gpsim cannot load the chip."""
    skip = set()
    while True:
        script = ['load %s empty.hex' % chip, 'symbol mark=1']
        writes = []
        for r in range(ROUNDS):
            order = range(TOP) if r % 2 == 0 else range(TOP - 1, -1, -1)
            writes.append([a for a in order if a % BANK and a not in skip])
            script += ['reg(0x%X)=0x%X' % (a, value(a, r)) for a in writes[-1]]
            script += ['mark'] + ['reg(0x%X)' % a for a in range(TOP)] + ['mark']
        out = gen.run_gpsim('\n'.join(script) + '\nquit\n', tmp)
        if 'Leaving pic_processor::LoadProgramFile' not in out:
            return None
        # Segments between the marks ("$01"): the writes and the reads of each round.
        segments = [[]]
        for line in out.split('LoadProgramFile', 1)[1].splitlines()[1:]:
            if line.startswith('$'):
                segments.append([])
            elif READ.match(line) or line.startswith('bad file register'):
                segments[-1].append(line)
        if 'Exiting gpsim' in out and len(segments) == 2 * ROUNDS + 1:
            break
        # gpsim died at the write after the last one it echoed.
        r, done = divmod(len(segments) - 1, 2)
        if done or len(segments[-1]) >= len(writes[r]) or writes[r][len(segments[-1])] in skip:
            raise RuntimeError('%s: gpsim stopped in round %d' % (chip, r))
        skip.add(writes[r][len(segments[-1])])
    names, vecs = [None] * TOP, [[] for _ in range(TOP)]
    for r in range(ROUNDS):
        reads = segments[2 * r + 1]
        assert len(reads) == TOP, (chip, r, len(reads))
        for a, line in enumerate(reads):
            m = READ.match(line)
            if m and not m.group(1).startswith('INVREG'):
                names[a] = m.group(1)
                vecs[a].append(int(m.group(2), 16))
    return names, vecs, skip


def check(path, chip, tmp):
    """Failures (a list of messages) and a summary line, or None when gpsim
    cannot load the chip."""
    groups = mirrors(path)
    got = probe(chip, tmp)
    if got is None:
        return None
    names, vecs, skip = got
    changing = {a for a in range(TOP) if names[a] is not None and len(set(vecs[a])) > 1}

    def same(a, b):
        return vecs[a] == vecs[b] and (a in changing or names[a] == names[b])

    errors = []
    register = list(range(TOP))
    left_out = 0
    for g in groups:
        seen = [a for a in g if names[a] is not None]
        left_out += len(g) - len(seen)
        for a in g:
            register[a] = g[0]
        for b in seen[1:]:
            if not same(seen[0], b):
                errors.append('#MIRROR joins %03X and %03X, but gpsim reads %s there (%s, %s)' % (
                    seen[0], b, 'other values' if vecs[seen[0]] != vecs[b] else 'other registers',
                    names[seen[0]], names[b]))
    # Addresses that behave as one register: the same values in every round,
    # changing ones, or gpsim's same unchanging register. INDF reads what FSR
    # points at, the same through every bank's INDF.
    alike = {}
    for a in range(TOP):
        if names[a] is None:
            continue
        if a % BANK == 0:
            key = ('INDF',)
        elif a in changing:
            key = tuple(vecs[a])
        else:
            key = (names[a], tuple(vecs[a]))
        alike.setdefault(key, []).append(a)
    for addrs in alike.values():
        regs = sorted(set(register[a] for a in addrs))
        if len(regs) > 1:
            errors.append('%s behave as one register in gpsim (%s), but no #MIRROR line joins them' % (
                ' '.join('%03X' % a for a in addrs), names[addrs[0]]))
    summary = '%d addresses in %d registers checked, %d joined addresses without a register in gpsim%s' % (
        sum(len(g) for g in groups) - left_out, len(groups), left_out,
        ', writes to %s left out (they crash gpsim)' % ' '.join('%03X' % a for a in sorted(skip)) if skip else '')
    return errors, summary


def main():
    if shutil.which('gpsim') is None:
        print('gpsim is not installed: skipped')
        return 77
    files = sys.argv[1:] or sorted(os.path.join(ROOT, 'devices', f) for f in os.listdir(os.path.join(ROOT, 'devices')))
    with tempfile.TemporaryDirectory() as tmp:
        models = set(w[3:] for w in gen.run_gpsim('processor list\nquit\n', tmp).split() if w.startswith('pic'))
    chips = [(path, os.path.basename(path)[:-len('.src')]) for path in files]
    chips = [(path, chip) for path, chip in chips if chip[1:] in models]

    def one(job):
        with tempfile.TemporaryDirectory() as tmp:
            with open(os.path.join(tmp, 'empty.hex'), 'w') as f:
                f.write(':00000001FF\n')
            return check(job[0], job[1], tmp)

    # One gpsim per device file, four at a time.
    with concurrent.futures.ThreadPoolExecutor(4) as pool:
        results = list(pool.map(one, chips))
    failed = checked = 0
    for (path, chip), got in zip(chips, results):
        if got is None:
            print('%s: gpsim cannot load the chip, not checked' % chip)
            continue
        checked += 1
        errors, summary = got
        for e in errors:
            print('FAIL %s: %s' % (chip, e))
        failed += bool(errors)
        print('%s %s: %s' % ('FAIL' if errors else 'ok', chip, summary))
    print('%d device files checked against gpsim, %d failed' % (checked, failed))
    return 1 if failed or not checked else 0


if __name__ == '__main__':
    sys.exit(main())

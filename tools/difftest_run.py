"""Running the programs of tools/difftest: compile with tarsel, run in gpsim up
to the label fin, compare with the reference, shrink what fails."""
import multiprocessing, os, re, shutil, subprocess, tempfile, time

import difftest_lang as lang

REPO = os.path.abspath(os.path.join(os.path.dirname(os.path.abspath(__file__)), '..'))
CYCLE_LIMIT = 2000000  # far more than any generated program takes to reach fin


class Outcome:
    """What one program did: 'pass', 'mismatch', 'compile' (refused or
    failed), 'stuck' (never reached fin), or 'invalid' (the program itself
    reads something undefined: a fault of the generator)."""

    def __init__(self, kind, detail='', expected=None, actual=None, source=''):
        self.kind, self.detail, self.expected, self.actual, self.source = kind, detail, expected, actual, source


def run_gpsim(folder, fin, memory, addresses):
    script = ['load p16f84 main.obj']
    script += ['reg(0x%X)=0x%X' % (a, v) for a, v in sorted(memory.items())]
    script += ['break e 0x%X' % fin, 'break c %d' % CYCLE_LIMIT, 'run', 'pc', 'W', 'reg(0x3)']
    script += ['reg(0x%X)' % a for a in addresses]
    script.append('quit')
    path = os.path.join(folder, 'run.stc')
    with open(path, 'w') as f:
        f.write('\n'.join(script) + '\n')
    out = subprocess.run(['gpsim', '-i', '-c', path], cwd=folder, capture_output=True, timeout=600)
    text = out.stdout[:400000].decode('latin-1')
    after = text.split('running...', 1)[1] if 'running...' in text else ''
    pc = re.search(r'pc = 0x([0-9a-fA-F]+)', after)
    w = re.search(r'^\W*W = 0x([0-9a-fA-F]+)', after, re.M)
    regs = [int(m, 16) for m in re.findall(r'\] = \$([0-9a-fA-F]+)', after)]
    if not pc or not w or len(regs) != 1 + len(addresses):
        return None, text
    return {'pc': int(pc.group(1), 16), 'W': int(w.group(1), 16), 'status': regs[0],
            'mem': dict(zip(addresses, regs[1:]))}, text


def check(tarsel, prog):
    """Compiles and runs one program; returns its Outcome."""
    source = lang.render(prog)
    if not lang.valid(prog):
        return Outcome('invalid', 'reads W or a flag where it is not defined', source=source)
    try:
        want = lang.expected(prog)
    except (lang.Undefined, lang.TooLong) as e:
        return Outcome('invalid', '%s: %s' % (type(e).__name__, e), source=source)
    with tempfile.TemporaryDirectory(prefix='difftest.') as folder:
        with open(os.path.join(folder, 'main.src'), 'w') as f:
            f.write(source)
        os.symlink(os.path.join(REPO, 'devices'), os.path.join(folder, 'devices'))
        comp = subprocess.run([tarsel, 'main.src'], cwd=folder, capture_output=True, timeout=600)
        printed = comp.stdout.decode('cp932', errors='replace')
        fin = re.search(r'#lbl fin = 0x([0-9A-F]+)', printed)
        if comp.returncode != 0 or not fin:
            return Outcome('compile', 'status %d\n%s%s' % (comp.returncode, printed,
                                                           comp.stderr.decode(errors='replace')),
                           want, None, source)
        got, text = run_gpsim(folder, int(fin.group(1), 16), prog.memory, lang.DATA_ADDRESSES)
    if got is None:
        return Outcome('stuck', 'gpsim output not understood:\n' + text[-2000:], want, None, source)
    if got['pc'] != int(fin.group(1), 16):
        return Outcome('stuck', 'stopped at 0x%X, not at fin' % got['pc'], want, got, source)
    actual = {'mem': got['mem'], 'W': got['W'], 'Z': got['status'] >> 2 & 1, 'C': got['status'] & 1}
    diffs = [('%02X' % a, want['mem'][a], actual['mem'][a]) for a in lang.DATA_ADDRESSES
             if want['mem'][a] != actual['mem'][a]]

    if diffs:
        return Outcome('mismatch', ', '.join('%s expected %02X got %02X' % d for d in diffs), want, actual, source)
    return Outcome('pass', source=source)


def reduce(tarsel, prog, outcome, deadline):
    """Shrinks a failing program, step by step, while it stays valid and fails alike."""
    best, best_out = prog, outcome
    changed = True
    while changed and time.time() < deadline:
        changed = False
        for cand in lang.shrink_candidates(best):
            if time.time() >= deadline:
                break
            if not lang.valid(cand) or lang.size(cand) >= lang.size(best):
                continue
            out = check(tarsel, cand)
            # the same kind of failure: a mismatch stays a mismatch
            if out.kind == best_out.kind:
                best, best_out, changed = cand, out, True
                break
    return best, best_out


def write_failure(folder, prog, outcome, original):
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, 'main.src'), 'w') as f:
        f.write(outcome.source)
    with open(os.path.join(folder, 'original.src'), 'w') as f:
        f.write(original)
    with open(os.path.join(folder, 'result.txt'), 'w') as f:
        f.write('%s: %s\n\n' % (outcome.kind, outcome.detail))
        f.write('memory preset before the run (gpsim reg(0xAA)=0xVV):\n')
        f.write(' '.join('%02X=%02X' % (a, v) for a, v in sorted(prog.memory.items())) + '\n\n')
        if outcome.expected:
            f.write('expected (reference):\n%s\n\n' % lang.describe(outcome.expected))
        if outcome.actual:
            f.write('actual (tarsel + gpsim):\n%s\n' % lang.describe(outcome.actual))


def one(job):
    tarsel, seed, index, out_dir, do_reduce, broken = job
    if broken:
        lang.break_rule(broken)
    prog = lang.generate(seed, index)
    outcome = check(tarsel, prog)
    if outcome.kind == 'pass':
        return index, 'pass', ''
    original = outcome.source
    if do_reduce and outcome.kind != 'invalid':
        prog, outcome = reduce(tarsel, prog, outcome, time.time() + 120)
    folder = os.path.join(out_dir, 'seed%d-%d' % (seed, index))
    write_failure(folder, prog, outcome, original)
    return index, outcome.kind, '%s (%s)' % (folder, outcome.detail.splitlines()[0] if outcome.detail else '')


def run_many(tarsel, seed, first, count, jobs, seconds, out_dir, do_reduce, broken):
    if shutil.which('gpsim') is None:
        raise SystemExit('difftest: gpsim is not installed')
    start = time.time()
    passed = failed = 0
    work = [(tarsel, seed, i, out_dir, do_reduce, broken) for i in range(first, first + count)]
    with multiprocessing.Pool(jobs) as pool:
        pending = iter(work)
        running = []
        def refill():
            while len(running) < 2 * jobs:
                if seconds and time.time() - start > seconds:
                    return
                job = next(pending, None)
                if job is None:
                    return
                running.append(pool.apply_async(one, (job,)))
        refill()
        while running:
            index, kind, detail = running.pop(0).get()
            if kind == 'pass':
                passed += 1
            else:
                failed += 1
                print('program %d: %s %s' % (index, kind, detail), flush=True)
            refill()
    return passed, failed


# ---- Where the increment/decrement-and-test rewrite meets the programs ----

def pair_shapes(listing):
    """The pairs incf/decf + btfss STATUS,Z of an opt_list listing, each as
    (rewritten, shape): whether pass 10 made it incfsz/decfsz, and what the
    word its skip may skip to (the second word after the pair) is: 'Z' (a
    test of Z), 'INDF' (INDF read: STATUS when FSR points at it), 'skip' (a
    skip on something else) or 'other'."""
    words = []
    for line in listing.splitlines():
        text = line.split(':', 1)[0].split() if ':' in line else []
        if text and not text[0].startswith('#'):
            words.append(text)
    marker = '-' * 13
    out = []
    for k in range(len(words) - 1):
        op, nxt = words[k][0], words[k + 1]
        if op in ('incfsz', 'decfsz') and nxt == [marker]:
            rewritten = True
        elif op in ('incf', 'decf') and nxt == ['btfss', '%0003.2']:
            rewritten = False
        else:
            continue
        after = [w for w in words[k + 2:k + 5] if not w[0].startswith('-')]
        shape = 'other'
        if len(after) >= 2:
            w = after[1]
            operand = w[1] if len(w) > 1 else ''
            if w[0] in ('btfsc', 'btfss') and operand == '%0003.2':
                shape = 'Z'
            elif operand[:5] in ('%0000', '%0080'):
                shape = 'INDF'
            elif w[0] in ('btfsc', 'btfss', 'incfsz', 'decfsz'):
                shape = 'skip'
        out.append((rewritten, shape))
    return out


def census_one(job):
    tarsel, seed, index = job
    source = lang.render(lang.generate(seed, index))
    with tempfile.TemporaryDirectory(prefix='difftest.') as folder:
        with open(os.path.join(folder, 'main.src'), 'w') as f:
            f.write(source)
        os.symlink(os.path.join(REPO, 'devices'), os.path.join(folder, 'devices'))
        comp = subprocess.run([tarsel, 'main.src', 'opt_list'], cwd=folder, capture_output=True, timeout=600)
    return pair_shapes(comp.stdout.decode('cp932', errors='replace'))


def census(tarsel, seed, first, count, jobs):
    """Counts, over the programs, the pairs by shape, kept and rewritten, and
    the programs with at least one rewritten pair of each shape."""
    pairs, programs = {}, {}
    with multiprocessing.Pool(jobs) as pool:
        for found in pool.imap(census_one, [(tarsel, seed, i) for i in range(first, first + count)], 16):
            for rewritten, shape in found:
                key = (shape, rewritten)
                pairs[key] = pairs.get(key, 0) + 1
            for shape in {shape for rewritten, shape in found if rewritten}:
                programs[shape] = programs.get(shape, 0) + 1
    lines = ['%-6s %8s %10s %22s' % ('shape', 'kept', 'rewritten', 'programs rewritten')]
    for shape in ('Z', 'INDF', 'skip', 'other'):
        lines.append('%-6s %8d %10d %22d' % (shape, pairs.get((shape, False), 0), pairs.get((shape, True), 0),
                                              programs.get(shape, 0)))
    return '\n'.join(lines)


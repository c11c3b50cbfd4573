#!/usr/bin/env python3
"""The check of banks and pages finds nothing in the programs the project
already has, all of them right: the examples, the main source of every
golden case that compiles, every simulator case, the per-device gpsim
programs, and random programs of tools/difftest.

    tests/check/no_findings.py TARSEL [--count N] [--runs N] [--seed S]

A program has a finding when its standard error differs from the one of the
same compile with TARSEL_CHECK=off (a golden case may expect a message of
its own there).

The bank findings need the device file's #MIRROR lines: where a program
includes the 16F84A or 16F877A file and that file does not state its
mirrors yet, the lines are put in the program right after the #INCLUDE.

The difftest programs are compiled as generated (16F84A: one bank in use,
one page), and once more changed so that the check has banks and pages to
follow: for the 16F877A with every variable in the shared RAM 70-7F, with
bank switches (bsf/bcf STATUS.RP0 and RP1, page ( #n )) put between
statements at random, and every other program placed in page 1 behind a
goto with PCLATH 08. Such a program is as right as the one it comes from:
none of its registers depends on the bank, and every goto of page 1 has
PCLATH 08. The first --runs of them are also run in gpsim and must leave
what the reference interpreter of tools/difftest says.
"""
import argparse, multiprocessing, os, random, re, shlex, subprocess, sys, tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.abspath(os.path.join(HERE, '..', '..'))
sys.path.insert(0, os.path.join(REPO, 'tools'))
sys.path.insert(0, os.path.join(REPO, 'tests'))
sys.path.insert(0, HERE)
import difftest_lang as lang  # noqa: E402
import golden  # noqa: E402
from check_gpsim import MIRRORS, mirror_lines  # noqa: E402

INCLUDE = re.compile(r'^[ \t]*#INCLUDE[ \t]+devices/(p16f84a|p16f877a)\.src\b', re.M | re.I)


def with_mirrors(text):
    """The program with the #MIRROR lines of its chip at its end, where it
    includes the device file of the 16F84A or 16F877A and that file does not
    state them (at the end, so that the program's lines keep their numbers)."""
    m = INCLUDE.search(text)
    if not m:
        return text
    return text + ('' if text.endswith('\n') or not text else '\n') + mirror_lines(m.group(1).lower())


def base_env():
    env = {k: v for k, v in os.environ.items() if k not in ('TARSEL_CHECK', 'TARSEL_INCLUDE', 'TARSEL_ENCODING')}
    env['TARSEL_ENCODING'] = 'utf-8'
    return env


def findings(tarsel, folder, main, env=None):
    """Compiles main in folder with the check on and off; returns the
    findings (the lines standard error has only with the check) and whether
    the compile succeeded."""
    env = env or base_env()
    on = subprocess.run([tarsel, main], cwd=folder, env=env, capture_output=True, timeout=600)
    off = subprocess.run([tarsel, main], cwd=folder, env=dict(env, TARSEL_CHECK='off'), capture_output=True,
                         timeout=600)
    extra = [l for l in on.stderr.decode('utf-8', 'replace').splitlines()
             if l not in off.stderr.decode('utf-8', 'replace').splitlines()]
    return extra, on.returncode == 0


def link_devices(folder):
    if not os.path.exists(os.path.join(folder, 'devices')):
        os.symlink(os.path.join(REPO, 'devices'), os.path.join(folder, 'devices'))


# ---- The programs of the repository ----

def example_programs():
    for name in sorted(os.listdir(os.path.join(REPO, 'examples'))):
        if name.endswith('.src'):
            with open(os.path.join(REPO, 'examples', name)) as f:
                yield 'examples/' + name, {'main.src': f.read()}


def sim_programs():
    folder = os.path.join(REPO, 'tests', 'sim')
    for name in sorted(os.listdir(folder)):
        if not name.endswith('.sim'):
            continue
        files = {}
        for head, body in golden.parse(os.path.join(folder, name)):
            if head[0] == 'file':
                files[head[1]] = body
            elif head[0] == 'source':
                with open(os.path.join(REPO, head[1])) as f:
                    files['main.src'] = f.read()
        yield 'tests/sim/' + name, files


def device_programs():
    sys.path.insert(0, os.path.join(REPO, 'tests', 'devices'))
    import gpsim_families
    for name in sorted(os.listdir(os.path.join(REPO, 'devices'))):
        if not name.endswith('.src'):
            continue
        dev = name[:-4]
        with open(os.path.join(REPO, 'devices', name)) as f:
            bank1 = re.search(r'^#DEF (OPTION_REG) ', f.read(), re.M)
        if bank1:
            yield 'devices/' + name, {'main.src': gpsim_families.PROGRAM.format(dev=dev, reg=bank1.group(1))}


def check_repository_programs(tarsel):
    failures, count = [], 0
    for source in (example_programs, sim_programs, device_programs):
        for name, files in source():
            with tempfile.TemporaryDirectory() as folder:
                link_devices(folder)
                for path, text in files.items():
                    with open(os.path.join(folder, path), 'w', encoding='utf-8') as f:
                        f.write(with_mirrors(text) if path == 'main.src' else text)
                extra, ok = findings(tarsel, folder, 'main.src')
                if not ok:
                    failures.append('%s: does not compile' % name)
                elif extra:
                    failures.append('%s: %s' % (name, extra))
                count += 1
    return failures, count


# Golden cases whose programs, written to test the assembler, hold a real
# mistake that the check finds once the device file states its mirrors
# (compiled here without the case's option word, which leaves the check
# out): the only findings they may have (none while the device file lacks
# its #MIRROR lines).
KNOWN_FINDINGS = {
    # bsf STATUS.RP0 earlier, then bsf PORTB.0: sets TRISB.0
    'asm_operands_destination.case': ['main.src 14 :(警告)[ PORTB ] はバンク 0 のレジスタですが、選ばれているのはバンク 1 です'],
    # bsf EECON1.RD after bcf STATUS.RP0: sets EEDATA.0
    'example_device_p16f84a.case': ['main.src 9 :(警告)[ EECON1 ] はバンク 1 のレジスタですが、選ばれているのはバンク 0 です'],
    # bsf PIE1.TXIE after bcf STATUS.RP0: sets PIR1.TXIF
    'example_device_p16f628a.case': ['main.src 11 :(警告)[ PIE1 ] はバンク 1 のレジスタですが、選ばれているのはバンク 0 です'],
}


def check_golden_cases(tarsel):
    """The main source of every golden case, compiled in the case's folder
    with the case's environment and no option word. A case that tests the
    check states its findings in its stderr section: those it may have."""
    failures, count = [], 0
    folder_of_cases = os.path.join(REPO, 'tests', 'golden')
    for name in sorted(os.listdir(folder_of_cases)):
        if not name.endswith('.case'):
            continue
        case = os.path.join(folder_of_cases, name)
        env = base_env()
        env['TARSEL_DEVICE_DIR'] = '/nonexistent/tarsel-devices'
        main = 'main.src'
        stated = []
        with tempfile.TemporaryDirectory() as folder:
            saved = sys.argv
            sys.argv = [saved[0], tarsel, case]  # what the case's py sections read
            try:
                sections = golden.parse(case)
                for head, body in sections:
                    if head[0] == 'args':
                        value = eval(body) if 'py' in head[1:] else shlex.split(body)
                        words = [value] if isinstance(value, str) else list(value)
                        main = words[0] if words else main
                for head, body in sections:
                    kind = head[0]
                    if kind == 'file':
                        path = os.path.join(folder, head[1])
                        os.makedirs(os.path.dirname(path), exist_ok=True)
                        data = golden.file_bytes(head[2:], body)
                        if head[1] == main and 'hex' not in head[2:] and 'cp932' not in head[2:]:
                            data = with_mirrors(data.decode('utf-8', 'replace')).encode('utf-8')
                        with open(path, 'wb') as f:
                            f.write(data)
                    elif kind == 'stderr':
                        stated = body.splitlines()
                    elif kind == 'env':
                        key, _, value = ' '.join(head[1:]).partition('=')
                        env[key] = value
                    elif kind == 'dir':
                        os.makedirs(os.path.join(folder, head[1]), exist_ok=True)
                    elif kind == 'symlink':
                        os.symlink(head[2], os.path.join(folder, head[1]))
                    elif kind == 'hardlink':
                        os.link(os.path.join(folder, head[2]), os.path.join(folder, head[1]))
            finally:
                sys.argv = saved
            if not os.path.isfile(os.path.join(folder, main)):
                continue
            extra, ok = findings(tarsel, folder, main, env)
            if ok:
                count += 1
                if any(line not in KNOWN_FINDINGS.get(name, []) + stated for line in extra):
                    failures.append('%s: %s' % (name, extra))
    return failures, count


# ---- The difftest programs ----

SHARED = 0x70  # the 16F877A's RAM shared by every bank
CHIP_877 = '''#MAXROMSIZE 1000
#AUTO_MIN_ADDRESS 70
#AUTO_MAX_ADDRESS 7F
#DEF INDF 00
#DEF STATUS 03
#DEF FSR 04
#DEF PCLATH 0A
#BITDEF STATUS.CARY STATUS 0
#BITDEF STATUS.ZERO STATUS 2
#BITDEF STATUS.RP0 STATUS 5
#BITDEF STATUS.RP1 STATUS 6
#DEF _CONFIG 2007
#DEF gpr0 20
#DEF gpr1 0A0
#DEF gpr2 120
#DEF gpr3 1A0
''' + MIRRORS['p16f877a']

# What goes between two statements: a switch of one bank bit, or a bank
# selected whole and one of its own registers (not shared, not mirrored)
# touched there with a bit instruction, which changes neither W nor a flag.
SWITCHES = [['bsf STATUS.RP0'], ['bcf STATUS.RP0'], ['bsf STATUS.RP1'], ['bcf STATUS.RP1'], ['page ( #1 )'],
            ['page ( #0 )'],
            ['bcf STATUS.RP0', 'bcf STATUS.RP1', 'bsf gpr0.0'],
            ['bsf STATUS.RP0', 'bcf STATUS.RP1', 'bsf gpr1.1'],
            ['bcf STATUS.RP0', 'bsf STATUS.RP1', 'bsf gpr2.2'],
            ['bsf STATUS.RP0', 'bsf STATUS.RP1', 'bsf gpr3.3']]
SKIPS = re.compile(r'^\s*(btfss|btfsc|decfsz|incfsz)\b', re.I)
# A condition that tests the flags of the statement before it.
FLAG_TEST = re.compile(r'\(\s*(==|!=|>=|<=|=>|=<|<|>)\s*#')


def banked(source, seed, index, page1):
    """The 16F877A version of a rendered difftest program, with bank switches
    between statements and, with page1, its code in page 1."""
    rng = random.Random('%d-%d' % (seed, index))
    head, body = source.split('#BITDEF bt1 v1 0\n', 1)
    head = head.replace('#INCLUDE devices/p16f84a.src', '#INCLUDE chip877.src') + '#BITDEF bt1 v1 0\n'
    out = []
    if page1:
        out += ['        bsf PCLATH.3', '        goto page1_start', '#ORG 800', 'page1_start:']
    lines = body.splitlines()
    for k, line in enumerate(lines):
        if line.startswith('fin:'):
            out += lines[k:]
            break
        previous = out[-1] if out else ''
        if (rng.random() < 0.3 and not SKIPS.match(previous) and not FLAG_TEST.search(line)
                and not line.startswith('#') and not line.endswith(':')):
            pad = re.match(r'\s*', line).group(0) or '        '
            out += [pad + words for words in rng.choice(SWITCHES)]
        out.append(line)
    return head + '\n'.join(out) + '\n'


def gpsim_result(folder, fin, memory, addresses):
    script = ['load p16f877a main.obj']
    script += ['reg(0x%X)=0x%X' % (a, v) for a, v in sorted(memory.items())]
    script += ['break e 0x%X' % fin, 'break c 2000000', 'run', 'pc']
    script += ['reg(0x%X)' % a for a in addresses]
    script.append('quit')
    with open(os.path.join(folder, 'run.stc'), 'w') as f:
        f.write('\n'.join(script) + '\n')
    out = subprocess.run(['gpsim', '-i', '-c', 'run.stc'], cwd=folder, capture_output=True, timeout=600)
    after = out.stdout[:400000].decode('latin-1').split('running...', 1)[-1]
    pc = re.search(r'pc = 0x([0-9a-fA-F]+)', after)
    values = [int(v, 16) for v in re.findall(r'\] = \$([0-9a-fA-F]+)', after)]
    if not pc or len(values) != len(addresses):
        return None, None
    return int(pc.group(1), 16), dict(zip(addresses, values))


def compile_quiet(tarsel, folder, problems, label, source):
    """Compiles main.src; a difftest program prints nothing on standard
    error, so whatever it prints there is a finding. Returns standard output."""
    run = subprocess.run([tarsel, 'main.src'], cwd=folder, env=base_env(), capture_output=True, timeout=600)
    if run.returncode != 0 or run.stderr:
        problems.append('%s: %s\n%s' % (label, run.stderr.decode('utf-8', 'replace') or 'does not compile', source))
    return run.stdout.decode('cp932', 'replace')


def one_difftest(job):
    """Compiles difftest program index of seed as generated and banked; runs
    the banked one in gpsim when run is set. Returns a list of problems."""
    tarsel, seed, index, run = job
    prog = lang.generate(seed, index)
    source = lang.render(prog)
    problems = []
    label = 'difftest seed %d program %d' % (seed, index)
    with tempfile.TemporaryDirectory() as folder:
        link_devices(folder)
        with open(os.path.join(folder, 'chip877.src'), 'w') as f:
            f.write(CHIP_877)
        with open(os.path.join(folder, 'main.src'), 'w') as f:
            f.write(with_mirrors(source))
        compile_quiet(tarsel, folder, problems, label, source)
        changed = banked(source, seed, index, index % 2 == 1)
        with open(os.path.join(folder, 'main.src'), 'w') as f:
            f.write(changed)
        printed = compile_quiet(tarsel, folder, problems, label + ', banked', changed)
        if not run or problems or not lang.valid(prog):
            return problems
        try:
            want = lang.expected(prog)
        except (lang.Undefined, lang.TooLong):
            return problems
        fin = int(re.search(r'#lbl fin = 0x([0-9A-F]+)', printed).group(1), 16)
        move = SHARED - lang.FIRST_ADDRESS
        pc, mem = gpsim_result(folder, fin, {a + move: v for a, v in prog.memory.items()},
                               [a + move for a in lang.DATA_ADDRESSES])
        if pc != fin:
            problems.append('%s, banked: did not reach fin in gpsim\n%s' % (label, changed))
        else:
            diffs = ['%02X expected %02X got %02X' % (a + move, want['mem'][a], mem[a + move])
                     for a in lang.DATA_ADDRESSES if want['mem'][a] != mem[a + move]]
            if diffs:
                problems.append('%s, banked: %s\n%s' % (label, ', '.join(diffs), changed))
    return problems


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('tarsel')
    ap.add_argument('--count', type=int, default=2000, help='difftest programs compiled')
    ap.add_argument('--runs', type=int, default=200, help='of them, banked ones run in gpsim')
    ap.add_argument('--seed', type=int, default=1)
    ap.add_argument('--jobs', type=int, default=2)
    args = ap.parse_args()
    tarsel = os.path.abspath(args.tarsel)
    failures = []
    counts = []
    for what, test in (('programs of the repository', check_repository_programs),
                       ('golden cases', check_golden_cases)):
        problems, count = test(tarsel)
        failures += problems
        counts.append('%d %s' % (count, what))
    jobs = [(tarsel, args.seed, i, i < args.runs) for i in range(args.count)]
    with multiprocessing.Pool(args.jobs) as pool:
        for problems in pool.imap(one_difftest, jobs, chunksize=8):
            failures += problems
    counts.append('%d difftest programs (%d banked ones run in gpsim)' % (args.count, min(args.runs, args.count)))
    for f in failures:
        print('FAIL: ' + f)
    print('compiled without a finding: ' + ', '.join(counts))
    print('%d passed, %d failed' % (0 if failures else 1, len(failures)))
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())

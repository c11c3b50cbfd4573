#!/usr/bin/env python3
"""File and I/O faults of whole runs: io_faults.py TARSEL.

Faults a real file system cannot be made to produce on demand (a read that
fails, a full disk under the object file, a rename or chmod that fails) are
injected with strace. Every case runs in a fresh folder and checks the exit
status, standard output and error, the object file (complete old, complete
new, or removed) and that no temporary file stays behind. The kill loop
stops compiles at random moments and checks that the object file is always
the complete old or the complete new file.

The object and debug files are one pair: the debug file's notice holds the
object file's cksum line, and every run that ends by a signal it handles
(or commits at the same time as another run) must leave the old pair or
the new pair, never one of each. Only SIGKILL between the two renames can
part them, and the notice then tells.

Without strace the injected cases are skipped (tools/test-all installs it);
the others still run. Ends with a line "N passed, N failed"."""
import collections, glob, os, platform, random, resource, shutil, signal, stat, subprocess, sys, tempfile
import threading, time

TARSEL = os.path.abspath(sys.argv[1])
STRACE = shutil.which('strace')

PRELUDE = ('#DEF STATUS 3\n#BITDEF STATUS.ZERO 3 2\n#BITDEF STATUS.CARY 3 0\n'
           '#BITDEF STATUS.RP0 3 5\n#MAXROMSIZE 1000h\n')


def program(words, value=0, include=False, checksum=False, padding=0):
    """A main file of `words` movlw lines starting at `value`; optional
    #INCLUDE inc.src, #CHECK_SUM 1 and comment lines of padding bytes (to
    make the reader go back to the file for more)."""
    text = PRELUDE + ('#CHECK_SUM 1\n' if checksum else '')
    text += (';' + 'c' * 78 + '\n') * (padding // 80)
    text += '#INCLUDE inc.src\n' if include else ''
    text += ''.join(' movlw %02Xh\n' % ((value + i) % 256) for i in range(words))
    return text


def include_file(words=2, padding=0):
    return (';' + 'i' * 78 + '\n') * (padding // 80) + ' nop\n' * words


OLD = b':020000000000FE\n:00000001FF\n'  # an earlier run's object file
# An earlier run's debug file: a directory block that names tarsel.
OLD_COD = bytes(350) + b'\x06tarsel' + bytes(155)


class Folder:
    """A fresh working folder with the files of one case."""

    def __init__(self, files):
        self.path = tempfile.mkdtemp(prefix='tarsel-io-')
        for name, text in files.items():
            self.write(name, text)

    def write(self, name, data):
        full = self.file(name)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, 'wb') as f:
            f.write(data.encode() if isinstance(data, str) else data)

    def file(self, name):
        return os.path.join(self.path, name)

    def read(self, name):
        try:
            with open(self.file(name), 'rb') as f:
                return f.read()
        except FileNotFoundError:
            return None

    def temps(self):
        return [t for pattern in ('.*.obj.*', '.*.cod.*')
                for t in glob.glob(os.path.join(self.path, '**', pattern), recursive=True)]

    def run(self, args, strace=None, env=(), **kw):
        cmd, environ = [TARSEL] + args, dict(os.environ, **dict(env))
        if strace:
            cmd = [STRACE, '-qq', '-o', '/dev/null', '-f'] + strace + cmd
            # The leak checker of a sanitizer build cannot work under ptrace.
            environ['ASAN_OPTIONS'] = 'detect_leaks=0'
        return subprocess.run(cmd, cwd=self.path, capture_output=True, timeout=600, env=environ, **kw)

    def remove(self):
        shutil.rmtree(self.path, ignore_errors=True)


# Every debug file of these tests carries this date, so that two runs of one
# source give the same bytes.
DATE = {'SOURCE_DATE_EPOCH': '0'}


def notice(cod):
    """The notice of a debug file's directory: its object file's cksum line."""
    return cod[363:363 + cod[362]] if cod and len(cod) >= 426 else b''


def cksum_line(folder, name):
    """What the cksum utility prints for a file, run in its folder."""
    return subprocess.run(['cksum', name], cwd=folder, capture_output=True, check=True).stdout.rstrip(b'\n')


def pair_matches(f, stem='p'):
    """Whether the debug file names the object file beside it."""
    return f.read(stem + '.obj') is not None and notice(f.read(stem + '.cod')) == cksum_line(f.path, stem + '.obj')


def expect(cond, what, problems):
    if not cond:
        problems.append(what)


def new_pair(text, source='p.src'):
    """The object and debug files a clean run makes of the text as `source`."""
    f = Folder({source: text, 'inc.src': include_file()})
    stem = source.split('.')[0]
    try:
        run = f.run([source], env=DATE)
        assert run.returncode == 0, run.stdout
        return f.read(stem + '.obj'), f.read(stem + '.cod')
    finally:
        f.remove()


def new_object(text):
    """The object file a clean run makes of the text."""
    return new_pair(text)[0]


# ---- Faults injected with strace ----

def inject(syscalls, error, when=None, path=None):
    spec = '%s:error=%s' % (syscalls, error) + (':when=%s' % when if when else '')
    opts = ['-e', 'trace=' + syscalls, '-e', 'inject=' + spec]
    return (['-P', path] if path else []) + opts


READ_FAIL_MAIN = ('\nFile [ p.src ] が読めません\n'.encode('cp932'), b'tarsel: p.src: Input/output error\n')
READ_FAIL_INC = ('\nInclude file [ inc.src ] が読めません\n'.encode('cp932'),
                 b'tarsel: inc.src: Input/output error\n')
WRITE_FAIL = '\nFile [ p.obj ] が作れません\n'.encode('cp932')
WRITE_FAIL_COD = '\nFile [ p.cod ] が作れません\n'.encode('cp932')

# One injected fault: the main file and include file, the option word, the
# strace options (the file of -P is made absolute), the expected standard
# output (None: not compared) and error, the exit status, and what becomes
# of the old object file: 'old' kept whole, None removed.
Fault = collections.namedtuple('Fault', 'name main inc option strace out err status fate')
RENAMES = 'rename,renameat,renameat2'
BIG = 40000  # bytes of comment lines: the reader needs more than one read
INJECTED = [
    Fault('read error at the first read of the main file', program(3, include=True), include_file(), '',
          inject('read', 'EIO', 1, 'p.src'), *READ_FAIL_MAIN, 1, 'old'),
    Fault('read error at a later read of the main file', program(3, include=True, padding=BIG), include_file(),
          '', inject('read', 'EIO', 2, 'p.src'), *READ_FAIL_MAIN, 1, 'old'),
    Fault('read error at the first read of an include file', program(3, include=True), include_file(), '',
          inject('read', 'EIO', 1, 'inc.src'), *READ_FAIL_INC, 1, None),
    Fault('read error at a later read of an include file', program(3, include=True), include_file(padding=BIG),
          '', inject('read', 'EIO', 2, 'inc.src'), *READ_FAIL_INC, 1, None),
    Fault('read error while the listing reads the main file again', program(3), '', 'asm_list',
          inject('read', 'EIO', 3, 'p.src'), None, b'tarsel: p.src: Input/output error\n', 1, 'old'),
    Fault('full disk under the temporary file', program(3), '', '', inject('write', 'ENOSPC', 1),
          WRITE_FAIL, b'tarsel: p.obj: No space left on device\n', 1, None),
    Fault('write error on the temporary file', program(3), '', '', inject('write', 'EIO', 1),
          WRITE_FAIL, b'tarsel: p.obj: Input/output error\n', 1, None),
    Fault('chmod of the temporary file fails', program(3), '', '', inject('fchmod', 'EIO'),
          WRITE_FAIL, b'tarsel: p.obj: Input/output error\n', 1, None),
    Fault('rename over the old file fails', program(3), '', '', inject(RENAMES, 'EIO'),
          WRITE_FAIL, b'tarsel: p.obj: Input/output error\n', 1, None),
    Fault('rename fails after the checksum line was printed', program(3, checksum=True), '', '',
          inject(RENAMES, 'EXDEV'), None, b'tarsel: p.obj: Invalid cross-device link\n', 1, None),
    # The debug file is written second and put in place last: its faults
    # fail the run, and the object file already in place goes too.
    Fault('full disk under the debug file\'s temporary file', program(3), '', '', inject('write', 'ENOSPC', 2),
          WRITE_FAIL_COD, b'tarsel: p.cod: No space left on device\n', 1, None),
    Fault('rename of the debug file fails', program(3), '', '', inject(RENAMES, 'EIO', 2),
          WRITE_FAIL_COD, b'tarsel: p.cod: Input/output error\n', 1, None),
]


def run_injected(case):
    f = Folder({'p.src': case.main, 'inc.src': case.inc, 'p.obj': OLD, 'p.cod': OLD_COD})
    problems = []
    try:
        opts = [f.file(o) if i > 0 and case.strace[i - 1] == '-P' else o for i, o in enumerate(case.strace)]
        run = f.run(['p.src'] + ([case.option] if case.option else []), strace=opts)
        expect(run.returncode == case.status, 'exit status %d, expected %d' % (run.returncode, case.status),
               problems)
        if case.out is not None:
            expect(run.stdout == case.out, 'stdout %r' % run.stdout, problems)
        expect(run.stderr == case.err, 'stderr %r' % run.stderr, problems)
        obj = f.read('p.obj')
        cod = f.read('p.cod')
        if case.fate == 'old':
            expect(obj == OLD, 'the old object file was changed: %r' % obj, problems)
            expect(cod == OLD_COD, 'the old debug file was changed', problems)
        else:
            expect(obj is None, 'the old object file of a failed run stays', problems)
            expect(cod is None, 'the old debug file of a failed run stays', problems)
        expect(not f.temps(), 'temporary files left: %s' % f.temps(), problems)
    finally:
        f.remove()
    return problems


# ---- Standard output ----

def stdout_to(target_path, option, text):
    """Runs with standard output on target_path; returns the run, the folder."""
    f = Folder({'p.src': text, 'p.obj': OLD})
    with open(target_path, 'wb') as out:
        run = subprocess.run([TARSEL, 'p.src'] + ([option] if option else []), cwd=f.path,
                             stdout=out, stderr=subprocess.PIPE, timeout=600)
    return run, f


FULL_STDOUT = b'tarsel: standard output: No space left on device\n'
# option word, program, exit status, stderr, old object file: 'old', 'new', None.
STDOUT_CASES = [
    ('non', program(40), 1, FULL_STDOUT, 'old'),
    ('', program(40, checksum=True), 1, FULL_STDOUT, None),  # a run that prints its checksum
    ('', program(40), 0, b'', 'new'),                        # nothing to print, nothing lost
    ('pass1_out', program(40), 1, FULL_STDOUT, 'old'),
]


def test_stdout_full():
    problems = []
    for option, text, status, err, fate in STDOUT_CASES:
        run, f = stdout_to('/dev/full', option, text)
        try:
            label = '[%s%s] ' % (option or 'full run', ', checksum' if 'CHECK_SUM' in text else '')
            expect(run.returncode == status, label + 'exit status %d' % run.returncode, problems)
            expect(run.stderr == err, label + 'stderr %r' % run.stderr, problems)
            obj = f.read('p.obj')
            want = {'old': OLD, 'new': new_object(text), None: None}[fate]
            expect(obj == want, label + 'object file %r' % (obj or b'')[:40], problems)
            expect(not f.temps(), label + 'temporary files left', problems)
        finally:
            f.remove()
    return problems


def test_stdout_closed_pipe():
    """A reader that went away: SIGPIPE ends the run as before, after the
    temporary file was removed; the old object file stays whole."""
    f = Folder({'p.src': program(40, checksum=True), 'p.obj': OLD})
    problems = []
    try:
        r, w = os.pipe()
        os.close(r)
        run = subprocess.run([TARSEL, 'p.src'], cwd=f.path, stdout=w, stderr=subprocess.PIPE, timeout=600)
        os.close(w)
        expect(run.returncode == -signal.SIGPIPE, 'exit %d, not SIGPIPE' % run.returncode, problems)
        expect(f.read('p.obj') == OLD, 'the old object file changed', problems)
        expect(not f.temps(), 'temporary files left: %s' % f.temps(), problems)
    finally:
        f.remove()
    return problems


# ---- Kinds of object files ----

def test_permissions_kept():
    problems = []
    text = program(3)
    for mode in (0o640, 0o604, 0o755):
        f = Folder({'p.src': text, 'p.obj': OLD})
        try:
            os.chmod(f.file('p.obj'), mode)
            run = f.run(['p.src'])
            got = stat.S_IMODE(os.stat(f.file('p.obj')).st_mode)
            expect(run.returncode == 0 and got == mode, 'mode %o became %o' % (mode, got), problems)
            expect(f.read('p.obj') == new_object(text), 'mode %o: content' % mode, problems)
        finally:
            f.remove()
    # A new file: what the umask leaves of 0666, as open() gives it.
    f = Folder({'p.src': text})
    try:
        f.run(['p.src'], preexec_fn=lambda: os.umask(0o027))
        got = stat.S_IMODE(os.stat(f.file('p.obj')).st_mode)
        expect(got == 0o640, 'new file with umask 027: mode %o' % got, problems)
    finally:
        f.remove()
    return problems


def test_symlinks():
    """The links stay links; the file at the end of the chain is replaced,
    with relative targets taken from each link's own folder."""
    problems = []
    text = program(3)
    f = Folder({'p.src': text, 'out/deep/real.hex': OLD})
    try:
        os.symlink('out/link1', f.file('p.obj'))
        os.symlink('deep/real.hex', f.file('out/link1'))
        run = f.run(['p.src'])
        expect(run.returncode == 0, 'exit %d' % run.returncode, problems)
        expect(os.path.islink(f.file('p.obj')) and os.path.islink(f.file('out/link1')), 'a link was replaced',
               problems)
        expect(f.read('out/deep/real.hex') == new_object(text), 'the target was not written', problems)
        expect(not f.temps(), 'temporary files left', problems)
    finally:
        f.remove()
    f = Folder({'p.src': text})
    try:
        os.symlink('loop.obj', f.file('p.obj'))
        os.symlink('p.obj', f.file('loop.obj'))
        run = f.run(['p.src'])
        expect(run.returncode == 1 and run.stdout == WRITE_FAIL, 'a link loop: %r' % run.stdout, problems)
        expect(run.stderr == b'tarsel: p.obj: Too many levels of symbolic links\n', 'loop: %r' % run.stderr,
               problems)
        expect(os.path.islink(f.file('p.obj')), 'the looping link was replaced', problems)
    finally:
        f.remove()
    return problems


def snapshot(folder):
    """Every entry under the folder: a link's target, a file's bytes."""
    seen = {}
    for top, dirs, files in os.walk(folder):
        for name in dirs + files:
            full = os.path.join(top, name)
            rel = os.path.relpath(full, folder)
            if os.path.islink(full):
                seen[rel] = ('link', os.readlink(full))
            elif os.path.isfile(full):
                with open(full, 'rb') as fh:
                    seen[rel] = ('file', fh.read())
    return seen


def system_link_limit(folder):
    """How many symbolic links in a row the system follows when it opens a
    name: the longest chain that still reaches its file."""
    real = os.path.join(folder, 'real')
    with open(real, 'w'):
        pass
    prev, n = 'real', 0
    while n < 1000:
        os.symlink(prev, os.path.join(folder, 'l%d' % (n + 1)))
        try:
            os.stat(os.path.join(folder, 'l%d' % (n + 1)))
        except OSError:
            return n
        prev, n = 'l%d' % (n + 1), n + 1
    raise AssertionError('the system follows a chain of 1000 symbolic links')


def test_symlink_chain_limit():
    """An object-file name behind as many links as the system follows is
    followed to its file, which is replaced while every link stays; one
    link more is refused with the system's reason, and nothing is written,
    replaced or removed."""
    probe = tempfile.mkdtemp(prefix='tarsel-io-')
    try:
        limit = system_link_limit(probe)
    finally:
        shutil.rmtree(probe, ignore_errors=True)
    problems = []
    text = program(3)
    # links in the chain, whether the run follows them
    for links, followed in ((limit, True), (limit + 1, False)):
        label = '[%d links] ' % links
        f = Folder({'p.src': text, 'out/real.hex': OLD})
        try:
            # p.obj -> chain/l2 -> l3 -> ... -> l<links> -> ../out/real.hex
            os.makedirs(f.file('chain'))
            os.symlink('chain/l2', f.file('p.obj'))
            for k in range(2, links):
                os.symlink('l%d' % (k + 1), f.file('chain/l%d' % k))
            os.symlink('../out/real.hex', f.file('chain/l%d' % links))
            names = ['p.obj'] + ['chain/l%d' % k for k in range(2, links + 1)]
            before = snapshot(f.path)
            run = f.run(['p.src'])
            after = snapshot(f.path)
            expect(run.returncode == (0 if followed else 1), label + 'exit %d' % run.returncode, problems)
            expect(all(after.get(n) == before[n] for n in names), label + 'a link of the chain changed', problems)
            if followed:
                expect(run.stdout == b'' and run.stderr == b'', label + 'output %r %r' % (run.stdout, run.stderr),
                       problems)
                expect(f.read('out/real.hex') == new_object(text), label + 'the file at the end was not replaced',
                       problems)
                expect(set(after) - set(before) == {'p.cod'}, label + 'new entries %s'
                       % sorted(set(after) - set(before)), problems)
            else:
                expect(run.stdout == WRITE_FAIL, label + 'stdout %r' % run.stdout, problems)
                expect(run.stderr == b'tarsel: p.obj: Too many levels of symbolic links\n',
                       label + 'stderr %r' % run.stderr, problems)
                expect(after == before, label + 'files touched: %s' % sorted(
                    n for n in set(before) | set(after) if before.get(n) != after.get(n)), problems)
        finally:
            f.remove()
    return problems


def test_devices_written_in_place():
    """/dev/null behind a link and a FIFO are written as they are, never
    replaced nor removed, also by a failed run."""
    problems = []
    text = program(3)
    f = Folder({'p.src': text, 'bad.src': PRELUDE + ' goto nowhere\n'})
    try:
        os.symlink('/dev/null', f.file('p.obj'))
        os.symlink('/dev/null', f.file('bad.obj'))
        for src, status in (('p.src', 0), ('bad.src', 1)):
            run = f.run([src])
            expect(run.returncode == status, '%s to /dev/null: exit %d' % (src, run.returncode), problems)
        expect(os.path.islink(f.file('p.obj')) and os.path.islink(f.file('bad.obj')), 'link replaced', problems)
        expect(stat.S_ISCHR(os.stat('/dev/null').st_mode), '/dev/null is no device any more', problems)
        os.unlink(f.file('p.obj'))
        os.mkfifo(f.file('p.obj'))
        got = []
        reader = threading.Thread(target=lambda: got.append(open(f.file('p.obj'), 'rb').read()))
        reader.start()
        run = f.run(['p.src'])
        reader.join(10)
        expect(run.returncode == 0 and got == [new_object(text)], 'FIFO: exit %d, read %r' %
               (run.returncode, got[:1]), problems)
        expect(stat.S_ISFIFO(os.lstat(f.file('p.obj')).st_mode), 'the FIFO was replaced', problems)
        expect(not f.temps(), 'temporary files left', problems)
    finally:
        f.remove()
    return problems


# ---- The pair under handled signals ----

HANDLED = (signal.SIGINT, signal.SIGTERM, signal.SIGHUP, signal.SIGPIPE)


def old_pair_folder(text):
    """A folder with the source and a whole earlier pair of another program."""
    old = new_pair(LONG)
    f = Folder({'p.src': text})
    f.write('p.obj', old[0])
    f.write('p.cod', old[1])
    return f, old


def test_signal_between_renames():
    """A handled signal sent at the first rename waits until the second is
    done: the run ends by it with the new pair in place, never the new
    object file beside the old debug file."""
    problems = []
    new = new_pair(SHORT)
    for sig in HANDLED:
        f, old = old_pair_folder(SHORT)
        try:
            run = f.run(['p.src'], strace=['-e', 'trace=' + RENAMES, '-e',
                                           'inject=%s:signal=%s:when=1' % (RENAMES, sig.name)], env=DATE)
            pair = (f.read('p.obj'), f.read('p.cod'))
            expect(run.returncode == -sig, '[%s] exit %d' % (sig.name, run.returncode), problems)
            expect(pair == new, '[%s] not the new pair (object file %s, debug file %s)' % (
                sig.name, 'new' if pair[0] == new[0] else 'old', 'new' if pair[1] == new[1] else 'old'), problems)
            expect(not f.temps(), '[%s] temporary files left: %s' % (sig.name, f.temps()), problems)
        finally:
            f.remove()
    return problems


def test_signal_at_each_open():
    """SIGINT or SIGTERM at each file a run opens, the creation of the
    temporary files among them: no temporary file stays, and the files are
    the old pair or the new one."""
    problems = []
    new = new_pair(SHORT)
    for sig in (signal.SIGINT, signal.SIGTERM):
        for when in range(1, 41):
            f, old = old_pair_folder(SHORT)
            try:
                run = f.run(['p.src'], strace=['-e', 'trace=openat', '-e', 'inject=openat:signal=%s:when=%d' %
                                               (sig.name, when)], env=DATE)
                label = '[%s at open %d] ' % (sig.name, when)
                pair = (f.read('p.obj'), f.read('p.cod'))
                expect(pair in (old, new), label + 'neither the old pair nor the new one', problems)
                expect(not f.temps(), label + 'temporary files left: %s' % f.temps(), problems)
                if run.returncode == 0:  # fewer opens than `when`: every open was tried
                    break
                expect(run.returncode == -sig, label + 'exit %d' % run.returncode, problems)
            finally:
                f.remove()
        else:
            problems.append('[%s] more than 40 opens in a run' % sig.name)
    return problems


def test_file_size_limit():
    """A file size limit smaller than the object file (ulimit -f): SIGXFSZ
    ends the run as it would without a handler, after removing the
    temporary file; the old pair stays."""
    f, old = old_pair_folder(SHORT)
    problems = []
    try:
        limit = len(new_object(SHORT)) // 2
        run = f.run(['p.src'], env=DATE, preexec_fn=lambda: resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit)))
        expect(run.returncode == -signal.SIGXFSZ, 'exit %d' % run.returncode, problems)
        expect((f.read('p.obj'), f.read('p.cod')) == old, 'the old pair changed', problems)
        expect(not f.temps(), 'temporary files left: %s' % f.temps(), problems)
    finally:
        f.remove()
    return problems


def test_parted_pair_recognised():
    """SIGKILL between the two renames cannot be held back: it leaves the
    new object file beside the old debug file. The debug file's notice
    (the cksum line of its object file) tells: it matches in a whole pair
    and not in this one."""
    problems = []
    f, old = old_pair_folder(SHORT)
    try:
        expect(pair_matches(f), 'a whole pair: the notice %r, cksum %r' % (notice(f.read('p.cod')),
                                                                        cksum_line(f.path, 'p.obj')), problems)
        f.run(['p.src'], strace=['-e', 'trace=' + RENAMES, '-e', 'inject=%s:signal=SIGKILL:when=2' % RENAMES],
              env=DATE)
        expect((f.read('p.obj'), f.read('p.cod')) == (new_object(SHORT), old[1]), 'not the parted pair', problems)
        expect(not pair_matches(f), 'the notice of the old debug file matches the new object file', problems)
    finally:
        f.remove()
    return problems


# The numbers of the system calls a waiting process is seen in.
SYSCALL = {'x86_64': {'flock': 73, 'openat': 257}, 'aarch64': {'flock': 32, 'openat': 56}}.get(platform.machine())


def in_syscall(proc, name):
    """Whether a running child waits in this system call."""
    try:
        with open('/proc/%d/syscall' % proc.pid) as fh:
            return fh.read().split()[0] == str(SYSCALL[name])
    except (OSError, IndexError):
        return False


def wait_for(what, cond):
    """Polls until cond() is true; the bound is a safety net only."""
    safety = time.monotonic() + SAFETY_NET
    while not cond():
        if time.monotonic() > safety:
            raise AssertionError('waited %d s for %s' % (SAFETY_NET, what))
        time.sleep(0.01)


def test_commits_one_after_the_other():
    """Run A is stopped (SIGSTOP injected by strace) between its two
    renames; run B of the same names then waits for A's lock instead of
    renaming its pair in between. A goes on, B follows: the pair is B's,
    never A's object file with B's debug file or the other way round."""
    a_pair, b_pair = new_pair(LONG, 'prog.src'), new_pair(SHORT, 'prog.v2.src')
    f = Folder({'prog.src': LONG, 'prog.v2.src': SHORT})
    problems = []
    trace = f.file('trace')
    env = dict(os.environ, ASAN_OPTIONS='detect_leaks=0', **DATE)
    a = subprocess.Popen([STRACE, '-o', trace, '-e', 'trace=' + RENAMES, '-e',
                          'inject=%s:signal=SIGSTOP:when=1' % RENAMES, TARSEL, 'prog.src'], cwd=f.path,
                         stdout=subprocess.DEVNULL, env=env)
    b = None
    try:
        wait_for('run A to stop', lambda: b'stopped by SIGSTOP' in (f.read('trace') or b''))
        a_pid = int(open('/proc/%d/task/%d/children' % (a.pid, a.pid)).read().split()[0])
        b = subprocess.Popen([TARSEL, 'prog.v2.src'], cwd=f.path, stdout=subprocess.DEVNULL, env=env)

        wait_for('run B to end or wait', lambda: b.poll() is not None or in_syscall(b, 'flock'))
        expect(b.poll() is None, 'run B renamed its files while run A was between its renames', problems)
        os.kill(a_pid, signal.SIGCONT)
        codes = [a.wait(timeout=SAFETY_NET), b.wait(timeout=SAFETY_NET)]
        expect(codes == [0, 0], 'exit statuses %s' % codes, problems)
        pair = (f.read('prog.obj'), f.read('prog.cod'))
        expect(pair == b_pair, 'the pair is %s' % ('A\'s' if pair == a_pair else 'of two runs'), problems)
    finally:
        for p in (a, b):
            if p and p.poll() is None:
                p.kill()
                p.wait()
        f.remove()
    return problems


# ---- Files that are not plain files, and stale files that stay ----

def test_fifos():
    """A FIFO where the include search looks is passed over for the next
    place; a FIFO named as the main file or an include, with nobody
    writing it, is refused at once; one with a writer is read. No run
    waits (a hang fails on the subprocess time-out)."""
    problems = []
    device = PRELUDE
    # what, the main file's text, FIFOs, plain files, environment (paths in it
    # made absolute), exit status, stderr
    cases = [
        ('a FIFO in the first folder of TARSEL_INCLUDE', '#INCLUDE dev.src\n nop\n', ['f/dev.src'],
         {'inc/dev.src': device}, {'TARSEL_INCLUDE': 'f:inc'}, 0, b''),
        ('a FIFO in the working folder', '#INCLUDE dev.src\n nop\n', ['dev.src'], {'inc/dev.src': device},
         {'TARSEL_INCLUDE': 'inc'}, 0, b''),
        ('a FIFO in the device folder, nothing else', '#INCLUDE dev.src\n nop\n', ['f/dev.src'], {},
         {'TARSEL_DEVICE_DIR': 'f'}, 1, b'tarsel: dev.src: No such file or directory\n'
         b'tarsel:   tried {dir}/f/dev.src (device directory set by TARSEL_DEVICE_DIR): not a plain file\n'),
        ('an include naming a FIFO by a relative path', '#INCLUDE f/dev.src\n nop\n', ['f/dev.src'], {}, {}, 1,
         b'tarsel: f/dev.src: not a plain file\n'
         b'tarsel:   tried {dir}/none/f/dev.src (device directory set by TARSEL_DEVICE_DIR): '
         b'No such file or directory\n'),
        ('an include naming a FIFO by its full path', '#INCLUDE {dir}/f/dev.src\n nop\n', ['f/dev.src'], {}, {},
         1, b'tarsel: {dir}/f/dev.src: a FIFO with no writer (not waited for)\n'),
    ]
    for what, main, fifos, files, env, status, err in cases:
        f = Folder(dict(files))
        try:
            main = main.replace('{dir}', f.path)
            f.write('p.src', main)
            for name in fifos:
                os.makedirs(os.path.dirname(f.file(name)), exist_ok=True)
                os.mkfifo(f.file(name))
            env = {k: ':'.join(f.file(d) for d in v.split(':')) for k, v in env.items()}
            env.setdefault('TARSEL_INCLUDE', '')
            env.setdefault('TARSEL_DEVICE_DIR', f.file('none'))
            run = f.run(['p.src'], env=env)
            expect(run.returncode == status, '[%s] exit %d: %r' % (what, run.returncode, run.stdout), problems)
            expect(run.stderr == err.replace(b'{dir}', f.path.encode()), '[%s] stderr %r' % (what, run.stderr),
                   problems)
        finally:
            f.remove()
    # The main file a FIFO: refused without a writer, read with one.
    f = Folder({})
    try:
        os.mkfifo(f.file('p.src'))
        run = f.run(['p.src'])
        expect(run.returncode == 1 and run.stderr == b'tarsel: p.src: a FIFO with no writer (not waited for)\n',
               'main FIFO without a writer: exit %d, %r' % (run.returncode, run.stderr), problems)
        text = program(3)
        f.write('text', text)
        # A writer waiting in its open of the FIFO is a writer already.
        writer = subprocess.Popen(['sh', '-c', 'exec cat text > p.src'], cwd=f.path)
        wait_for('the writer to open the FIFO', lambda: in_syscall(writer, 'openat'))
        run = f.run(['p.src'])
        writer.wait(timeout=SAFETY_NET)
        expect(run.returncode == 0 and f.read('p.obj') == new_object(text),
               'main FIFO with a writer: exit %d, %r' % (run.returncode, run.stdout), problems)
    finally:
        f.remove()
    return problems


# What a failed run does with an earlier run's file it cannot examine or
# remove (a fault injected on that file alone): the file stays, and a note
# names it and the reason; the other file goes as usual.
# (what, file, system calls, error, stderr)
STALE_FAULTS = [
    ('its lstat fails', 'p.obj', 'lstat,newfstatat,statx', 'EIO',
     b'tarsel: p.obj: the old object file stays: Input/output error\n'),
    ('its open fails', 'p.obj', 'open,openat', 'EACCES',
     b'tarsel: p.obj: the old object file stays: Permission denied\n'),
    ('its read fails', 'p.obj', 'read', 'EIO', b'tarsel: p.obj: the old object file stays: Input/output error\n'),
    ('its pread fails', 'p.cod', 'pread64', 'EIO', b'tarsel: p.cod: the old debug file stays: Input/output error\n'),
    ('its removal fails', 'p.cod', 'unlink,unlinkat', 'EPERM',
     b'tarsel: p.cod: the old debug file stays: Operation not permitted\n'),
]


def test_stale_files_that_stay():
    problems = []
    for what, name, syscalls, error, err in STALE_FAULTS:
        f = Folder({'p.src': PRELUDE + ' goto nowhere\n', 'p.obj': OLD, 'p.cod': OLD_COD})
        try:
            run = f.run(['p.src'], strace=inject(syscalls, error, path=name))
            label = '[%s %s] ' % (name, what)
            expect(run.returncode == 1, label + 'exit %d' % run.returncode, problems)
            # strace says how it resolved the relative -P name.
            stderr = b''.join(l for l in run.stderr.splitlines(True) if b'strace: Requested path' not in l)
            expect(stderr == err, label + 'stderr %r' % stderr, problems)
            other = 'p.cod' if name == 'p.obj' else 'p.obj'
            expect(f.read(name) == {'p.obj': OLD, 'p.cod': OLD_COD}[name], label + 'the file went', problems)
            expect(f.read(other) is None, label + 'the other file stays', problems)
        finally:
            f.remove()
    return problems


# ---- Kills and concurrent compiles ----

# Two programs whose object files differ in length, so that a mix of the
# two (the new records over the start of the old file) shows.
LONG, SHORT = program(4000, 0), program(3000, 7)

# Every system call the writing of an object file may make, each a moment
# at which a run can be killed.
KILL_POINTS = ['write', 'fchmod', 'fchown', 'close', 'rename,renameat,renameat2', 'ftruncate', 'lseek', 'fsync',
               'unlink,unlinkat']


def test_kill_at_each_step():
    """SIGKILL (injected by strace) at the first call of each kind while the
    shorter program replaces the longer one's object file: the file is the
    complete old or the complete new one."""
    whole = (new_object(LONG), new_object(SHORT))
    problems = []
    for syscalls in KILL_POINTS:
        f = Folder({'p.src': SHORT, 'p.obj': whole[0]})
        try:
            opts = ['-e', 'trace=' + syscalls, '-e', 'inject=%s:signal=SIGKILL:when=1' % syscalls]
            f.run(['p.src'], strace=opts)
            obj = f.read('p.obj')
            expect(obj in whole, 'killed at %s: the object file is neither whole file (%d bytes)'
                   % (syscalls, len(obj or b'')), problems)
        finally:
            f.remove()
    return problems


def test_interrupted():
    """Ctrl-C, SIGTERM, SIGHUP or SIGPIPE (injected by strace) while the
    temporary file exists: the run ends by that signal, as without a handler,
    after removing the temporary file; the old object file stays whole.
    A signal the caller ignores (as nohup does with SIGHUP) stays ignored
    for the whole run: sent at every system call, it changes nothing, and
    the run puts the complete object and debug files in place."""
    problems = []
    date = {'SOURCE_DATE_EPOCH': '0'}  # the same debug file in every run
    f = Folder({'p.src': SHORT})
    try:
        assert f.run(['p.src'], env=date).returncode == 0
        whole = (f.read('p.obj'), f.read('p.cod'))
    finally:
        f.remove()
    # The signal, whether the caller ignores it, the system calls it is sent at.
    cases = [(sig, ignored, 'all' if ignored else 'fchmod')
             for sig in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP, signal.SIGPIPE) for ignored in (False, True)]
    for sig, ignored, syscalls in cases:
        label = '[%s%s at %s] ' % (sig.name, ' ignored' if ignored else '', syscalls)
        f = Folder({'p.src': SHORT, 'p.obj': OLD})
        try:
            opts = ['-e', 'trace=' + syscalls, '-e', 'inject=%s:signal=%s' % (syscalls, sig.name)]
            disposition = signal.SIG_IGN if ignored else signal.SIG_DFL
            run = f.run(['p.src'], strace=opts, env=date, preexec_fn=lambda: signal.signal(sig, disposition))
            if ignored:
                expect(run.returncode == 0 and run.stdout == b'' and run.stderr == b'',
                       label + 'exit %d, %r %r' % (run.returncode, run.stdout, run.stderr), problems)
                expect((f.read('p.obj'), f.read('p.cod')) == whole, label + 'not the complete new files', problems)
            else:
                expect(run.returncode == -sig, label + 'exit %d' % run.returncode, problems)
                expect(f.read('p.obj') == OLD, label + 'the old object file changed', problems)
            expect(not f.temps(), label + 'temporary files left: %s' % f.temps(), problems)
        finally:
            f.remove()
    return problems


# Kills the kill loop must reach, and its safety net: a bound that only a
# hung run would hit; a slow machine takes longer, not fewer kills.
KILLS_WANTED = 40
SAFETY_NET = 600


def test_kill_loop():
    """SIGKILL at random moments of compiles of the two programs, one after
    the other, until 40 runs were killed: the object and debug files are
    always whole files of the two programs, and a pair from two runs (a
    kill between the two renames) is told by the debug file's notice. A
    killed run may leave its temporary files (no handler runs on SIGKILL);
    those are counted and removed."""
    sources = {'long': LONG, 'short': SHORT}
    whole = {name: new_pair(text) for name, text in sources.items()}
    objs, cods = [p[0] for p in whole.values()], [p[1] for p in whole.values()]
    f = Folder({'p.src': LONG})
    problems, kills, leftovers, done, parted, last = [], 0, 0, 0, 0, None
    rng = random.Random(1)
    try:
        # Kills spread over the time a whole compile takes (a sanitizer build
        # is slower); the time only spreads them, the loop counts kills.
        start = time.monotonic()
        f.run(['p.src'], env=DATE)
        span = 1.2 * (time.monotonic() - start)
        safety = time.monotonic() + SAFETY_NET
        f.write('p.obj', whole['long'][0])
        f.write('p.cod', whole['long'][1])
        while kills < KILLS_WANTED:
            if time.monotonic() > safety:
                problems.append('only %d runs killed in %d s' % (kills, SAFETY_NET))
                break
            f.write('p.src', sources[rng.choice(list(sources))])
            proc = subprocess.Popen([TARSEL, 'p.src'], cwd=f.path, stdout=subprocess.DEVNULL,
                                    env=dict(os.environ, **DATE))
            time.sleep(rng.uniform(0, span))
            proc.send_signal(signal.SIGKILL)
            status = proc.wait()
            kills += status == -signal.SIGKILL
            done += status == 0
            obj, cod = f.read('p.obj'), f.read('p.cod')
            if obj not in objs or cod not in cods:
                problems.append('after a kill a file is not whole (%d and %d bytes)' % (len(obj or b''),
                                                                                        len(cod or b'')))
                break
            together = (obj, cod) in whole.values()
            parted += not together and (obj, cod) != last
            last = (obj, cod)
            if together != pair_matches(f):
                problems.append('the notice %s a pair from two runs' % ('parts' if together else 'accepts'))
                break
            for t in f.temps():
                leftovers += 1
                os.unlink(t)
        print('  kill loop: %d runs killed, %d finished, %d temporary files left by SIGKILL, %d kills between '
              'the renames (told by the notice)' % (kills, done, leftovers, parted))
    finally:
        f.remove()
    return problems


def test_concurrent_compiles():
    """prog.src and prog.v2.src map to the same prog.obj and prog.cod:
    compiled at once, both succeed and the two files are always the pair of
    one of them, also for a reader polling the object file meanwhile."""
    pairs = (new_pair(LONG, 'prog.src'), new_pair(SHORT, 'prog.v2.src'))
    f = Folder({'prog.src': LONG, 'prog.v2.src': SHORT, 'prog.obj': pairs[0][0], 'prog.cod': pairs[0][1]})
    problems, seen, stop = [], [0], threading.Event()

    def poll():
        while not stop.is_set():
            data = f.read('prog.obj')
            seen[0] += 1
            if data not in (pairs[0][0], pairs[1][0]):
                problems.append('a reader saw %d bytes that are neither file' % len(data or b''))
                return

    reader = threading.Thread(target=poll)
    reader.start()
    try:
        for _ in range(25):
            procs = [subprocess.Popen([TARSEL, s], cwd=f.path, stdout=subprocess.DEVNULL,
                                      env=dict(os.environ, **DATE)) for s in ('prog.src', 'prog.v2.src')]
            codes = [p.wait() for p in procs]
            expect(codes == [0, 0], 'exit statuses %s' % codes, problems)
            # The debug file names its source file: it tells the two runs apart.
            expect((f.read('prog.obj'), f.read('prog.cod')) in pairs, 'the two files are not the pair of one run',
                   problems)
            if problems:
                break
        expect(not f.temps(), 'temporary files left', problems)
    finally:
        stop.set()
        reader.join()
        f.remove()
    print('  concurrent compiles: the reader looked %d times' % seen[0])
    return problems


def main():
    tests = [('stdout on /dev/full', test_stdout_full), ('stdout a closed pipe', test_stdout_closed_pipe),
             ('permissions kept', test_permissions_kept), ('symbolic links', test_symlinks),
             ('a chain of symbolic links at the system\'s limit', test_symlink_chain_limit),
             ('devices and FIFOs in place', test_devices_written_in_place),
             ('kill loop', test_kill_loop), ('concurrent compiles', test_concurrent_compiles),
             ('FIFOs in the include search and named', test_fifos),
             ('a file size limit below the object file', test_file_size_limit)]
    if STRACE:
        tests = [('injected: ' + c.name, lambda c=c: run_injected(c)) for c in INJECTED] + tests
        tests.append(('killed at each step of the writing', test_kill_at_each_step))
        tests.append(('interrupted while the temporary file exists, unless the signal is ignored',
                      test_interrupted))
        tests.append(('a handled signal between the two renames', test_signal_between_renames))
        tests.append(('an earlier run\'s file that cannot be examined or removed', test_stale_files_that_stay))
        tests.append(('a handled signal at each open', test_signal_at_each_open))
        tests.append(('SIGKILL between the renames: the parted pair is recognised', test_parted_pair_recognised))
        if SYSCALL:
            tests.append(('two runs of the same names commit one after the other', test_commits_one_after_the_other))
    else:
        print('strace not found: the injected faults are skipped (tools/test-all installs it)')
    passed = failed = 0
    for name, test in tests:
        try:
            problems = test()
        except subprocess.TimeoutExpired as e:  # a run that hangs
            problems = ['a run did not end: %s' % ' '.join(e.cmd[-2:])]
        if problems:
            failed += 1
            print('FAIL: %s\n    %s' % (name, '\n    '.join(problems)))
        else:
            passed += 1
            print('ok: %s' % name)
    skipped = 0 if STRACE else len(INJECTED) + 7
    print('%d passed, %d failed' % (passed, failed) + (', %d skipped' % skipped if skipped else ''))
    return 1 if failed else 0


if __name__ == '__main__':
    sys.exit(main())

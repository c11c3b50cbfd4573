#!/usr/bin/env python3
"""The notes of an include found nowhere: include_notes.py TARSEL DEVICE_DIR.

Standard error names the include as written with the reason of the working
directory, then every other place the search tried, in order, each with its
own reason: a FIFO there is "not a plain file", a file that cannot be opened
gives the system's reason (Permission denied, injected with strace: chmod
does not stop root), a path too long for the search says so, and a device
directory that is not there is named with its reason. Standard output is
the not-found message whatever the reasons. DEVICE_DIR is the device
directory the build names, the last candidate of a program that has none
beside it. Ends with a line "N passed, N failed"."""
import os, shutil, subprocess, sys, tempfile

TARSEL = os.path.abspath(sys.argv[1])
BUILD_DEVICES = sys.argv[2]
STRACE = shutil.which('strace')
NOT_FOUND = '\nInclude file [ x.inc ] not found!!\n'.encode('cp932')
LONG = '/' + 'd' * 1100


def build_line():
    """The note of the device directory the build names: the file in it
    when it is a directory, else the directory itself."""
    where = '(device directory named by the build)'
    if os.path.isdir(BUILD_DEVICES):
        return 'tarsel:   tried %s/x.inc %s: No such file or directory' % (BUILD_DEVICES, where)
    reason = 'Not a directory' if os.path.exists(BUILD_DEVICES) else 'No such file or directory'
    return 'tarsel:   tried %s %s: %s' % (BUILD_DEVICES, where, reason)


# what, FIFOs, plain files, environment, files whose open fails with EACCES
# (injected), the program run (None: the build's; else a copy at that path),
# the expected standard error ({dir} the case's folder)
CASES = [
    ('a FIFO at every place', ['x.inc', 'proj/x.inc', 'lib/x.inc', 'dev/x.inc'], [],
     {'TARSEL_INCLUDE': '{dir}/lib', 'TARSEL_DEVICE_DIR': '{dir}/dev'}, [], None,
     ['tarsel: x.inc: not a plain file',
      'tarsel:   tried proj/x.inc (folder of the main file): not a plain file',
      'tarsel:   tried {dir}/lib/x.inc (TARSEL_INCLUDE): not a plain file',
      'tarsel:   tried {dir}/dev/x.inc (device directory set by TARSEL_DEVICE_DIR): not a plain file']),
    ('files that cannot be opened', [], ['x.inc', 'lib/x.inc', 'dev/x.inc'],
     {'TARSEL_INCLUDE': '{dir}/lib:{dir}/none', 'TARSEL_DEVICE_DIR': '{dir}/dev'},
     ['x.inc', 'lib/x.inc', 'dev/x.inc'], None,
     ['tarsel: x.inc: Permission denied',
      'tarsel:   tried proj/x.inc (folder of the main file): No such file or directory',
      'tarsel:   tried {dir}/lib/x.inc (TARSEL_INCLUDE): Permission denied',
      'tarsel:   tried {dir}/none/x.inc (TARSEL_INCLUDE): No such file or directory',
      'tarsel:   tried {dir}/dev/x.inc (device directory set by TARSEL_DEVICE_DIR): Permission denied']),
    ('places whose path is too long', [], ['long/x.inc'],
     {'TARSEL_INCLUDE': '{dir}/lib:%s:{dir}/none' % LONG, 'TARSEL_DEVICE_DIR': LONG}, [], None,
     ['tarsel: x.inc: No such file or directory',
      'tarsel:   tried proj/x.inc (folder of the main file): No such file or directory',
      'tarsel:   tried {dir}/lib/x.inc (TARSEL_INCLUDE): No such file or directory',
      'tarsel:   tried %s/x.inc (TARSEL_INCLUDE): path longer than 1023 bytes' % LONG,
      'tarsel:   tried {dir}/none/x.inc (TARSEL_INCLUDE): No such file or directory',
      'tarsel:   tried %s/x.inc (device directory set by TARSEL_DEVICE_DIR): path longer than 1023 bytes' % LONG]),
    ('a program without device files beside it', [], [], {'TARSEL_INCLUDE': ''}, [], 'inst/bin/tarsel',
     ['tarsel: x.inc: No such file or directory',
      'tarsel:   tried proj/x.inc (folder of the main file): No such file or directory',
      'tarsel:   tried {dir}/inst/share/tarsel/devices (device directory beside the program): '
      'No such file or directory',
      'BUILD']),
    ('a plain file where the device directory belongs', [], ['inst/share/tarsel/devices'], {}, [],
     'inst/bin/tarsel',
     ['tarsel: x.inc: No such file or directory',
      'tarsel:   tried proj/x.inc (folder of the main file): No such file or directory',
      'tarsel:   tried {dir}/inst/share/tarsel/devices (device directory beside the program): Not a directory',
      'BUILD']),
    ('a device directory beside the program', [], ['inst/share/tarsel/devices/y.inc'], {}, [], 'inst/bin/tarsel',
     ['tarsel: x.inc: No such file or directory',
      'tarsel:   tried proj/x.inc (folder of the main file): No such file or directory',
      'tarsel:   tried {dir}/inst/share/tarsel/devices/x.inc (device directory beside the program): '
      'No such file or directory']),
]


def run_case(case):
    what, fifos, files, env, denied, program, err = case
    if denied and not STRACE:
        return None
    folder = os.path.realpath(tempfile.mkdtemp(prefix='tarsel-notes-'))
    try:
        def at(name):
            path = os.path.join(folder, name)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            return path
        with open(at('proj/main.src'), 'w') as f:
            f.write('#INCLUDE x.inc\n nop\n')
        for name in fifos:
            os.mkfifo(at(name))
        for name in files:
            with open(at(name), 'w') as f:
                f.write(' nop\n')
        environ = {k: v for k, v in os.environ.items() if k not in ('TARSEL_INCLUDE', 'TARSEL_DEVICE_DIR')}
        environ.update({k: v.replace('{dir}', folder) for k, v in env.items()})
        cmd = [TARSEL]
        if program:
            cmd = [at(program)]
            shutil.copy2(TARSEL, cmd[0])
        cmd.append('proj/main.src')
        if denied:
            # A path as opened: relative (the working directory's) or absolute.
            paths = sum((['-P', name, '-P', os.path.join(folder, name)] for name in denied), [])
            cmd = [STRACE, '-qq', '-o', '/dev/null'] + paths + \
                ['-e', 'trace=open,openat', '-e', 'inject=open,openat:error=EACCES'] + cmd
            environ['ASAN_OPTIONS'] = 'detect_leaks=0'
        run = subprocess.run(cmd, cwd=folder, env=environ, capture_output=True, timeout=600)
        lines = [build_line() if l == 'BUILD' else l.replace('{dir}', folder) for l in err]
        expected = ''.join(l + '\n' for l in lines).encode()
        stderr = b''.join(l for l in run.stderr.splitlines(True) if b'strace: Requested path' not in l)
        problems = []
        if run.returncode != 1 or run.stdout != NOT_FOUND:
            problems.append('exit %d, stdout %r' % (run.returncode, run.stdout))
        if stderr != expected:
            problems.append('stderr\n%s\nexpected\n%s' % (stderr.decode(errors='replace'), expected.decode()))
        return problems
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def main():
    passed = failed = skipped = 0
    for case in CASES:
        problems = run_case(case)
        if problems is None:
            skipped += 1
            print('skipped (no strace): %s' % case[0])
        elif problems:
            failed += 1
            print('FAIL: %s\n    %s' % (case[0], '\n    '.join(problems)))
        else:
            passed += 1
            print('ok: %s' % case[0])
    print('%d passed, %d failed' % (passed, failed) + (', %d skipped' % skipped if skipped else ''))
    return 1 if failed else 0


if __name__ == '__main__':
    sys.exit(main())

#!/usr/bin/env python3
"""Installs the build into a temporary prefix and checks the result: the
files are where they belong, the installed program prints its version,
the man page is valid troff (when groff is there), and an installed example
copied elsewhere with its device files compiles to the object file the
build's own program makes from the source tree.

    install_test.py CMAKE BUILD_DIR SOURCE_DIR VERSION
"""
import filecmp, os, shutil, subprocess, sys, tempfile

FILES = ['bin/tarsel', 'share/man/man1/tarsel.1', 'share/doc/tarsel/language.md',
         'share/doc/tarsel/examples/blink.src', 'share/doc/tarsel/examples/squares.src',
         'share/doc/tarsel/examples/interrupt.src'] + \
        ['share/tarsel/devices/%s.src' % d for d in ('p16f84a', 'p16f628a', 'p16f877a')]


def main():
    cmake, build, source, version = sys.argv[1:5]
    failures = []

    def expect(ok, what):
        if not ok:
            failures.append(what)

    with tempfile.TemporaryDirectory() as tmp:
        prefix = os.path.join(tmp, 'prefix')
        r = subprocess.run([cmake, '--install', build, '--prefix', prefix], capture_output=True, text=True)
        if r.returncode != 0:
            print('FAIL: cmake --install\n' + r.stdout + r.stderr)
            return 1
        for name in FILES:
            expect(os.path.isfile(os.path.join(prefix, name)), 'missing: ' + name)
        tarsel = os.path.join(prefix, 'bin', 'tarsel')
        expect(os.access(tarsel, os.X_OK), 'bin/tarsel is not executable')

        r = subprocess.run([tarsel, '--version'], capture_output=True, text=True)
        expect(r.returncode == 0 and r.stdout.startswith('tarsel %s' % version) and r.stderr == '',
               '--version: %d %r %r' % (r.returncode, r.stdout, r.stderr))

        man = os.path.join(prefix, 'share/man/man1/tarsel.1')
        if shutil.which('groff') and os.path.isfile(man):
            r = subprocess.run(['groff', '-man', '-Tutf8', '-z', '-ww', man], capture_output=True, text=True)
            expect(r.returncode == 0 and r.stderr == '', 'tarsel.1: ' + r.stderr)
        else:
            print('groff not found: the man page is not checked')

        work = os.path.join(tmp, 'work')
        shutil.copytree(os.path.join(prefix, 'share/tarsel/devices'), os.path.join(work, 'devices'))
        shutil.copy(os.path.join(prefix, 'share/doc/tarsel/examples/blink.src'), work)
        r = subprocess.run([tarsel, 'blink.src'], cwd=work, capture_output=True)
        expect(r.returncode == 0 and r.stdout == b'' and r.stderr == b'',
               'compile: %d %r %r' % (r.returncode, r.stdout, r.stderr))

        # A program of one's own, in a folder of its own, that names the
        # device file alone: found in the installed device directory (this
        # tree was installed under a temporary prefix, so the run names it).
        mine = os.path.join(tmp, 'myproj')
        os.makedirs(mine)
        with open(os.path.join(prefix, 'share/doc/tarsel/examples/blink.src')) as f:
            text = f.read().replace('#INCLUDE devices/p16f84a.src', '#INCLUDE p16f84a.src')
        with open(os.path.join(mine, 'blink.src'), 'w') as f:
            f.write(text)
        env = {k: v for k, v in os.environ.items() if k not in ('TARSEL_INCLUDE', 'TARSEL_ENCODING')}
        env['TARSEL_DEVICE_DIR'] = os.path.join(prefix, 'share/tarsel/devices')
        r = subprocess.run([tarsel, 'myproj/blink.src'], cwd=tmp, env=env, capture_output=True)
        expect(r.returncode == 0 and r.stdout == b'' and r.stderr == b'',
               'compile with #INCLUDE p16f84a.src: %d %r %r' % (r.returncode, r.stdout, r.stderr))
        expect(os.path.isfile(os.path.join(mine, 'blink.obj')) and
               filecmp.cmp(os.path.join(mine, 'blink.obj'), os.path.join(work, 'blink.obj'), shallow=False),
               'myproj/blink.obj differs')

        ref = os.path.join(tmp, 'ref')
        shutil.copytree(os.path.join(source, 'devices'), os.path.join(ref, 'devices'))
        os.makedirs(os.path.join(ref, 'examples'))
        shutil.copy(os.path.join(source, 'examples/blink.src'), os.path.join(ref, 'examples'))
        r = subprocess.run([tarsel, 'examples/blink.src'], cwd=ref, capture_output=True)
        expect(r.returncode == 0, 'compile in the source tree: %d' % r.returncode)
        obj, ref_obj = os.path.join(work, 'blink.obj'), os.path.join(ref, 'examples/blink.obj')
        expect(os.path.isfile(obj) and os.path.isfile(ref_obj) and filecmp.cmp(obj, ref_obj, shallow=False),
               'blink.obj differs from the one made in the source tree')

    for f in failures:
        print('FAIL: ' + f)
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())

#!/usr/bin/env python3
"""Installs the build into a temporary prefix and checks the result: the
files are where they belong, the installed program prints its version,
the man page is valid troff (when groff is there), and an installed example
copied elsewhere with its device files compiles to the object file the
build's own program makes from the source tree. Then the installed tree is
moved: its program still finds the device files beside it.

    install_test.py CMAKE BUILD_DIR SOURCE_DIR VERSION TARSEL
"""
import filecmp, os, shutil, subprocess, sys, tempfile

FILES = ['bin/tarsel', 'share/man/man1/tarsel.1', 'share/doc/tarsel/language.md',
         'share/doc/tarsel/examples/blink.src', 'share/doc/tarsel/examples/squares.src',
         'share/doc/tarsel/examples/interrupt.src'] + \
        ['share/tarsel/devices/%s.src' % d for d in ('p16f84a', 'p16f628a', 'p16f877a')]

# A developer's own settings must not change what the runs see.
UNSET = ('TARSEL_INCLUDE', 'TARSEL_ENCODING', 'TARSEL_DEVICE_DIR')


def main():
    cmake, build, source, version, build_tarsel = sys.argv[1:6]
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
        # device file alone: found in the installed device directory, beside
        # the program (this tree was installed under another prefix than the
        # build was configured with).
        mine = os.path.join(tmp, 'myproj')
        os.makedirs(mine)
        with open(os.path.join(prefix, 'share/doc/tarsel/examples/blink.src')) as f:
            text = f.read().replace('#INCLUDE devices/p16f84a.src', '#INCLUDE p16f84a.src')
        with open(os.path.join(mine, 'blink.src'), 'w') as f:
            f.write(text)
        env = {k: v for k, v in os.environ.items() if k not in UNSET}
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

        failures += moved_tree(build_tarsel, source, os.path.join(tmp, 'moved'), os.path.join(tmp, 'prefix'))

    for f in failures:
        print('FAIL: ' + f)
    return 1 if failures else 0


def moved_tree(build_tarsel, source, tmp, prefix):
    """The installed tree moved to another folder (as after `cmake --install
    --prefix`, or a copy to another machine): with TARSEL_DEVICE_DIR unset
    the moved program finds the device files beside it, compiles a program
    in an unrelated folder that names its device file alone to the object
    file the build makes from the source tree's device file, and its --help
    names the moved device directory."""
    failures = []
    moved = os.path.join(tmp, 'elsewhere', 'tarsel')
    os.makedirs(os.path.dirname(moved))
    shutil.move(prefix, moved)
    tarsel = os.path.join(moved, 'bin', 'tarsel')
    devices = os.path.join(moved, 'share', 'tarsel', 'devices')
    env = {k: v for k, v in os.environ.items() if k not in UNSET}

    with open(os.path.join(source, 'examples/blink.src')) as f:
        text = f.read().replace('#INCLUDE devices/p16f84a.src', '#INCLUDE p16f690.src')
    objects = []
    for folder, program, extra in ((os.path.join(tmp, 'unrelated'), tarsel, {}),
                                   (os.path.join(tmp, 'reference'), build_tarsel,
                                    {'TARSEL_DEVICE_DIR': os.path.join(source, 'devices')})):
        os.makedirs(folder)
        with open(os.path.join(folder, 'blink.src'), 'w') as f:
            f.write(text)
        r = subprocess.run([program, 'blink.src'], cwd=folder, env=dict(env, **extra), capture_output=True)
        if r.returncode != 0 or r.stdout or r.stderr:
            failures.append('%s blink.src with #INCLUDE p16f690.src: %d %r %r' %
                            (program, r.returncode, r.stdout, r.stderr))
        objects.append(os.path.join(folder, 'blink.obj'))
    if not all(os.path.isfile(o) for o in objects) or not filecmp.cmp(*objects, shallow=False):
        failures.append('the moved program\'s blink.obj differs from the build\'s of the source tree')

    r = subprocess.run([tarsel, '--help'], cwd=tmp, env=env, capture_output=True, text=True)
    line = 'Device directory: %s (beside the program)\n' % devices
    if r.returncode != 0 or line not in r.stdout:
        failures.append('--help of the moved program does not name %s: %r' % (devices, r.stdout[-300:]))
    return failures


if __name__ == '__main__':
    sys.exit(main())

#!/usr/bin/env python3
"""Runs one golden case: writes its files into a fresh folder, runs tarsel
there and compares standard output (byte for byte), the exit status and the
object file with what the case expects.

A case file is a list of sections, each starting with a line "=== KIND ...":
  === args [py]         the command-line arguments (default: main.src); with
                        py a Python expression giving one argument or a list
  === file NAME [MODS]  a source file; MODS: noeol (no final line feed),
                        crlf (CR LF line ends), cp932 (encode the UTF-8 text
                        to Shift-JIS), hex (the content is hex bytes),
                        py (the content is a Python expression giving the text)
  === symlink NAME TO   a symbolic link NAME whose target is TO (as written)
  === hardlink NAME TO  a second name NAME for the file TO made before it
  === env NAME=VALUE    an environment variable of the run. TARSEL_INCLUDE
                        is unset and TARSEL_DEVICE_DIR names a folder that
                        does not exist unless a case sets them, so that no
                        include search leaves the case's folder
  === changes WHAT      the case shows a behaviour that builds before WHAT
                        lack (tools/compare-outputs leaves it out)
  === stdout            the expected standard output, written as UTF-8; it is
                        compared after conversion to code page 932
  === stderr            the expected standard error (the reasons of file
                        errors, the findings of the check of banks and
                        pages), written and compared as stdout is; without
                        this section it must be empty
  === status            the expected exit status
  === obj NAME          the expected content of an object file
  === noobj NAME        the object file must not exist
Lines before the first section are comments.

With --bless as third argument the stdout and status sections are rewritten
from the actual run. Check a blessed result by hand before you keep it.

With --utf8 as third argument the run has TARSEL_ENCODING=utf-8 and standard
output is expected as the UTF-8 text of the stdout section; a case whose
files or arguments are not ASCII is skipped there (their bytes are printed
as they stand, which the section does not show). Otherwise TARSEL_ENCODING
is removed from the environment of the run.
"""
import os, shlex, subprocess, sys, tempfile

def parse(path):
    sections, cur = [], None
    with open(path, encoding='utf-8', newline='') as f:
        for line in f:
            if line.startswith('=== '):
                cur = [line[4:].split(), '']
                sections.append(cur)
            elif cur is not None:
                cur[1] += line
    return sections

def file_bytes(mods, text):
    if 'py' in mods:
        text = eval(text)
    if 'hex' in mods:
        return bytes.fromhex(''.join(text.split()))
    if 'noeol' in mods and text.endswith('\n'):
        text = text[:-1]
    if 'crlf' in mods:
        text = text.replace('\n', '\r\n')
    return text.encode('cp932' if 'cp932' in mods else 'utf-8')

def cp932(text):
    return text.encode('cp932')

def show(data):
    return data.decode('utf-8' if '--utf8' in sys.argv[3:] else 'cp932', errors='backslashreplace')

def main():
    tarsel, case = os.path.abspath(sys.argv[1]), sys.argv[2]
    bless = '--bless' in sys.argv[3:]
    utf8 = '--utf8' in sys.argv[3:]
    # A developer's own settings must not change what a case sees.
    env = {k: v for k, v in os.environ.items() if k not in ('TARSEL_ENCODING', 'TARSEL_INCLUDE')}
    env['TARSEL_DEVICE_DIR'] = '/nonexistent/tarsel-devices'
    if utf8:
        env['TARSEL_ENCODING'] = 'utf-8'
    sections = parse(case)
    args, expect_out, expect_err, expect_status, objs, noobjs = ['main.src'], None, b'', 0, [], []
    with tempfile.TemporaryDirectory() as tmp:
        for head, body in sections:
            kind = head[0]
            if kind == 'args':
                if 'py' in head[1:]:
                    value = eval(body)
                    args = [value] if isinstance(value, str) else list(value)
                else:
                    args = shlex.split(body)
                if utf8 and not all(a.isascii() for a in args):
                    print('skipped: arguments not ASCII')
                    return 0
            elif kind == 'file':
                path = os.path.join(tmp, head[1])
                os.makedirs(os.path.dirname(path), exist_ok=True)
                data = file_bytes(head[2:], body)
                if utf8 and not data.isascii():
                    print('skipped: file %s not ASCII' % head[1])
                    return 0
                with open(path, 'wb') as f:
                    f.write(data)
            elif kind == 'env':
                name, _, value = ' '.join(head[1:]).partition('=')
                env[name] = value
            elif kind == 'dir':
                os.makedirs(os.path.join(tmp, head[1]), exist_ok=True)
            elif kind == 'symlink':
                os.symlink(head[2], os.path.join(tmp, head[1]))
            elif kind == 'hardlink':
                os.link(os.path.join(tmp, head[2]), os.path.join(tmp, head[1]))
            elif kind == 'stdout':
                text = eval(body) if 'py' in head[1:] else body
                expect_out = text.encode() if utf8 else cp932(text)
            elif kind == 'stderr':
                expect_err = body.encode() if utf8 else cp932(body)
            elif kind == 'status':
                expect_status = int(body.strip())
            elif kind == 'obj':
                objs.append((head[1], body.encode()))
            elif kind == 'noobj':
                noobjs.append(head[1])
        try:
            run = subprocess.run([tarsel] + args, cwd=tmp, env=env, capture_output=True, timeout=600)
        except subprocess.TimeoutExpired:
            print('FAIL: tarsel did not end within 60 s')
            return 1
        if bless:
            return rewrite(case, run)
        ok = True
        if expect_out is not None and run.stdout != expect_out:
            ok = False
            print('FAIL: standard output differs')
            print('--- expected\n' + show(expect_out) + '--- actual\n' + show(run.stdout) + '---')
        if run.returncode != expect_status:
            ok = False
            print('FAIL: exit status %d, expected %d' % (run.returncode, expect_status))
        if run.stderr != expect_err:
            ok = False
            print('FAIL: standard error differs\n--- expected\n%s--- actual\n%s---'
                  % (expect_err.decode(errors='replace'), run.stderr.decode(errors='replace')))
        for name, body in objs:
            path = os.path.join(tmp, name)
            if not os.path.exists(path):
                ok = False
                print('FAIL: object file %s was not written' % name)
            elif open(path, 'rb').read() != body:
                ok = False
                print('FAIL: object file %s differs\n--- expected\n%s--- actual\n%s---'
                      % (name, body.decode(), open(path, 'rb').read().decode(errors='replace')))
        for name in noobjs:
            if os.path.exists(os.path.join(tmp, name)):
                ok = False
                print('FAIL: object file %s was written' % name)
        return 0 if ok else 1

def rewrite(case, run):
    """Replaces the stdout, stderr and status sections, keeps every other section."""
    with open(case, encoding='utf-8', newline='') as f:
        text = f.read()
    comment = text.split('=== ', 1)[0] if not text.startswith('=== ') else ''
    out = comment
    for head, body in parse(case):
        if head[0] in ('stdout', 'stderr', 'status'):
            continue
        out += '=== ' + ' '.join(head) + '\n' + body
    out += '=== stdout\n' + run.stdout.decode('cp932')
    if run.stderr:
        out += '=== stderr\n' + run.stderr.decode('cp932')
    out += '=== status\n%d\n' % run.returncode
    with open(case, 'w', encoding='utf-8', newline='') as f:
        f.write(out)
    print('blessed', case)
    return 0

if __name__ == '__main__':
    sys.exit(main())

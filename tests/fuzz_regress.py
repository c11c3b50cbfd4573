#!/usr/bin/env python3
"""Runs the fuzz regression inputs through the compiler binary, the way the
fuzz targets do: fuzz_regress.py TARSEL DIR.

DIR/source/*: the first byte chooses the option word, the rest is main.src.
DIR/include/*: the first byte chooses the option word, the rest is cut at
each line "====" into main.src and the include files a, b, c and d.
Every run must end with status 0 or 1 within the time limit."""
import os, subprocess, sys, tempfile

OPTIONS = ['', 'pass1_out', 'pass2_out', 'pass3_out', 'pass4_out', 'pass5_out', 'pass6_out',
           'pass7_out', 'pass8_out', 'pass9_out', 'pass10_out', 'pass11_out', 'org_list',
           'opt_list', 'asm_list', 'obj_list', 'non']
NAMES = ['main.src', 'a', 'b', 'c', 'd']
CUT = b'\n====\n'

def files_of(kind, rest):
    if kind == 'source':
        return {'main.src': rest}
    files = {}
    for k, name in enumerate(NAMES):
        cut = rest.find(CUT) if k + 1 < len(NAMES) else -1
        if cut < 0:
            files[name], rest = rest, b''
        else:
            files[name], rest = rest[:cut + 1], rest[cut + len(CUT):]
    return files

def run_one(tarsel, kind, path):
    with open(path, 'rb') as f:
        data = f.read()
    if not data:
        return None
    option = OPTIONS[data[0] % len(OPTIONS)]
    with tempfile.TemporaryDirectory() as tmp:
        for name, text in files_of(kind, data[1:]).items():
            with open(os.path.join(tmp, name), 'wb') as f:
                f.write(text)
        args = [tarsel, 'main.src'] + ([option] if option else [])
        try:
            p = subprocess.run(args, cwd=tmp, capture_output=True, timeout=600)  # a safety net against a hang only
        except subprocess.TimeoutExpired:
            return 'hangs'
    if p.returncode not in (0, 1):
        return 'exit status %d\n%s' % (p.returncode, p.stderr.decode(errors='replace')[-2000:])
    return None

def main():
    tarsel, folder = os.path.abspath(sys.argv[1]), sys.argv[2]
    passed = failed = 0
    for kind in ('source', 'include'):
        d = os.path.join(folder, kind)
        for name in sorted(os.listdir(d)) if os.path.isdir(d) else []:
            if name.startswith('.') or name.endswith('.md'):
                continue
            fault = run_one(tarsel, kind, os.path.join(d, name))
            if fault:
                failed += 1
                print('FAIL %s/%s: %s' % (kind, name, fault))
            else:
                passed += 1
    print('%d passed, %d failed' % (passed, failed))
    return 1 if failed else 0

if __name__ == '__main__':
    sys.exit(main())

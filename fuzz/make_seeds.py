#!/usr/bin/env python3
"""Builds the seed corpora of the fuzz targets from the golden cases and the
examples: make_seeds.py OUTDIR writes OUTDIR/source (option byte + main file)
and OUTDIR/include (option byte + main file and include files a, b, c, d cut
at lines "====")."""
import hashlib, os, re, sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, 'tests'))
import golden  # noqa: E402

OPTIONS = ['', 'pass1_out', 'pass2_out', 'pass3_out', 'pass4_out', 'pass5_out', 'pass6_out',
           'pass7_out', 'pass8_out', 'pass9_out', 'pass10_out', 'pass11_out', 'org_list',
           'opt_list', 'asm_list', 'obj_list', 'non']
INCLUDE_NAMES = [b'a', b'b', b'c', b'd']
LIMIT = 8 * 1024  # larger sources (the limit cases) only slow the fuzzer down

def option_byte(args):
    word = args[1].lower() if len(args) > 1 else ''
    return bytes([OPTIONS.index(word) if word in OPTIONS else 0])

def write(folder, data):
    if len(data) > LIMIT:
        return
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, hashlib.sha1(data).hexdigest()), 'wb') as f:
        f.write(data)

def case_files(path):
    args, files = ['main.src'], {}
    sys.argv[1:] = ['tarsel', path]  # generated sections may refer to the case's own path
    for head, body in golden.parse(path):
        if head[0] == 'args':
            args = eval(body) if 'py' in head[1:] else body.split()
            args = [args] if isinstance(args, str) else args
        elif head[0] == 'file':
            files[head[1]] = golden.file_bytes(head[2:], body)
    return args, files

def seeds_of_case(path, out):
    args, files = case_files(path)
    main = args[0] if args else 'main.src'
    if main not in files:
        return
    opt = option_byte(args)
    write(os.path.join(out, 'source'), opt + files[main])
    # Include files take the names a, b, c, d in the order they are met.
    others = [n for n in files if n != main][:len(INCLUDE_NAMES)]
    rename = dict(zip((n.encode() for n in others), INCLUDE_NAMES))
    def fix(text):
        return re.sub(rb'(#INCLUDE[ \t]+)(\S+)', lambda m: m.group(1) + rename.get(m.group(2), m.group(2)),
                      text, flags=re.I)
    parts = [fix(files[main])] + [fix(files[n]) for n in others]
    write(os.path.join(out, 'include'), opt + b'====\n'.join(p if p.endswith(b'\n') else p + b'\n' for p in parts))

def main():
    out = sys.argv[1]
    for d in ('source', 'include'):
        os.makedirs(os.path.join(out, d), exist_ok=True)
    gold = os.path.join(ROOT, 'tests', 'golden')
    for name in sorted(os.listdir(gold)):
        if name.endswith('.case'):
            try:
                seeds_of_case(os.path.join(gold, name), out)
            except Exception as e:  # a case the seeds cannot be made from is skipped
                print('make_seeds: %s skipped: %s' % (name, e), file=sys.stderr)
    ex = os.path.join(ROOT, 'examples')
    for name in sorted(os.listdir(ex)):
        with open(os.path.join(ex, name), 'rb') as f:
            text = f.read()
        for opt in (0, 11, 14):
            write(os.path.join(out, 'source'), bytes([opt]) + text)
            write(os.path.join(out, 'include'), bytes([opt]) + text)

if __name__ == '__main__':
    main()

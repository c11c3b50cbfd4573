#!/usr/bin/env python3
"""Compiles every example of the user's guide: each fenced block opened with
```tarsel in docs/language.md is written as main.src into a fresh folder
(with the repository's devices/ beside it) and compiled with tarsel. An
example passes when tarsel ends with status 0 and prints no message (no line
that begins with a file name, a line number and ":").

Usage: doc_examples.py TARSEL [GUIDE]
"""
import os, re, subprocess, sys, tempfile

def examples(path):
    blocks, cur, start = [], None, 0
    with open(path, encoding='utf-8') as f:
        for n, line in enumerate(f, 1):
            if cur is None and line.rstrip() == '```tarsel':
                cur, start = [], n
            elif cur is not None and line.rstrip() == '```':
                blocks.append((start, ''.join(cur)))
                cur = None
            elif cur is not None:
                cur.append(line)
    return blocks

def main():
    tarsel = os.path.abspath(sys.argv[1])
    repo = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..')
    guide = sys.argv[2] if len(sys.argv) > 2 else os.path.join(repo, 'docs', 'language.md')
    blocks = examples(guide)
    if not blocks:
        print('FAIL: no example found in %s' % guide)
        return 1
    failed = 0
    for start, text in blocks:
        with tempfile.TemporaryDirectory() as tmp:
            os.symlink(os.path.abspath(os.path.join(repo, 'devices')), os.path.join(tmp, 'devices'))
            with open(os.path.join(tmp, 'main.src'), 'w', encoding='utf-8') as f:
                f.write(text)
            run = subprocess.run([tarsel, 'main.src'], cwd=tmp, capture_output=True, timeout=600)
            out = run.stdout.decode('cp932', errors='replace')
            messages = [l for l in out.splitlines() if re.match(r'^\S+ \d+ :', l)]
            if run.returncode != 0 or messages or run.stderr:
                failed += 1
                print('FAIL: the example at line %d ends with status %d:\n%s%s' %
                      (start, run.returncode, out, run.stderr.decode(errors='replace')))
    print('%d of %d examples compiled' % (len(blocks) - failed, len(blocks)))
    return 1 if failed else 0

if __name__ == '__main__':
    sys.exit(main())

#!/usr/bin/env python3
"""Rebuild src/base/cp932_table.h from the non-ASCII characters used in src/.

The compiler keeps its messages as UTF-8 in the code and prints them as
code page 932 bytes through this table. Run this after adding a message
with a character the table lacks; with --check it only reports whether the
table covers every character used in the sources (exit status 1 if not).
"""
import pathlib, sys

root = pathlib.Path(__file__).resolve().parent.parent
table = root / 'src/base/cp932_table.h'

def used_chars():
    chars = set()
    for p in (root / 'src').rglob('*'):
        if p.suffix in ('.cpp', '.h', '.def') and p != table:
            chars |= {c for c in p.read_text(encoding='utf-8') if ord(c) > 127}
    return chars

def table_chars():
    import re
    return {chr(int(m, 16)) for m in re.findall(r'\{0x([0-9A-F]{4,6}),', table.read_text(encoding='utf-8'))}

if '--check' in sys.argv:
    missing = sorted(c for c in used_chars() - table_chars() if c.encode('cp932', 'ignore'))
    if missing:
        print('characters missing from the table:', ''.join(missing))
        sys.exit(1)
    sys.exit(0)

chars = sorted(used_chars() | table_chars())
rows = []
for c in chars:
    try:
        b = c.encode('cp932')
    except UnicodeEncodeError:
        continue
    rows.append('    {0x%04X, 0x%02X, 0x%02X},  // %s' % (ord(c), b[0], b[1] if len(b) > 1 else 0, c))
head = table.read_text(encoding='utf-8').split('static const Cp932Row kCp932Table[] = {')[0]
table.write_text(head + 'static const Cp932Row kCp932Table[] = {\n' + '\n'.join(rows) + '\n};\n', encoding='utf-8')

#!/usr/bin/env python3
"""The encoding of standard output: encoding.py TARSEL.

Runs tarsel on a terminal (a pseudo-terminal) and through a pipe with
the locale variables and TARSEL_ENCODING of each row of a table, and checks
that the compiler's texts come out as UTF-8 or as code page 932, while the
bytes of the source (a #PRINT of Shift-JIS character codes, a Shift-JIS
comment in a listing) come out as they stand in the file. Ends with a line
"N passed, N failed"."""
import os, pty, select, subprocess, sys, tempfile, tty

TARSEL = os.path.abspath(sys.argv[1])

# #PRINT writes the bytes 82 A0 (Shift-JIS "あ") and a line feed; without a
# device file STATUS.ZERO is undefined, a message in Japanese.
SOURCE = b'#PRINT 82 A0 0A\n        nop\n'
PRINTED = b'\x82\xa0\n'
MESSAGE = 'main.src 2 :STATUS.ZERO が未定義\n'
# A program that compiles, with a Shift-JIS comment; #WAR_LEVEL 1 prints
# statistics, one line of them in Japanese, before the listing.
LISTED = ('#WAR_LEVEL 1\n#DEF STATUS 3\n#BITDEF STATUS.ZERO 3 2\n#BITDEF STATUS.CARY 3 0\n'
          '#BITDEF STATUS.RP0 3 5\n        nop ; コメント\n').encode('cp932')
COMMENT = 'コメント'.encode('cp932')

LOCALE = ('LC_ALL', 'LC_CTYPE', 'LANG', 'TARSEL_ENCODING')

# (what the row shows, on a terminal, the variables set, the encoding expected)
CASES = [
    ('UTF-8 locale on a terminal', True, {'LANG': 'C.UTF-8'}, 'utf-8'),
    ('utf8 in lower case, modifier', True, {'LANG': 'ja_JP.utf8@x'}, 'utf-8'),
    ('C locale on a terminal', True, {'LANG': 'C'}, 'cp932'),
    ('Shift-JIS locale on a terminal', True, {'LANG': 'ja_JP.SJIS'}, 'cp932'),
    ('no locale on a terminal', True, {}, 'cp932'),
    ('LC_ALL beats LANG', True, {'LC_ALL': 'C', 'LANG': 'C.UTF-8'}, 'cp932'),
    ('LC_ALL beats LANG (UTF-8)', True, {'LC_ALL': 'en_US.UTF-8', 'LANG': 'C'}, 'utf-8'),
    ('LC_CTYPE beats LANG', True, {'LC_CTYPE': 'C.UTF-8', 'LANG': 'C'}, 'utf-8'),
    ('an empty LC_ALL is unset', True, {'LC_ALL': '', 'LC_CTYPE': 'C', 'LANG': 'C.UTF-8'}, 'cp932'),
    ('TARSEL_ENCODING=cp932 on a UTF-8 terminal', True, {'LANG': 'C.UTF-8', 'TARSEL_ENCODING': 'cp932'}, 'cp932'),
    ('TARSEL_ENCODING=utf-8 on a C terminal', True, {'LANG': 'C', 'TARSEL_ENCODING': 'utf-8'}, 'utf-8'),
    ('a pipe with a UTF-8 locale', False, {'LANG': 'C.UTF-8'}, 'cp932'),
    ('TARSEL_ENCODING=UTF8 through a pipe', False, {'TARSEL_ENCODING': 'UTF8'}, 'utf-8'),
    ('TARSEL_ENCODING=CP932 through a pipe', False, {'LC_ALL': 'C.UTF-8', 'TARSEL_ENCODING': 'CP932'}, 'cp932'),
    ('an unknown TARSEL_ENCODING is ignored', True, {'LANG': 'C.UTF-8', 'TARSEL_ENCODING': 'latin1'}, 'utf-8'),
]


def run(folder, args, terminal, variables):
    """Standard output, standard error and exit status of one run."""
    env = {k: v for k, v in os.environ.items() if k not in LOCALE}
    env.update(variables)
    if not terminal:
        r = subprocess.run([TARSEL] + args, cwd=folder, env=env, capture_output=True, timeout=600)
        return r.stdout, r.stderr, r.returncode
    master, slave = pty.openpty()
    tty.setraw(slave)  # no CR before LF: the bytes arrive as written
    p = subprocess.Popen([TARSEL] + args, cwd=folder, env=env, stdout=slave, stderr=subprocess.PIPE)
    # The slave stays open here until the output is read: a terminal whose
    # last writer has gone may drop what it still holds, on some kernels.
    out = b''
    finished = False
    while True:
        ready, _, _ = select.select([master], [], [], 0.2)
        if ready:
            out += os.read(master, 65536)
            continue
        if finished:
            break
        finished = p.poll() is not None  # one more quiet interval drains the rest
    os.close(slave)
    os.close(master)
    err = p.stderr.read()
    p.stderr.close()
    return out, err, p.wait(timeout=600)


def check(folder, name, terminal, variables, encoding):
    failures = []
    out, err, status = run(folder, ['main.src'], terminal, variables)
    expected = PRINTED + MESSAGE.encode(encoding)
    if out != expected or status != 1:
        failures.append('message: status %d, output %r, expected %r' % (status, out, expected))
    unknown = variables.get('TARSEL_ENCODING') == 'latin1'
    if unknown != (b'TARSEL_ENCODING=latin1 ignored' in err) or (not unknown and err):
        failures.append('standard error %r' % err)
    # The listing: the source line's Shift-JIS comment unchanged, the
    # compiler's texts in the encoding of the run.
    out, _, status = run(folder, ['ok.src', 'asm_list'], terminal, variables)
    if status != 0 or COMMENT not in out:
        failures.append('listing: status %d, the comment not as in the file: %r' % (status, out))
    reference = subprocess.run([TARSEL, 'ok.src', 'asm_list'], cwd=folder, capture_output=True,
                               env={k: v for k, v in os.environ.items() if k not in LOCALE}).stdout
    if encoding == 'utf-8':
        reference = reference.replace(COMMENT, b'@').decode('cp932').encode().replace(b'@', COMMENT)
    if out != reference:
        failures.append('listing differs from the code page 932 one in %s' % encoding)
    print('%s: %s' % ('FAIL' if failures else 'ok', name))
    for f in failures:
        print('  ' + f)
    return not failures


# A main file whose name holds an escape sequence and is too long for the
# debug file's name table.
LONG_NAME = 'a\x1b[2J' + 'b' * 64 + '.src'
LONG_NAME_SHOWN = b'a\\x1B[2J' + b'b' * 64 + b'.src'

# Notes on standard error show the values they echo with every control
# character as \\xHH: an escape sequence in a variable or a file name
# cannot reach the terminal. (arguments, variables, the note expected)
NOTE_VALUES = [
    (['ok.src'], {'TARSEL_ENCODING': '\x1b[31mred'}, b'tarsel: TARSEL_ENCODING=\\x1B[31mred ignored: utf-8 or cp932\n'),
    (['ok.src'], {'TARSEL_CHECK': 'x\ty\x7f'},
     b'tarsel: TARSEL_CHECK="x\\x09y\\x7F" ignored; the values are off warn error\n'),
    (['ok.src', '\x1b]0;title\x07'], {}, b'tarsel: unknown option word "\\x1B]0;title\\x07" ignored'),
    (['a\x1b[2Jb.src'], {}, b'tarsel: a\\x1B[2Jb.src: No such file or directory\n'),
    (['ok.src'], {'SOURCE_DATE_EPOCH': '1\r2'}, b'tarsel: SOURCE_DATE_EPOCH="1\\x0D2": not a whole number'),
    # The debug file's note on a source name too long for it names the file.
    ([LONG_NAME], {}, b'tarsel: ' + LONG_NAME_SHOWN[:-4] + b'.cod: the path of ' + LONG_NAME_SHOWN + b' is longer'),
]


def notes_escaped(folder):
    failures = []
    for args, variables, note in NOTE_VALUES:
        _, err, _ = run(folder, args, False, variables)
        if not err.startswith(note) or any(c < 0x20 and c != 0x0A for c in err):
            failures.append('%r %r: standard error %r' % (args, variables, err))
    print('%s: notes show control characters escaped' % ('FAIL' if failures else 'ok'))
    for f in failures:
        print('  ' + f)
    return not failures


def main():
    passed = failed = 0
    with tempfile.TemporaryDirectory() as folder:
        with open(os.path.join(folder, 'main.src'), 'wb') as f:
            f.write(SOURCE)
        for name in ('ok.src', LONG_NAME):
            with open(os.path.join(folder, name), 'wb') as f:
                f.write(LISTED)
        for name, terminal, variables, encoding in CASES:
            if check(folder, name, terminal, variables, encoding):
                passed += 1
            else:
                failed += 1
        if notes_escaped(folder):
            passed += 1
        else:
            failed += 1
    print('%d passed, %d failed' % (passed, failed))
    return 1 if failed else 0


if __name__ == '__main__':
    sys.exit(main())

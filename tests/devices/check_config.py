#!/usr/bin/env python3
"""For every device file: its configuration words set by option names, with
tarsel (#cnf _CONFIG NAME & NAME ...) and with gpasm and the vendor header
(__CONFIG), compared word for word in the two object files.

Every device file is compiled twice, each configuration word set from the
first option of each of its fields, then from the last. On PIC16F877A,
PIC16F886 and PIC16F690 every option of every field is also compiled alone.
The names the header's configuration sections hold must all be in the
device file.

Usage: check_config.py TARSEL [DEVICE...]"""
import collections, importlib.machinery, os, shutil, subprocess, sys, tempfile
HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.join(HERE, '..', '..')
sys.path.insert(0, os.path.join(HERE, '..', 'sim'))
from hexfile import read_words
from each_device import run_over_devices  # noqa: E402

gen = importlib.machinery.SourceFileLoader('make_devices', os.path.join(ROOT, 'tools', 'make-devices')).load_module()
GPUTILS = '/usr/share/gputils'
EVERY_OPTION = ('p16f877a', 'p16f886', 'p16f690')


def listed_of(path):
    listed = os.path.basename(path)[:-4]
    return listed[1:] if listed.startswith('prf') else listed


def header_of(listed):
    stem = gen.chip_of(listed)
    return os.path.join(GPUTILS, 'header', ('p' + stem if listed.startswith('p') else stem) + '.inc')


def read_device(path):
    """The device file's configuration words: [(name, [[option name]])], one
    list of names per field (by its mask) in file order; a word without a
    #DEF name is named by its address."""
    names = {}
    words = collections.OrderedDict()
    with open(path) as f:
        for line in f:
            w = line.split()
            if len(w) == 3 and w[0] == '#DEF' and w[1].startswith('_CONFIG'):
                names[w[2]] = w[1]
            elif w and w[0] == '#CNF_OPTION':
                words.setdefault(w[1], collections.OrderedDict()).setdefault(w[2], []).append(w[3])
    return [(names.get(a, a), list(fields.values())) for a, fields in words.items()]


def programs(words, every):
    """The choices of one device: per program, per word, the names it sets.
    Each field's first option, then each field's last; or, for every option,
    the option alone (program k sets option k of each word), so that no
    other option's bits can hide a wrong one."""
    if not every:
        return [[(name, [opts[pick] for opts in fields]) for name, fields in words] for pick in (0, -1)]
    flat = [(name, [n for opts in fields for n in opts]) for name, fields in words]
    count = max(len(names) for _, names in flat)
    return [[(name, names[k:k + 1]) for name, names in flat] for k in range(count)]


def compile_both(tarsel, path, listed, choice, tmp):
    """The configuration words (address -> word) of tarsel's object file
    and of gpasm's, or an error text."""
    single = len(choice) == 1
    with open(os.path.join(tmp, 'prog.src'), 'w') as f:
        f.write('#INCLUDE %s\n' % os.path.basename(path))
        f.writelines('#cnf %s %s\n' % (word, ' & '.join(names)) for word, names in choice if names)
    inc = os.path.basename(header_of(listed))
    with open(os.path.join(tmp, 'ref.asm'), 'w') as f:
        f.write('\t#include <%s>\n' % inc)
        for word, names in choice:
            if names:
                f.write('\t__CONFIG %s%s\n' % ('' if single else word + ', ', ' & '.join(names)))
        f.write('\tend\n')
    for name in ('prog.obj', 'ref.hex'):
        if os.path.exists(os.path.join(tmp, name)):
            os.remove(os.path.join(tmp, name))
    run = subprocess.run([tarsel, 'prog.src'], cwd=tmp, capture_output=True, timeout=600)
    if run.returncode != 0:
        return 'tarsel failed: %s' % run.stdout.decode('cp932', 'replace')
    ref = subprocess.run(['gpasm', '-a', 'inhx8m', '-p', listed, '-o', 'ref.hex', 'ref.asm'],
                         cwd=tmp, capture_output=True, timeout=600)
    if ref.returncode != 0:
        return 'gpasm failed: %s' % (ref.stdout.decode() + ref.stderr.decode())
    ours = {a: w for a, w in read_words(os.path.join(tmp, 'prog.obj')).items() if a >= 0x2000}
    theirs = {a: w for a, w in read_words(os.path.join(tmp, 'ref.hex')).items() if a >= 0x2000}
    if ours != theirs or len(ours) != sum(1 for _, names in choice if names):
        return 'tarsel %s, gpasm %s for %s' % (
            ' '.join('%04X=%04X' % i for i in sorted(ours.items())),
            ' '.join('%04X=%04X' % i for i in sorted(theirs.items())),
            '; '.join('%s %s' % (w, ' & '.join(n)) for w, n in choice))
    return None


def missing_names(path, listed, words):
    """The names of the header's configuration sections the file lacks."""
    have = set(n for _, fields in words for opts in fields for n in opts)
    with open(header_of(listed), encoding='latin-1') as f:
        sections = gen.config_sections(f.read().splitlines())
    return sorted(set(n for _, groups in sections for g in groups for n, _ in g) - have)


def check(tarsel, path, tmp):
    listed = listed_of(path)
    words = read_device(path)
    if not words:
        return 'no #CNF_OPTION lines'
    lost = missing_names(path, listed, words)
    if lost:
        return 'options of the header missing: %s' % ' '.join(lost)
    shutil.copy(path, tmp)
    choices = programs(words, False)
    if listed in EVERY_OPTION:
        choices += programs(words, True)
    for choice in choices:
        err = compile_both(tarsel, path, listed, choice, tmp)
        if err:
            return err
    return None


run_over_devices(check, ROOT, [os.path.join(GPUTILS, 'header')])

"""Reading a .cod debug file for the tests: through gputils' gpvc, and its
line table straight from the blocks."""
import os, re, subprocess


def gpvc(cod):
    r = subprocess.run(['gpvc', os.path.basename(cod)], cwd=os.path.dirname(cod), capture_output=True, timeout=600)
    return r.returncode, r.stdout.decode('latin-1')


def cod_words(text):
    """The words gpsim loads: those of the code dump inside a ROM range, by
    word address. gpvc prints word addresses for a processor it knows and
    byte addresses without one."""
    bytes_ = re.search(r'Processor:[ \t]*\n', text) is not None
    unit = 2 if bytes_ else 1
    ranges = [(int(a, 16) // unit, int(b, 16) // unit)
              for a, b in re.findall(r'using ROM ([0-9a-f]+) to ([0-9a-f]+)', text)]
    dump = {}
    section = text.split('Formatted Code Dump:', 1)[1].split('Symbol', 1)[0]
    for m in re.finditer(r'^([0-9a-f]{6}):((?:[ \t]+[0-9a-f]{4})+)', section, re.M):
        base = int(m.group(1), 16) // unit
        for k, w in enumerate(m.group(2).split()):
            dump[base + k] = int(w, 16)
    return {a: dump.get(a, 0) for lo, hi in ranges for a in range(lo, hi + 1)}


def line_entries(cod):
    """(file, line, address) of every line entry, read from the blocks the
    directory names: 84 entries of 6 bytes per block."""
    data = open(cod, 'rb').read()
    first, last = int.from_bytes(data[434:436], 'little'), int.from_bytes(data[436:438], 'little')
    entries = []
    for block in range(first, last + 1 if first else first):
        for k in range(84):
            e = data[512 * block + 6 * k:512 * block + 6 * k + 6]
            if e[1] == 0x80:
                entries.append((e[0], e[2] | e[3] << 8, e[4] | e[5] << 8))
    return entries


def image_mismatch(cod, obj_words):
    """None when the words gpvc shows gpsim loading from the .cod equal the
    object file's; otherwise what differs."""
    status, text = gpvc(cod)
    if status != 0:
        return 'gpvc could not read %s (status %d)' % (cod, status)
    image = cod_words(text)
    if image != obj_words:
        return 'the .cod image differs from the object file: %s' % sorted(set(image.items()) ^ set(obj_words.items()))[:5]
    return None

"""Reads an Intel HEX file (INHX8M) into a dict: word address -> 16-bit word."""

def read_words(path):
    data = {}
    with open(path) as f:
        for line in f:
            line = line.strip()
            if not line.startswith(':'):
                continue
            raw = bytes.fromhex(line[1:])
            count, address, kind = raw[0], raw[1] << 8 | raw[2], raw[3]
            assert (sum(raw) & 0xFF) == 0, 'bad checksum: ' + line
            if kind != 0:
                continue
            for k in range(count):
                data[address + k] = raw[4 + k]
    words = {}
    for a in sorted(data):
        if a % 2 == 0:
            words[a // 2] = data[a] | data.get(a + 1, 0) << 8
    return words

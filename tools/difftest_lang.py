"""The programs of tools/difftest: their model, a generator of random valid
programs, a check that a program reads nothing undefined, the reference
interpreter and the source text.

The reference says what a statement means as the user's guide states it: 8-
and 16-bit arithmetic without sign, subtraction as left minus right with C set
when nothing was borrowed, shifts that rotate through C, bits, the flags Z and
C of the statement just before a flag test. It is written from that meaning
alone and shares nothing with the compiler.

W and the flags are defined only where the language defines them: W after a
statement that sets it, kept by the statements that only read it or do not
touch it; Z and C after the statement that sets them, and kept only across
conditions that test without computing (a flag or bit test, a count-down
test) and across instructions that leave them (a skip and the instruction
it may skip). A program never reads W or a flag that is not defined there,
so any difference in the results is a fault of the compiler.

Every program points FSR at STATUS first, so that INDF is STATUS: a bit
test of INDF.2 reads Z.
"""
import random

# ---- Memory of the programs ----

CHARS = ['v0', 'v1', 'v2', 'v3']
INTS = ['n0', 'n1', 'n2']
COUNTERS = ['k0', 'k1', 'k2']  # one loop counter per nesting level
OBSERVED = ['ow', 'ob']  # W, and the Z (bit 0) and C (bit 1) flags, at the end
FIRST_ADDRESS = 0x0C  # the PIC16F84A's first general-purpose register


def _layout():
    address, at = FIRST_ADDRESS, {}
    for name in CHARS:
        at[name] = address
        address += 1
    for name in INTS:
        at[name] = address
        address += 2
    for name in COUNTERS + OBSERVED:
        at[name] = address
        address += 1
    return at, address


ADDRESS, END_ADDRESS = _layout()
DATA_ADDRESSES = list(range(FIRST_ADDRESS, END_ADDRESS))
BIT_DEFS = [('bt0', 'v0', 3), ('bt1', 'v1', 0)]
STATUS = 0x03


class Undefined(Exception):
    """The program read W or a flag that is not defined: the generator's fault."""


class TooLong(Exception):
    """The program ran longer than any generated program should."""


class State:
    def __init__(self, memory):
        self.mem = dict(memory)
        self.W = self.Z = self.C = None
        self.steps = 0

    def w(self):
        if self.W is None:
            raise Undefined('W')
        return self.W

    def z(self):
        if self.Z is None:
            raise Undefined('Z')
        return self.Z

    def c(self):
        if self.C is None:
            raise Undefined('C')
        return self.C

    def step(self):
        self.steps += 1
        if self.steps > 20000:
            raise TooLong()


# ---- Rules that --break-rule can make wrong, to check the checker ----

BREAKABLE_RULES = {
    'xor16': '16-bit xor ignores the high byte',
    'rotate': 'rotates ignore C and shift in 0',
    'sub-carry': '8-bit subtraction sets C when it borrows',
    'bit-copy': 'a bit copy inverts the bit',
}
_broken = set()


def break_rule(name):
    _broken.add(name)


def xor16(a, b):
    if 'xor16' in _broken:
        return (a ^ b) & 0xFF | a & 0xFF00
    return a ^ b


def carry_in(state):
    return 0 if 'rotate' in _broken else state.c()


# ---- Operands ----

def spell8(rng, v):
    """A constant of 8 bits in one of the spellings the language takes."""
    forms = ['#%X' % v, '#%02X' % v, '#.%d' % v, '#0x%X' % v, '#%02Xh' % v, '#0b' + format(v, '08b'),
             '#' + format(v, '08b') + 'b']
    if 0x20 < v < 0x7F and chr(v) not in '\'"\\;':
        forms.append("#'%s'" % chr(v))
    if v >= 0xA0 or v < 0x10:
        forms = [f for f in forms if not f[1:2].isalpha() or f.startswith("#'")] or forms
    return rng.choice(forms)


def spell16(rng, v):
    forms = ['#%04X' % v, '#.%d' % v, '#0x%X' % v, '#%04Xh' % v, '#0b' + format(v, '016b')]
    return rng.choice(forms)


class Reg:
    """An 8-bit register: a #CHAR, a counter, or one byte of an #INT."""

    def __init__(self, src, addr):
        self.src, self.addr = src, addr

    def get(self, s):
        return s.mem[self.addr]

    def set(self, s, v):
        s.mem[self.addr] = v & 0xFF


class Lit:
    def __init__(self, src, value):
        self.src, self.value = src, value

    def get(self, s):
        return self.value


class WReg:
    src = 'w'

    def get(self, s):
        return s.w()


W = WReg()


class Int:
    def __init__(self, name):
        self.src, self.addr = name, ADDRESS[name]

    def get(self, s):
        return s.mem[self.addr] | s.mem[self.addr + 1] << 8

    def set(self, s, v):
        s.mem[self.addr] = v & 0xFF
        s.mem[self.addr + 1] = v >> 8 & 0xFF


class Bit:
    def __init__(self, src, addr, bit):
        self.src, self.addr, self.bit = src, addr, bit

    def get(self, s):
        if self.addr == STATUS:
            return s.z() if self.bit == 2 else s.c()
        return s.mem[self.addr] >> self.bit & 1

    def set(self, s, v):
        if self.addr == STATUS:  # only STATUS.CARY is ever written
            s.C = v
            return
        m = 1 << self.bit
        s.mem[self.addr] = s.mem[self.addr] & ~m & 0xFF | (m if v else 0)

    def reads(self):
        return {'Z'} if (self.addr, self.bit) == (STATUS, 2) else {'C'} if (self.addr, self.bit) == (STATUS, 0) else set()


ZERO_BIT = Bit('STATUS.ZERO', STATUS, 2)
INDF_ZERO_BIT = Bit('INDF.2', STATUS, 2)  # Z through FSR, which every program points at STATUS
CARRY_BIT = Bit('STATUS.CARY', STATUS, 0)


def registers(rng, with_int_bytes=True):
    regs = [Reg(n, ADDRESS[n]) for n in CHARS]
    if with_int_bytes:
        regs.append(Reg('(low) %s' % rng.choice(INTS), 0))
        regs.append(Reg('(high) %s' % rng.choice(INTS), 0))
        for r in regs[-2:]:
            name = r.src.split()[1]
            r.addr = ADDRESS[name] + (1 if r.src.startswith('(high)') else 0)
    return regs


def data_bits():
    bits = [Bit(name, ADDRESS[reg], b) for name, reg, b in BIT_DEFS]
    bits += [Bit('v2.5', ADDRESS['v2'], 5), Bit('v3.1', ADDRESS['v3'], 1), Bit('v0.7', ADDRESS['v0'], 7),
             Bit('(low) n0.4', ADDRESS['n0'], 4), Bit('(high) n1.7', ADDRESS['n1'] + 1, 7),
             Bit('(high) n2.0', ADDRESS['n2'] + 1, 0)]
    return bits


# ---- Statements ----

class Stmt:
    """A simple statement: its lines, what it does, what of W, Z and C it
    reads and defines, and whether W stays as it was."""

    def __init__(self, lines, run, reads=(), defines=(), keeps_w=False, pinned=False, keeps_flags=''):
        self.lines = [lines] if isinstance(lines, str) else list(lines)
        self.run = run
        self.reads = frozenset(reads)
        self.defines = frozenset(defines)
        self.keeps_w = keeps_w
        self.keeps_flags = frozenset(keeps_flags)  # Z, C: defined after it where defined before it
        self.pinned = pinned  # a loop counter's statement: the reducer keeps it


def execute(stmt, s):
    s.step()
    w_before = s.W
    stmt.run(s)
    if 'Z' not in stmt.defines | stmt.keeps_flags:
        s.Z = None
    if 'C' not in stmt.defines | stmt.keeps_flags:
        s.C = None
    if 'W' not in stmt.defines:
        s.W = w_before if stmt.keeps_w else None


def add8(a, b):
    r = a + b
    return r & 0xFF, int(r > 0xFF)


def sub8(a, b):
    r = (a - b) & 0xFF
    borrow = a < b
    return r, int(borrow if 'sub-carry' in _broken else not borrow)


LOGIC = {'&': lambda a, b: a & b, '|': lambda a, b: a | b, '^': lambda a, b: a ^ b}


def op8(op, a, b):
    """The result and the carry (None for the logic operators) of a op b."""
    if op == '+':
        return add8(a, b)
    if op == '-':
        return sub8(a, b)
    return LOGIC[op](a, b), None


def op16(op, a, b):
    if op == '+':
        return (a + b) & 0xFFFF
    if op == '-':
        return (a - b) & 0xFFFF
    if op == '^':
        return xor16(a, b)
    return LOGIC[op](a, b)


def result8(dest, op, left, right, flags):
    """x = left op right for an 8-bit destination (a register or W)."""
    def run(s):
        r, c = op8(op, left.get(s), right.get(s))
        if dest is W:
            s.W = r
        else:
            dest.set(s, r)
        s.Z = int(r == 0)
        s.C = c if 'C' in flags else None
    return run


def reads_of(*operands):
    out = set()
    for o in operands:
        if o is W:
            out.add('W')
        elif isinstance(o, Bit):
            out |= o.reads()
    return out


def rotate(value, width, left, c):
    """One rotation through C: the new value and the new C."""
    top = 1 << (width - 1)
    if left:
        return (value << 1 | c) & (2 * top - 1), int(bool(value & top))
    return value >> 1 | (top if c else 0), value & 1


def shift_run(dest, src, width, left, count):
    def run(s):
        v, c = src.get(s), carry_in(s)
        for _ in range(count):
            v, c = rotate(v, width, left, c)
            if 'rotate' in _broken:
                c = 0
        dest.set(s, v)
        s.C = c
    return run


class Gen:
    """Draws statements and conditions for one program."""

    def __init__(self, rng):
        self.rng = rng

    def pick(self, seq):
        return self.rng.choice(seq)

    def regs(self, n, pool=None):
        pool = pool or registers(self.rng)
        chosen, addrs = [], set()
        for r in self.rng.sample(pool, len(pool)):
            if r.addr not in addrs:
                chosen.append(r)
                addrs.add(r.addr)
            if len(chosen) == n:
                break
        return chosen

    def lit8(self, v=None):
        v = self.rng.randrange(256) if v is None else v
        return Lit(spell8(self.rng, v), v)

    def lit16(self):
        v = self.rng.choice([self.rng.randrange(0x10000), self.rng.randrange(0x100), self.rng.randrange(0x100) << 8,
                             0xFFFF, 0x00FF, 0xFF00, 1])
        return Lit(spell16(self.rng, v), v)

    # -- 8-bit statements --

    def plain8(self, d):
        x, y = self.regs(2)
        forms = [
            lambda: Stmt('%s = %s' % (x.src, y.src), lambda s: (x.set(s, y.get(s)), setattr(s, 'Z', int(y.get(s) == 0))),
                         defines='Z'),
            lambda: self._store_lit(x),
            lambda: Stmt('w = %s' % x.src, lambda s: (setattr(s, 'W', x.get(s)), setattr(s, 'Z', int(x.get(s) == 0))),
                         defines='WZ'),
            lambda: (lambda k: Stmt('w = %s' % k.src, lambda s: setattr(s, 'W', k.value), defines='W'))(self.lit8()),
        ]
        if 'W' in d:
            forms.append(lambda: Stmt('%s = w' % x.src, lambda s: x.set(s, s.w()), reads='W', keeps_w=True))
        return self.pick(forms)()

    def _store_lit(self, x, v=-1):
        k = self.lit8(self.pick([0, None, None]) if v == -1 else v)
        if k.value == 0:
            return Stmt('%s = %s' % (x.src, k.src), lambda s: (x.set(s, 0), setattr(s, 'Z', 1)), defines='Z')
        return Stmt('%s = %s' % (x.src, k.src), lambda s: x.set(s, k.value))

    def compound8(self, d):
        op = self.pick('+-&|^')
        x, y = self.regs(2)
        flags = 'ZC' if op in '+-' else 'Z'
        choices = [('reg', y), ('lit', self.lit8())]
        if 'W' in d:
            choices.append(('w', W))
        kind, src = self.pick(choices)
        if self.rng.random() < 0.08:  # the register with itself
            src, kind, flags = x, 'same', 'ZC' if op == '+' else 'Z'
        stmt = Stmt('%s %s= %s' % (x.src, op, src.src), result8(x, op, x, src, flags), reads=reads_of(src),
                    defines=flags, keeps_w=kind == 'w')
        if 'W' in d and op != '-' and self.rng.random() < 0.3:  # W as the destination
            y2 = self.pick([y, self.lit8()])
            f2 = 'ZC' if op == '+' else 'Z'
            stmt = Stmt('w %s= %s' % (op, y2.src), result8(W, op, W, y2, f2), reads='W', defines='W' + f2)
        return stmt

    def three8(self, d):
        op = self.pick('+-&|^')
        x, y, z = self.regs(3)
        k = self.lit8()
        shapes = [(y, z), (y, k), (k, y), (x, y), (y, x), (x, k), (k, x)]
        if 'W' in d:
            shapes += [(W, y), (y, W), (W, k), (k, W), (x, W), (W, x)]
        left, right = self.pick(shapes)
        flags = 'ZC' if op in '+-' else 'Z'
        if left is W and right is x and op == '-':
            flags = 'Z'  # x = w - x: its carry is not defined
        if self.rng.random() < 0.3:  # W as the destination
            wshapes = [(y, z), (y, k), (k, y)]
            if 'W' in d:
                wshapes += [(y, W), (k, W)] + ([(W, y), (W, k)] if op != '-' else [])
            left, right = self.pick(wshapes)
            return Stmt('w = %s %s %s' % (left.src, op, right.src), result8(W, op, left, right, flags),
                        reads=reads_of(left, right), defines='W' + flags)
        keeps = (left is x and right is W) or (left is W and right is x and op != '-')
        return Stmt('%s = %s %s %s' % (x.src, left.src, op, right.src), result8(x, op, left, right, flags),
                    reads=reads_of(left, right), defines=flags, keeps_w=keeps)

    def counted_step(self, x, up):
        """x++ or x-- of a register, or incf/decf with either destination:
        a step that sets Z from its result, ready to be tested for zero."""
        dest_w = False
        if self.rng.random() < 0.6:
            text = self.pick(['%s++', '++%s'] if up else ['%s--', '--%s']) % x.src
        else:
            dest_w = self.rng.random() < 0.3
            dest = self.pick([' w', ',0']) if dest_w else self.pick(['', ',f', ' f', ',1'])
            text = '%s %s%s' % ('incf' if up else 'decf', x.src, dest)

        def run(s):
            r = (x.get(s) + (1 if up else -1)) & 0xFF
            if dest_w:
                s.W = r
            else:
                x.set(s, r)
            s.Z = int(r == 0)
        return Stmt(text, run, defines='ZW' if dest_w else 'Z', keeps_w=not dest_w)

    def incdec8(self, d):
        x = self.regs(1)[0]
        up = self.rng.random() < 0.5
        if 'W' in d and self.rng.random() < 0.25:
            text = self.pick(['w++', '++w'] if up else ['w--', '--w'])
            def run(s):
                r, c = add8(s.w(), 1 if up else 0xFF)
                s.W, s.Z, s.C = r, int(r == 0), c
            return Stmt(text, run, reads='W', defines='WZC')
        text = self.pick(['%s++', '++%s'] if up else ['%s--', '--%s']) % x.src
        def run8(s):
            r = (x.get(s) + (1 if up else -1)) & 0xFF
            x.set(s, r)
            s.Z = int(r == 0)
        return Stmt(text, run8, defines='Z', keeps_w=True)

    def complement8(self, d):
        x, y = self.regs(2)
        forms = [
            lambda: Stmt('~%s' % x.src, lambda s: (x.set(s, ~x.get(s)), setattr(s, 'Z', int(x.get(s) == 0))),
                         defines='Z', keeps_w=True),
            lambda: Stmt('%s = ~%s' % (x.src, y.src), lambda s: x.set(s, ~y.get(s))),
            lambda: Stmt('%s = ~%s' % (x.src, x.src), lambda s: x.set(s, ~x.get(s)), keeps_w=True),
            lambda: Stmt('w = ~%s' % x.src, lambda s: setattr(s, 'W', ~x.get(s) & 0xFF), defines='W'),
        ]
        if 'W' in d:
            forms += [
                lambda: Stmt('%s = ~w' % x.src, lambda s: x.set(s, ~s.w()), reads='W', keeps_w=True),
                lambda: Stmt(self.pick(['w = ~w', '~w']),
                             lambda s: (setattr(s, 'W', ~s.w() & 0xFF), setattr(s, 'Z', int(s.W == 0))),
                             reads='W', defines='WZ'),
            ]
        return self.pick(forms)()

    def shift8(self, d):
        x, y = self.regs(2)
        left = self.rng.random() < 0.5
        count = self.rng.randint(1, 7)
        op = '<<' if left else '>>'
        lit = Lit(self.pick(['#%d' % count, '#.%d' % count, '#0%d' % count]), count)
        form = self.rng.randrange(3)
        if form == 0:
            return Stmt('%s %s= %s' % (x.src, op, lit.src), shift_run(x, x, 8, left, count), reads='C', defines='C',
                        keeps_w=True)
        src = y if form == 1 else x
        return Stmt('%s = %s %s %s' % (x.src, src.src, op, lit.src), shift_run(x, src, 8, left, count), reads='C',
                    defines='C', keeps_w=src is x)

    def swap8(self, d):
        x, y = self.regs(2)
        sw = lambda v: (v << 4 | v >> 4) & 0xFF
        return self.pick([
            lambda: Stmt('swap ( %s )' % x.src, lambda s: x.set(s, sw(x.get(s))), keeps_w=True),
            lambda: Stmt('%s = swap ( %s )' % (x.src, y.src), lambda s: x.set(s, sw(y.get(s)))),
            lambda: Stmt('%s = swap ( %s )' % (x.src, x.src), lambda s: x.set(s, sw(x.get(s))), keeps_w=True),
            lambda: Stmt('w = swap ( %s )' % x.src, lambda s: setattr(s, 'W', sw(x.get(s))), defines='W'),
        ])()

    def alone(self, d):
        x = self.regs(1)[0]
        if 'W' in d and self.rng.random() < 0.4:
            return Stmt('w', lambda s: setattr(s, 'Z', int(s.w() == 0)), reads='W', defines='Z', keeps_w=True)
        return Stmt(x.src, lambda s: setattr(s, 'Z', int(x.get(s) == 0)), defines='Z', keeps_w=True)

    # -- 16-bit statements --

    def ints(self, n):
        return [Int(name) for name in self.rng.sample(INTS, n)]

    def int16(self, d):
        a, b, c = self.ints(3)
        k = self.lit16()
        op = self.pick('+-&|^')
        form = self.rng.randrange(10)
        if form == 0:
            src = self.pick([b, k])
            return Stmt('%s = %s' % (a.src, src.src), lambda s: a.set(s, src.get(s)))
        if form == 1 and 'W' in d:
            return Stmt('%s = w' % a.src, lambda s: a.set(s, s.w()), reads='W', keeps_w=True)
        if form == 2:
            src = self.pick([b, k])
            return Stmt('%s %s= %s' % (a.src, op, src.src), lambda s: a.set(s, op16(op, a.get(s), src.get(s))))
        if form == 3:
            pm = self.pick('+-')
            if 'W' in d and self.rng.random() < 0.5:
                return Stmt('%s %s= w' % (a.src, pm), lambda s: a.set(s, op16(pm, a.get(s), s.w())), reads='W',
                            keeps_w=True)
            x = self.regs(1, registers(self.rng, False))[0]
            return Stmt('%s %s= %s' % (a.src, pm, x.src), lambda s: a.set(s, op16(pm, a.get(s), x.get(s))))
        if form == 4:
            left, right = self.pick([(b, c), (b, k), (k, b), (a, b), (b, a), (a, k), (k, a)])
            return Stmt('%s = %s %s %s' % (a.src, left.src, op, right.src),
                        lambda s: a.set(s, op16(op, left.get(s), right.get(s))))
        if form == 5 and 'W' in d:
            pm = self.pick('+-')
            other = self.pick([a, b])
            left, right = self.pick([(W, other), (other, W)])
            keeps = other is a and not (left is W and pm == '-')
            return Stmt('%s = %s %s %s' % (a.src, left.src, pm, right.src),
                        lambda s: a.set(s, op16(pm, left.get(s), right.get(s))), reads='W', keeps_w=keeps)
        if form == 6:
            text, delta = self.pick([('%s++', 1), ('++%s', 1), ('%s--', -1), ('--%s', -1)])
            return Stmt(text % a.src, lambda s: a.set(s, (a.get(s) + delta) & 0xFFFF), keeps_w=delta == 1)
        if form == 7:
            if self.rng.random() < 0.5:
                return Stmt('~%s' % a.src, lambda s: a.set(s, ~a.get(s) & 0xFFFF), keeps_w=True)
            return Stmt('%s = ~%s' % (a.src, b.src), lambda s: a.set(s, ~b.get(s) & 0xFFFF))
        if form == 8 and 'C' in d:
            left = self.rng.random() < 0.5
            count = self.rng.randint(1, 15)
            lit = Lit(self.pick(['#%X' % count, '#.%d' % count]), count)
            opx = '<<' if left else '>>'
            shape = self.rng.randrange(3)
            if shape == 0:
                return Stmt('%s %s= %s' % (a.src, opx, lit.src), shift_run(a, a, 16, left, count), reads='C',
                            defines='C', keeps_w=True)
            src = b if shape == 1 else a
            return Stmt('%s = %s %s %s' % (a.src, src.src, opx, lit.src), shift_run(a, src, 16, left, count),
                        reads='C', defines='C', keeps_w=src is a)
        return Stmt('%s = %s' % (a.src, k.src), lambda s: a.set(s, k.value))

    # -- bit statements --

    def bits(self, n):
        return self.rng.sample(data_bits(), n)

    def source_bit(self, d, avoid):
        """A bit to read: a data bit, or the Z or C flag where it is defined."""
        options = [b for b in data_bits() if b.src not in avoid]
        if 'Z' in d:
            options += [ZERO_BIT, ZERO_BIT, INDF_ZERO_BIT]
        if 'C' in d:
            options += [CARRY_BIT] * 2
        return self.pick(options)

    def bit_stmt(self, d):
        b = self.bits(1)[0]
        c = self.source_bit(d, {b.src})
        e = self.source_bit(d, {b.src, c.src})
        k = self.rng.randrange(2)
        kl = Lit(self.pick(['#%d' % k, '#0%d' % k, '#.%d' % k]), k)
        op = self.pick('&|^')
        f = LOGIC[op]
        forms = [
            lambda: Stmt('%s = %s' % (b.src, c.src), lambda s: b.set(s, c.get(s) ^ ('bit-copy' in _broken))),
            lambda: Stmt('%s -> %s' % (c.src, b.src), lambda s: b.set(s, c.get(s))),
            lambda: Stmt('%s = %s' % (b.src, kl.src), lambda s: b.set(s, k)),
            lambda: Stmt('%s -> %s' % (kl.src, b.src), lambda s: b.set(s, k)),
            lambda: Stmt('%s %s= %s' % (b.src, op, c.src), lambda s: b.set(s, f(b.get(s), c.get(s)))),
            lambda: Stmt('%s %s= %s' % (b.src, op, kl.src), lambda s: b.set(s, f(b.get(s), k))),
            lambda: Stmt('%s = %s %s %s' % (b.src, c.src, op, e.src), lambda s: b.set(s, f(c.get(s), e.get(s)))),
            lambda: (lambda l, r: Stmt('%s = %s %s %s' % (b.src, l.src, op, r.src),
                                       lambda s: b.set(s, f(l.get(s), r.get(s)))))(
                                           *self.pick([(c, kl), (kl, c)])),
            lambda: Stmt('~%s' % b.src, lambda s: b.set(s, 1 - b.get(s))),
            # the destination bit among the operands
            lambda: Stmt('%s = %s %s %s' % (b.src, b.src, op, c.src), lambda s: b.set(s, f(b.get(s), c.get(s)))),
            lambda: Stmt('%s = %s %s %s' % (b.src, c.src, op, b.src), lambda s: b.set(s, f(c.get(s), b.get(s)))),
        ]
        stmt = self.pick(forms)()
        stmt.reads = frozenset(reads_of(*[o for o in (c, e) if o.src in ' '.join(stmt.lines).split()]))
        stmt.keeps_w = True
        return stmt

    def set_carry(self, d):
        v = self.rng.randrange(2)
        text = self.pick(['%s STATUS.CARY' % ('bsf' if v else 'bcf'), 'STATUS.CARY = #%d' % v,
                          '#%d -> STATUS.CARY' % v])
        return Stmt(text, lambda s: setattr(s, 'C', v), defines='C', keeps_w=True)

    # -- plain PIC instructions --

    def instruction(self, d):
        x = self.regs(1)[0]
        dest_w = self.rng.random() < 0.4
        dspell = self.pick([' w', ',w', ' W', ',0', ' #0']) if dest_w else self.pick(['', ' f', ',f', ' F', ',1', ' #1'])
        forms = ['movlw', 'movf', 'incf', 'decf', 'comf', 'swapf', 'clrf', 'bcf', 'bsf', 'nop', 'skip', 'clrw']
        if 'W' in d:
            forms += ['movwf', 'addwf', 'subwf', 'andwf', 'iorwf', 'xorwf', 'addlw', 'sublw', 'andlw', 'iorlw',
                      'xorlw']
        if 'C' in d:
            forms += ['rlf', 'rrf']
        m = self.pick(forms)
        k = self.lit8()
        if m == 'movlw':
            return Stmt('movlw %s' % k.src, lambda s: setattr(s, 'W', k.value), defines='W')
        if m == 'movwf':
            return Stmt('movwf %s' % x.src, lambda s: x.set(s, s.w()), reads='W', keeps_w=True)
        if m == 'clrw':
            return Stmt('clrw', lambda s: (setattr(s, 'W', 0), setattr(s, 'Z', 1)), defines='WZ')
        if m == 'clrf':
            return Stmt('clrf %s' % x.src, lambda s: (x.set(s, 0), setattr(s, 'Z', 1)), defines='Z', keeps_w=True)
        if m in ('bcf', 'bsf'):
            b = self.bits(1)[0]
            spelled = b.src if '(' in b.src or b.src.startswith('bt') else self.pick(
                [b.src, '%s %d' % (b.src.split('.')[0], b.bit), '%s,%d' % (b.src.split('.')[0], b.bit)])
            v = int(m == 'bsf')
            return Stmt('%s %s' % (m, spelled), lambda s: b.set(s, v), keeps_w=True)
        if m == 'nop':
            return Stmt('nop', lambda s: None, keeps_w=True)
        if m == 'skip':
            return self.skip_pair(d)
        if m.endswith('lw'):
            op = {'addlw': '+', 'sublw': '-', 'andlw': '&', 'iorlw': '|', 'xorlw': '^'}[m]
            def runlw(s):
                if op == '-':
                    r, c = sub8(k.value, s.w())
                else:
                    r, c = op8(op, s.w(), k.value)
                s.W, s.Z, s.C = r, int(r == 0), c
            return Stmt('%s %s' % (m, k.src), runlw, reads='W', defines='WZ' + ('C' if op in '+-' else ''))
        # file instructions with a destination
        def store(s, r):
            if dest_w:
                s.W = r & 0xFF
            else:
                x.set(s, r)
        flags, reads = '', set()
        if m == 'movf':
            run, flags = (lambda s: (store(s, x.get(s)), setattr(s, 'Z', int(x.get(s) == 0)))), 'Z'
        elif m in ('incf', 'decf', 'comf'):
            fn = {'incf': lambda v: (v + 1) & 0xFF, 'decf': lambda v: (v - 1) & 0xFF, 'comf': lambda v: ~v & 0xFF}[m]
            def run(s, fn=fn):
                r = fn(x.get(s))
                store(s, r)
                s.Z = int(r == 0)
            flags = 'Z'
        elif m == 'swapf':
            run = lambda s: store(s, (x.get(s) << 4 | x.get(s) >> 4) & 0xFF)
        elif m in ('rlf', 'rrf'):
            def run(s, left=m == 'rlf'):
                r, c = rotate(x.get(s), 8, left, carry_in(s))
                store(s, r)
                s.C = 0 if 'rotate' in _broken else c
            flags, reads = 'C', {'C'}
        else:
            op = {'addwf': '+', 'subwf': '-', 'andwf': '&', 'iorwf': '|', 'xorwf': '^'}[m]
            def run(s, op=op):
                r, c = op8(op, x.get(s), s.w())
                store(s, r)
                s.Z, s.C = int(r == 0), c
            flags, reads = ('ZC' if op in '+-' else 'Z'), {'W'}
        return Stmt('%s %s%s' % (m, x.src, dspell), run, reads=reads, defines=flags + ('W' if dest_w else ''),
                    keeps_w=not dest_w)

    def skip_pair(self, d, kinds=('decfsz', 'incfsz', 'btfsc', 'btfss'), bit=None, next_writes_z=False):
        """A skip instruction and the one instruction it may skip. Neither
        touches C; Z stays defined (the skipped word leaves it or sets it).
        bit: the bit a btfsc/btfss tests (else a random one); next_writes_z:
        the word it may skip sets Z."""
        x, y = self.regs(2)
        kind = self.pick(list(kinds))
        if kind in ('decfsz', 'incfsz'):
            delta = 1 if kind == 'incfsz' else -1
            first = '%s %s%s' % (kind, x.src, self.pick(['', ',f', ' f', ' #1']))
            def test(s):
                r = (x.get(s) + delta) & 0xFF
                x.set(s, r)
                return r == 0
        else:
            b = bit or self.source_bit(d, set())
            first = '%s %s' % (kind, b.src)
            want = int(kind == 'btfsc')  # btfsc skips on a clear bit
            test = lambda s: b.get(s) != want
            reads = b.reads()

        def setz(s, v):  # stores v in y and sets Z from it
            y.set(s, v)
            s.Z = int(y.get(s) == 0)
        nexts = [('incf %s,f' % y.src, lambda s: setz(s, y.get(s) + 1)),
                 ('clrf %s' % y.src, lambda s: setz(s, 0)),
                 ('comf %s,f' % y.src, lambda s: setz(s, ~y.get(s)))]
        if not next_writes_z:
            nexts += [('bsf %s.2' % y.src, lambda s: y.set(s, y.get(s) | 4)), ('nop', lambda s: None)]
            if 'W' in d:
                nexts.append(('movwf %s' % y.src, lambda s: y.set(s, s.w())))
        text, then = self.pick(nexts)

        def run(s):
            if not test(s):
                then(s)
        r = set(reads) if kind.startswith('btf') else set()
        if text.startswith('movwf'):
            r.add('W')
        return Stmt([first, text], run, reads=r, keeps_w=True, keeps_flags='ZC')

    # -- Z read or written right behind a test of Z --

    def z_read(self, d):
        """A statement that reads Z (d holds Z): a skip on it, a copy of it, a
        move of INDF (STATUS) masked to Z, the bit test of an if."""
        z = self.pick([ZERO_BIT, INDF_ZERO_BIT])
        form = self.rng.randrange(4)
        if form == 0:
            return self.skip_pair(d, ('btfsc', 'btfss'), z)
        if form == 1:
            b = self.bits(1)[0]
            if self.rng.random() < 0.5:
                return Stmt('%s -> %s' % (z.src, b.src), lambda s: b.set(s, z.get(s)), reads='Z', keeps_w=True)
            return Stmt('%s = %s' % (b.src, z.src), lambda s: b.set(s, z.get(s) ^ ('bit-copy' in _broken)),
                        reads='Z', keeps_w=True)
        if form == 2:
            def run(s):
                s.W = s.z() << 2
                s.Z = int(s.W == 0)
            return Stmt(['w = INDF', 'w &= %s' % self.pick(['#04', '#0x4', '#00000100b'])], run, reads='Z',
                        defines='WZ')
        k = self.rng.randrange(2)
        eq = self.rng.random() < 0.5
        then = self.simple(d)
        cond = Cond('( %s %s #%d )' % (z.src, '==' if eq else '!=', k), lambda s: (z.get(s) == k) == eq, {'Z'}, 'bit')
        return If(cond, [then], one_line=len(then.lines) == 1 and self.rng.random() < 0.5)

    def z_write(self, d):
        """A statement that sets Z without reading it."""
        x, y = self.regs(2)
        return self.pick([
            lambda: Stmt(x.src, lambda s: setattr(s, 'Z', int(x.get(s) == 0)), defines='Z', keeps_w=True),
            lambda: Stmt('%s = %s' % (x.src, y.src),
                         lambda s: (x.set(s, y.get(s)), setattr(s, 'Z', int(y.get(s) == 0))), defines='Z'),
            lambda: self.incdec8(set()),
        ])()

    # -- one simple statement --

    def simple(self, d):
        table = [(self.plain8, 3), (self.compound8, 5), (self.three8, 5), (self.incdec8, 3),
                 (self.complement8, 2), (self.swap8, 1), (self.alone, 1), (self.int16, 6), (self.bit_stmt, 4),
                 (self.instruction, 5)]
        if 'C' in d:
            table += [(self.shift8, 3)]
        else:
            table += [(self.set_carry, 2)]
        fns, weights = zip(*table)
        return self.rng.choices(fns, weights)[0](d)

    # -- conditions --

    def condition(self, d, ctx):
        """A condition for an if (ctx 'if'), a while head or a do-loop end."""
        r = self.rng.random()
        if ctx == 'if' and 'Z' in d and r < 0.35:
            return self.flag_test('Z')
        if ctx == 'if' and 'C' in d and r < 0.5:
            return self.flag_test('C')
        if ctx == 'if' and r < 0.58:
            return self.step_test()
        if ctx == 'if' and r < 0.66:
            return self.paren_test()
        if r < 0.78:
            return self.compound(d)
        return self.simple_cond(d, allow_w=True)

    def simple_cond(self, d, allow_w):
        r = self.rng.random()
        if r < 0.5:
            return self.compare8(d, allow_w)
        if r < 0.75:
            return self.compare16()
        return self.bit_test(d)

    def relation(self):
        op = self.pick(['==', '!=', '<', '>', '<=', '>=', '=<', '=>'])
        fn = {'==': lambda a, b: a == b, '!=': lambda a, b: a != b, '<': lambda a, b: a < b,
              '>': lambda a, b: a > b, '<=': lambda a, b: a <= b, '>=': lambda a, b: a >= b,
              '=<': lambda a, b: a <= b, '=>': lambda a, b: a >= b}[op]
        return op, fn

    def compare8(self, d, allow_w):
        x, y = self.regs(2)
        k = self.lit8()
        shapes = [(x, y), (x, k), (k, x)]
        if allow_w and 'W' in d:
            shapes += [(x, W), (W, x), (W, k), (k, W)]
        a, b = self.pick(shapes)
        op, fn = self.relation()
        return Cond('( %s %s %s )' % (a.src, op, b.src), lambda s: fn(a.get(s), b.get(s)), reads_of(a, b),
                    'compare')

    def compare16(self):
        a, b = self.ints(2)
        k = self.lit16()
        x, y = self.pick([(a, b), (a, k), (k, a)])
        op, fn = self.relation()
        return Cond('( %s %s %s )' % (x.src, op, y.src), lambda s: fn(x.get(s), y.get(s)), set(), 'compare')

    def bit_test(self, d):
        b = self.source_bit(d, set())
        r = self.rng.random()
        if r < 0.3:
            c = self.source_bit(d, {b.src})
            eq = self.rng.random() < 0.5
            return Cond('( %s %s %s )' % (b.src, '==' if eq else '!=', c.src),
                        lambda s: (b.get(s) == c.get(s)) == eq, reads_of(b, c), 'bit')
        k = self.rng.randrange(2)
        eq = self.rng.random() < 0.5
        kl = self.pick(['#%d' % k, '#0%d' % k])
        text = '( %s %s %s )' % ((b.src, '==' if eq else '!=', kl) if self.rng.random() < 0.7
                                   else (kl, '==' if eq else '!=', b.src))
        return Cond(text, lambda s: (b.get(s) == k) == eq, reads_of(b), 'bit')

    def flag_test(self, flag, p_eq=0.5):
        if flag == 'Z':
            eq = self.rng.random() < p_eq
            zero = self.pick(['#0', '#00', '#.0', '#0000'])
            return Cond('( %s %s )' % ('==' if eq else '!=', zero), lambda s: (s.z() == 1) == eq, {'Z'}, 'flag')
        form = self.pick([('>=', '#0', 1), ('<', '#0', 0), ('>', '#FF', 1), ('<=', '#FF', 0), ('>', '#0xFF', 1),
                          ('=<', '#.255', 0), ('=>', '#00', 1)])
        return Cond('( %s %s )' % form[:2], lambda s: s.c() == form[2], {'C'}, 'flag')

    def step_test(self):
        x = self.regs(1, registers(self.rng, False))[0]
        up = self.rng.random() < 0.5

        def ev(s):
            r = (x.get(s) + (1 if up else -1)) & 0xFF
            x.set(s, r)
            return r == 0
        return Cond('( %s %s == #0 )' % ('++' if up else '--', x.src), ev, set(), 'step')

    def paren_test(self):
        x, y = self.regs(2)
        op = self.pick('+-&|^')
        right = self.pick([y, self.lit8()])
        eq = self.rng.random() < 0.5
        flags = 'ZC' if op in '+-' else 'Z'
        run = result8(W, op, x, right, flags)

        def ev(s):
            run(s)
            return (s.W == 0) == eq
        return Cond('( ( %s %s %s ) %s #0 )' % (x.src, op, right.src, '==' if eq else '!='), ev, set(), 'paren',
                    defines='W' + flags)

    def compound(self, d):
        left = self.simple_cond(d, allow_w=True)
        # The left side may have used W and the flags: the right side reads none.
        after = d if left.kind == 'bit' else set()
        right = self.simple_cond(after, allow_w=True)
        both = self.rng.random() < 0.5
        if both:
            ev = lambda s: left.eval(s) and right.eval(s)
        else:
            ev = lambda s: left.eval(s) or right.eval(s)
        kind = 'bit' if left.kind == right.kind == 'bit' else 'compare'
        return Cond('( %s %s %s )' % (left.src, '&&' if both else '||', right.src), ev,
                    left.reads | right.reads, kind, parts=(left, right))


class Cond:
    """A condition: its text (with its parentheses), its meaning, what it reads,
    and its kind, which says what it leaves of W and the flags:
    'compare' computes (W, Z and C undefined after it), 'bit' and 'flag' only
    test and 'step' counts with a skip (all kept), 'paren' leaves its result
    in W and its flags."""

    def __init__(self, src, ev, reads, kind, defines='', parts=None):
        self.src, self.ev, self.reads, self.kind = src, ev, frozenset(reads), kind
        self.defines = frozenset(defines)
        self.parts = parts

    def eval(self, s):
        s.step()
        result = self.ev(s)
        if self.kind == 'compare':
            s.W = s.Z = s.C = None
        elif self.kind == 'paren':
            if 'C' not in self.defines:
                s.C = None
        return result

    def after(self, d):
        """W and the flags defined after the test, from those defined before."""
        if self.kind == 'compare':
            return set()
        if self.kind == 'paren':
            return set(self.defines)
        return set(d)


# ---- Blocks ----

class If:
    def __init__(self, cond, then, els=None, one_line=False):
        self.cond, self.then, self.els, self.one_line = cond, then, els, one_line


class While:
    def __init__(self, cond, body, level):
        self.cond, self.body, self.level = cond, body, level


class Do:
    def __init__(self, body, cond, level):
        self.body, self.cond, self.level = body, cond, level


class Skip:
    """A skip instruction over a goto to a label of the program, then a body
    that runs only when the skip is taken: the if of assembly programmers.

        btfss bit / btfsc bit / decfsz x,f / incfsz x,f
        goto label
        body
    label:
    """

    def __init__(self, kind, operand, body, label):
        self.kind, self.operand, self.body, self.label = kind, operand, body, label

    def taken(self, s):
        """Runs the skip instruction; True when it skips the goto."""
        if self.kind in ('btfss', 'btfsc'):
            return self.operand.get(s) == (1 if self.kind == 'btfss' else 0)
        r = (self.operand.get(s) + (1 if self.kind == 'incfsz' else -1)) & 0xFF
        self.operand.set(s, r)
        return r == 0

    def reads(self):
        return self.operand.reads() if isinstance(self.operand, Bit) else set()


class Break:
    pass


class Continue:
    pass


class Program:
    def __init__(self, body, memory, seed, index):
        self.body, self.memory, self.seed, self.index = body, memory, seed, index


# ---- The generator ----

def counter_init(level, n, rng):
    k = COUNTERS[level]
    lit = spell8(rng, n)
    return Stmt('%s = %s' % (k, lit), lambda s: s.mem.__setitem__(ADDRESS[k], n), defines='' if n else 'Z',
                pinned=True)


def counter_step(level, rng):
    k = COUNTERS[level]
    text = rng.choice(['%s--', '--%s', 'decf %s,f', 'decf %s f', 'decf %s']) % k

    def run(s):
        r = (s.mem[ADDRESS[k]] - 1) & 0xFF
        s.mem[ADDRESS[k]] = r
        s.Z = int(r == 0)
    return Stmt(text, run, defines='Z', keeps_w=True, pinned=True)


def counter_cond(level, rng):
    k = COUNTERS[level]
    text = rng.choice(['( %s != #0 )', '( %s > #0 )', '( #0 < %s )', '( #0 != %s )', '( %s >= #1 )']) % k
    return Cond(text, lambda s: s.mem[ADDRESS[k]] != 0, set(), 'compare')


class Builder:
    def __init__(self, rng):
        self.rng = rng
        self.gen = Gen(rng)
        self.budget = rng.randint(8, 40)
        self.labels = 0

    def block(self, d, depth, loop, level):
        """A list of statements; d: W and flags defined at its start; loop:
        None, 'while' or 'do' for the innermost loop around it."""
        out = []
        n = self.rng.randint(1, 6)
        for _ in range(n):
            if self.budget <= 0:
                break
            self.budget -= 1
            r = self.rng.random()
            if depth < 3 and r < 0.12:
                stmt = self.if_block(d, depth, loop, level)
            elif depth < 3 and level < len(COUNTERS) and r < 0.2:
                out.append(counter_init(level, self.rng.randint(0, 3), self.rng))
                stmt = self.while_block(depth, level)
            elif depth < 3 and level < len(COUNTERS) and r < 0.27:
                out.append(counter_init(level, self.rng.randint(1, 3), self.rng))
                stmt = self.do_block(depth, level)
            elif loop and r < 0.31:
                stmt = self.exit_if(d, loop)
            elif depth < 3 and r < 0.37:
                stmt = self.skip_block(d, depth, loop, level)
            elif depth < 3 and r < 0.45:
                for stmt in self.counted_test(d, depth, loop, level):
                    out.append(stmt)
                    d = flow(stmt, d)
                if d is None:
                    break
                continue
            else:
                stmt = self.gen.simple(d)
            out.append(stmt)
            d = flow(stmt, d)
            if d is None:  # after a break or continue nothing more runs
                break
        return out

    def counted_test(self, d, depth, loop, level):
        """A counted step tested for zero by its Z flag, `if ( == #0 )`, with
        Z read or written again right behind the test: through a skip, a bit
        test, or STATUS through INDF. Where no path reads Z after it, the
        compiler may make the step and its test one incfsz/decfsz, which
        leaves Z as it was."""
        g = self.gen
        x = g.regs(1)[0]
        up = self.rng.random() < 0.5
        out = []
        if self.rng.random() < 0.6:
            # a value that the step takes to zero, or 0 (a store that sets Z),
            # so that the Z of the step differs from the one before it
            load = g._store_lit(x, g.pick([0xFF if up else 0x01, 0, None]))
            out.append(load)
            d = flow(load, d)
        step = g.counted_step(x, up)
        inner = flow(step, d)
        cond = g.flag_test('Z', 0.8)  # `( == #0 )` is the one that makes the pair
        then = self.z_shape(inner, depth + 1, loop, level)
        end = block_flow(then, inner)
        if end is not None and self.rng.random() < 0.4:
            then += self.block(end, depth + 1, loop, level)
        els = self.z_shape(inner, depth + 1, loop, level) if self.rng.random() < 0.3 else None
        test = If(cond, then, els)
        out += [step, test]
        after = flow(test, inner)
        if after is not None and 'Z' in after and self.rng.random() < 0.5:
            out += self.z_shape(after, depth, loop, level)
        return out

    def z_shape(self, d, depth, loop, level):
        """Statements right behind a test of Z (d holds Z) that read Z or
        write it, on one path of a skip or both: a read or a write alone, a
        skip and then a read or a write, a skip over a jump past a body that
        writes Z, and skips nested."""
        g = self.gen

        def read_or_write(d, p_read):  # a read where Z is still defined
            return g.z_read(d) if 'Z' in d and self.rng.random() < p_read else g.z_write(d)
        form = self.rng.randrange(5)
        if form == 0:
            return [g.z_read(d)]
        if form == 1:
            return [g.z_write(d)]
        if form == 2:
            first = g.skip_pair(d, next_writes_z=self.rng.random() < 0.5)
            return [first, read_or_write(flow(first, d), 0.5)]
        # a skip over the jump past its body
        kind = self.rng.choice(['btfss', 'btfsc', 'decfsz', 'incfsz'])
        if kind.startswith('btf'):
            operand = g.source_bit(d, set())
        else:
            operand = g.regs(1, registers(self.rng, False))[0]
        if form == 3:
            body = [g.z_write(d)]
        else:  # a skip and what it may skip inside the body
            inner = g.skip_pair(d, next_writes_z=self.rng.random() < 0.5)
            body = [inner, read_or_write(flow(inner, d), 0.5)]
        self.labels += 1
        skip = Skip(kind, operand, body, 'l%d' % self.labels)
        return [skip, read_or_write(flow(skip, d), 0.6)]

    def if_block(self, d, depth, loop, level):
        cond = self.gen.condition(d, 'if')
        inner = cond.after(d)
        if self.rng.random() < 0.15:  # one statement on the line of the if
            stmt = self.gen.simple(inner)
            if len(stmt.lines) == 1:
                return If(cond, [stmt], one_line=True)
        then = self.block(inner, depth + 1, loop, level)
        els = None
        if self.rng.random() < 0.35:
            els = self.block(inner, depth + 1, loop, level)
        return If(cond, then, els)

    def skip_block(self, d, depth, loop, level):
        kind = self.rng.choice(['btfss', 'btfsc', 'btfss', 'decfsz', 'incfsz'])
        if kind.startswith('btf'):
            operand = ZERO_BIT if 'Z' in d and self.rng.random() < 0.6 else self.gen.source_bit(d, set())
        else:
            operand = self.gen.regs(1, registers(self.rng, False))[0]
        self.labels += 1
        label = 'l%d' % self.labels
        return Skip(kind, operand, self.block(set(d), depth + 1, loop, level), label)

    def exit_if(self, d, loop):
        """if ( c ) break, or continue in a while loop, or a braced body ending in one."""
        cond = self.gen.condition(d, 'if')
        jump = Continue() if loop == 'while' and self.rng.random() < 0.4 else Break()
        if self.rng.random() < 0.5:
            return If(cond, [jump], one_line=True)
        body = [self.gen.simple(cond.after(d))] if self.rng.random() < 0.6 else []
        return If(cond, body + [jump])

    def loop_cond(self, level):
        """The counter test, sometimes joined by && with another test: the
        loop still ends when the counter does."""
        cond = counter_cond(level, self.rng)
        if self.rng.random() < 0.25:
            other = self.gen.simple_cond(set(), allow_w=False)
            both = lambda s: cond.eval(s) and other.eval(s)
            return Cond('( %s && %s )' % (cond.src, other.src), both, other.reads, 'compare', parts=(cond, other))
        return cond

    def while_block(self, depth, level):
        body = [counter_step(level, self.rng)]
        body += self.block({'Z'}, depth + 1, 'while', level + 1)
        return While(self.loop_cond(level), body, level)

    def do_block(self, depth, level):
        k = COUNTERS[level]
        if self.rng.random() < 0.5:
            body = self.block(set(), depth + 1, 'do', level + 1)
            cond = Cond('( -- %s != #0 )' % k, _count_down(k), set(), 'step')
        else:
            body = [counter_step(level, self.rng)] + self.block({'Z'}, depth + 1, 'do', level + 1)
            cond = self.loop_cond(level)
        return Do(body, cond, level)


def _count_down(k):
    def ev(s):
        r = (s.mem[ADDRESS[k]] - 1) & 0xFF
        s.mem[ADDRESS[k]] = r
        return r != 0
    return ev


def generate(seed, index):
    rng = random.Random('%d:%d' % (seed, index))
    memory = {a: rng.randrange(256) for a in DATA_ADDRESSES}
    builder = Builder(rng)
    body = []
    while builder.budget > 0:
        body += builder.block(set(), 0, None, 0)
    return Program(body, memory, seed, index)


# ---- What is defined where ----

def flow(stmt, d):
    """W and the flags defined after stmt, given those defined before it;
    None after a break or continue (the code after it is not reached)."""
    if isinstance(stmt, Stmt):
        return set(stmt.defines) | ({'W'} & d if stmt.keeps_w else set()) | (d & stmt.keeps_flags)
    if isinstance(stmt, (Break, Continue)):
        return None
    if isinstance(stmt, Skip):
        end = block_flow(stmt.body, d)
        return set(d) if end is None else set(d) & end
    if isinstance(stmt, If):
        inner = stmt.cond.after(d)
        ends = [block_flow(stmt.then, inner)]
        ends.append(block_flow(stmt.els, inner) if stmt.els is not None else inner)
        ends = [e for e in ends if e is not None]
        return set.intersection(*ends) if ends else None
    return set()  # after a loop


def block_flow(block, d):
    for stmt in block:
        d = flow(stmt, d)
        if d is None:
            return None
    return d


def valid(prog):
    """Whether the program reads W or a flag only where it is defined, and
    uses break and continue only where they belong."""
    return _valid_block(prog.body, set(), None) is not False


def _valid_cond(cond, d):
    if cond.parts:
        left, right = cond.parts
        return _valid_cond(left, d) and _valid_cond(right, left.after(d))
    return cond.reads <= d


def _valid_block(block, d, loop):
    for stmt in block:
        if isinstance(stmt, Stmt):
            if not stmt.reads <= d:
                return False
        elif isinstance(stmt, Break):
            if loop is None:
                return False
        elif isinstance(stmt, Continue):
            if loop != 'while':
                return False
        elif isinstance(stmt, If):
            if not _valid_cond(stmt.cond, d):
                return False
            inner = stmt.cond.after(d)
            for part in (stmt.then, stmt.els or []):
                if _valid_block(part, inner, loop) is False:
                    return False
        elif isinstance(stmt, Skip):
            if not stmt.reads() <= d or _valid_block(stmt.body, d, loop) is False:
                return False
        elif isinstance(stmt, While):
            if _valid_block(stmt.body, stmt.cond.after(set()), 'while') is False:
                return False
        elif isinstance(stmt, Do):
            if _valid_block(stmt.body, set(), 'do') is False:
                return False
        d = flow(stmt, d)
        if d is None:
            return True
    return True


# ---- The reference interpreter ----

class _Break(Exception):
    pass


class _Continue(Exception):
    pass


def run_block(block, s):
    for stmt in block:
        if isinstance(stmt, Stmt):
            execute(stmt, s)
        elif isinstance(stmt, Break):
            raise _Break()
        elif isinstance(stmt, Continue):
            raise _Continue()
        elif isinstance(stmt, Skip):
            s.step()
            if stmt.taken(s):
                run_block(stmt.body, s)
        elif isinstance(stmt, If):
            if stmt.cond.eval(s):
                run_block(stmt.then, s)
            elif stmt.els is not None:
                run_block(stmt.els, s)
        elif isinstance(stmt, While):
            try:
                while stmt.cond.eval(s):
                    try:
                        run_block(stmt.body, s)
                    except _Continue:
                        pass
            except _Break:
                pass
            s.W = s.Z = s.C = None
        elif isinstance(stmt, Do):
            try:
                while True:
                    run_block(stmt.body, s)
                    if not stmt.cond.eval(s):
                        break
            except _Break:
                pass
            s.W = s.Z = s.C = None


def observations(prog):
    """Statements that store W, C and Z at the end of the program, where its
    text defines them, into ow and ob: a value the program leaves in W or a
    flag counts only where a statement reads it (the compiler may drop a
    flag that nothing reads). Each of them leaves W and the flags as they are."""
    at_end = block_flow(prog.body, set()) or set()
    out = []
    if 'W' in at_end:
        out.append(Stmt('ow = w', lambda s: s.mem.__setitem__(ADDRESS['ow'], s.w()), reads='W', keeps_w=True,
                        defines=at_end - {'W'}))
    for flag, bit in (('C', 1), ('Z', 0)):
        if flag in at_end:
            src = CARRY_BIT if flag == 'C' else ZERO_BIT
            dst = Bit('ob.%d' % bit, ADDRESS['ob'], bit)
            out.append(Stmt('%s -> %s' % (src.src, dst.src), lambda s, src=src, dst=dst: dst.set(s, src.get(s)),
                            reads=flag, keeps_w=True, defines=at_end - {'W'}))
    return out


def expected(prog):
    """The memory and W, Z, C at the end (W, Z, C None where the text does
    not define them); raises Undefined or TooLong for a program that is not
    valid."""
    s = State(prog.memory)
    run_block(prog.body + observations(prog), s)
    return {'mem': s.mem, 'W': s.W, 'Z': s.Z, 'C': s.C}


def describe(result):
    names = {}
    for n in CHARS + COUNTERS + OBSERVED:
        names[ADDRESS[n]] = n
    for n in INTS:
        names[ADDRESS[n]], names[ADDRESS[n] + 1] = n + '.lo', n + '.hi'
    lines = ['%-6s (%02X) = %02X' % (names[a], a, result['mem'][a]) for a in DATA_ADDRESSES]
    for f in 'WZC':
        lines.append('%-11s = %s' % (f, 'undefined' if result[f] is None else '%02X' % result[f]))
    return '\n'.join(lines)


# ---- The source text ----

def render(prog):
    out = ['; difftest seed %d program %d' % (prog.seed, prog.index),
           '#INCLUDE devices/p16f84a.src', '#cnf _CONFIG 3FFB']
    out += ['#CHAR %s' % n for n in CHARS]
    out += ['#INT %s' % n for n in INTS]
    out += ['#CHAR %s' % n for n in COUNTERS + OBSERVED]
    out += ['#BITDEF %s %s %d' % b for b in BIT_DEFS]
    out.append('        FSR = #03')  # INDF is STATUS
    _render_block(prog.body + observations(prog), 1, out)
    out += ['fin:', '        goto fin', '#print fin']
    return '\n'.join(out) + '\n'


def _render_block(block, depth, out):
    pad = '        ' + '    ' * (depth - 1)
    for stmt in block:
        if isinstance(stmt, Stmt):
            out += [pad + line for line in stmt.lines]
        elif isinstance(stmt, Break):
            out.append(pad + 'break')
        elif isinstance(stmt, Continue):
            out.append(pad + 'continue')
        elif isinstance(stmt, If):
            if stmt.one_line and len(stmt.then) == 1 and stmt.els is None:
                only = stmt.then[0]
                text = ('break' if isinstance(only, Break) else 'continue' if isinstance(only, Continue)
                        else only.lines[0] if isinstance(only, Stmt) and len(only.lines) == 1 else None)
                if text:
                    out.append(pad + 'if %s %s' % (stmt.cond.src, text))
                    continue
            out.append(pad + 'if %s {' % stmt.cond.src)
            _render_block(stmt.then, depth + 1, out)
            if stmt.els is not None:
                out.append(pad + '} else {')
                _render_block(stmt.els, depth + 1, out)
            out.append(pad + '}')
        elif isinstance(stmt, Skip):
            operand = stmt.operand.src + (',f' if stmt.kind.endswith('sz') else '')
            out.append(pad + '%s %s' % (stmt.kind, operand))
            out.append(pad + 'goto %s' % stmt.label)
            _render_block(stmt.body, depth + 1, out)
            out.append('%s:' % stmt.label)
        elif isinstance(stmt, While):
            out.append(pad + 'while %s {' % stmt.cond.src)
            _render_block(stmt.body, depth + 1, out)
            out.append(pad + '}')
        elif isinstance(stmt, Do):
            out.append(pad + 'do {')
            _render_block(stmt.body, depth + 1, out)
            out.append(pad + '} while %s' % stmt.cond.src)


# ---- Smaller programs, for the reducer ----

def shrink_candidates(prog):
    """Programs one step smaller than prog: a statement or block dropped, an
    if replaced by one of its branches, a loop by its body, a compound
    condition by one side; larger steps first."""
    for path, stmt in _walk(prog.body, ()):
        yield _replace(prog, path, [])
        if isinstance(stmt, If):
            yield _replace(prog, path, stmt.then)
            if stmt.els is not None:
                yield _replace(prog, path, stmt.els)
                yield _replace(prog, path, [If(stmt.cond, stmt.then, None)])
            if stmt.cond.parts:
                for part in stmt.cond.parts:
                    yield _replace(prog, path, [If(part, stmt.then, stmt.els, stmt.one_line)])
        if isinstance(stmt, Skip):
            yield _replace(prog, path, stmt.body)
        if isinstance(stmt, (While, Do)):
            body = [x for x in stmt.body if not (isinstance(x, Stmt) and x.pinned)]
            if not any(isinstance(x, (Break, Continue)) for x in body):
                yield _replace(prog, path, body)


def _walk(block, path):
    for i, stmt in enumerate(block):
        yield path + (i,), stmt
        if isinstance(stmt, If):
            yield from _walk(stmt.then, path + (i, 'then'))
            if stmt.els is not None:
                yield from _walk(stmt.els, path + (i, 'els'))
        elif isinstance(stmt, (While, Do, Skip)):
            yield from _walk(stmt.body, path + (i, 'body'))


def _replace(prog, path, new):
    def rebuild(block, path):
        i = path[0]
        if len(path) == 1:
            return block[:i] + list(new) + block[i + 1:]
        stmt, field = block[i], path[1]
        if isinstance(stmt, If):
            copy = If(stmt.cond, stmt.then, stmt.els, stmt.one_line)
        elif isinstance(stmt, While):
            copy = While(stmt.cond, stmt.body, stmt.level)
        elif isinstance(stmt, Skip):
            copy = Skip(stmt.kind, stmt.operand, stmt.body, stmt.label)
        else:
            copy = Do(stmt.body, stmt.cond, stmt.level)
        setattr(copy, field, rebuild(getattr(stmt, field), path[2:]))
        return block[:i] + [copy] + block[i + 1:]
    return Program(rebuild(prog.body, path), prog.memory, prog.seed, prog.index)


def size(prog):
    return len(render(prog).splitlines())

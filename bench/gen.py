#!/usr/bin/env python3
"""Writes a large, realistic tarsel source to standard output: gen.py GROUPS [SEED].

The program is a sequence of GROUPS statement groups drawn (with a fixed
seed) from a mix of nested loops, 16-bit arithmetic and comparisons, 8-bit
arithmetic, bit operations and plain PIC instructions. Blocks (if, while,
do) are limited to 255 per program, so once the budget is spent the groups
are straight-line code. bench/run finds the largest GROUPS that still fits
the 4096-word program memory."""
import random, sys

BLOCK_BUDGET = 250

HEADER = '''; Generated benchmark program
#MAXROMSIZE 1000h
#DEF STATUS 3
#BITDEF STATUS.ZERO 3 2
#BITDEF STATUS.CARY 3 0
#BITDEF STATUS.RP0 3 5
#AUTO_MIN_ADDRESS 20h
#AUTO_MAX_ADDRESS 4Fh
#CHAR r0
#CHAR r1
#CHAR r2
#CHAR r3
#CHAR r4
#CHAR r5
#CHAR flags
#INT i0
#INT i1
#INT i2
#INT i3
#BITDEF ready flags 0
#BITDEF busy flags 1
#BITDEF fault flags 2
#BITDEF mode flags 3
#DAT table 1 2 4 8 10h 20h 40h 80h
'''

R = ['r0', 'r1', 'r2', 'r3', 'r4', 'r5']
I = ['i0', 'i1', 'i2', 'i3']
B = ['ready', 'busy', 'fault', 'mode']
CMP = ['==', '!=', '<', '>', '<=', '>=']

def nested_loops(rnd):
    a, b, x, y = rnd.sample(R, 2) + rnd.sample(I, 2)
    return 2, [
        '%s = #%04X' % (a, rnd.randint(2, 20)),
        'do {',
        '    %s = #%04X' % (b, rnd.randint(2, 9)),
        '    while ( %s != #0000 ) {' % b,
        '        %s += %s' % (x, y),
        '        %s --' % b,
        '    }',
        '    %s --' % a,
        '} while ( %s != #0000 )' % a,
    ]

def compare16(rnd):
    x, y, z = rnd.sample(I, 3)
    return 1, [
        'if ( %s %s %s ) {' % (x, rnd.choice(CMP), y),
        '    %s = %s - %s' % (z, y, x),
        '} else {',
        '    %s = %s - %s' % (z, x, y),
        '    %s += #%04X' % (z, rnd.randint(1, 0xFFFF)),
        '}',
    ]

def compare8(rnd):
    x, y = rnd.sample(R, 2)
    return 1, [
        'if ( %s %s #%04X ) {' % (x, rnd.choice(CMP), rnd.randint(0, 255)),
        '    %s = %s + %s' % (x, x, y),
        '    %s ^= #%04X' % (y, rnd.randint(1, 255)),
        '}',
    ]

def bits(rnd):
    a, b, c = rnd.sample(B, 3)
    return 1, [
        'if ( %s == #1 ) {' % a,
        '    %s = %s' % (b, c),
        '    ~ %s' % c,
        '}',
        '%s ^= %s' % (a, b),
        '%s = #0' % c,
    ]

def arith16(rnd):
    x, y, z = rnd.sample(I, 3)
    return 0, [
        '%s = %s + %s' % (z, x, y),
        '%s -= #%04X' % (x, rnd.randint(1, 0xFFFF)),
        '%s <<= #0001' % y,
        '%s ++' % z,
    ]

def arith8(rnd):
    x, y, z = rnd.sample(R, 3)
    return 0, [
        '%s = %s - %s' % (z, x, y),
        'w = %s & #%04X' % (x, rnd.randint(1, 255)),
        '%s = w' % y,
        '%s >>= #0002' % z,
        '%s = swap ( %s )' % (x, y),
    ]

def plain(rnd):
    x, y = rnd.sample(R, 2)
    bit = rnd.randint(0, 7)
    return 0, [
        '        movf %s,0' % x,
        '        addwf %s,1' % y,
        '        btfsc %s,%d' % (x, bit),
        '        incf %s,1' % y,
        '        rlf %s,1' % x,
        '        xorlw %02Xh' % rnd.randint(0, 255),
        '        bsf %s,%d' % (y, bit),
        '        bcf %s,%d' % (y, (bit + 3) % 8),
    ]

KINDS = [(nested_loops, 2), (compare16, 2), (compare8, 2), (bits, 1), (arith16, 2),
         (arith8, 2), (plain, 3)]

def program(groups, seed=1):
    rnd = random.Random(seed)
    table = [k for k, weight in KINDS for _ in range(weight)]
    straight = [k for k, _ in KINDS if k in (arith16, arith8, plain)]
    out, blocks = [HEADER, 'main:'], 0
    for g in range(groups):
        kind = rnd.choice(table)
        nblocks, lines = kind(rnd)
        if blocks + nblocks > BLOCK_BUDGET:
            nblocks, lines = rnd.choice(straight)(rnd)
        blocks += nblocks
        out.extend(lines)
    out.extend(['fin:', '        goto fin'])
    return '\n'.join(out) + '\n'

if __name__ == '__main__':
    sys.stdout.write(program(int(sys.argv[1]), int(sys.argv[2]) if len(sys.argv) > 2 else 1))

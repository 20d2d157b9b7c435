#!/usr/bin/env python3
"""Writes input data files of kajiyama for comparing builds with each other.

    python3 tools/generate_cases.py DIR [COUNT] [SEED]

writes DIR/case-0000.dat ... (COUNT files, 500 by default). Most are valid
watershed files of 1 to 10 stations and 0 to 30 years with rainfall,
areas and coefficients of every size the fields hold; about one in five is
a file the run fails on: a zero watershed area (a floating-point fault), a
field that can't be read, a file that ends inside a station block or before
its closing record, or a station block with too many years. The numbers
come from a fixed linear congruential generator, so the same COUNT and SEED
give the same bytes on every machine.
"""

import os
import sys


class Generator:
    def __init__(self, seed):
        self.state = seed & 0xFFFFFFFF

    def next(self):
        self.state = (self.state * 1664525 + 1013904223) & 0xFFFFFFFF
        return self.state >> 8

    def below(self, bound):
        return self.next() % bound

    def chance(self, percent):
        return self.below(100) < percent


def field(text, width):
    text = text[:width]
    return text.rjust(width)


def real(gen, width, decimals, top):
    """An F field: mostly written with its decimals, sometimes without a
    point (the descriptor's decimals apply), blank, signed or short."""
    value = gen.below(top * 10 ** decimals + 1) / 10 ** decimals
    shape = gen.below(20)
    if shape == 0:
        return ' ' * width
    if shape == 1:
        return field(str(int(value * 10 ** decimals)), width)
    if shape == 2:
        return field('%.*f' % (max(decimals - 1, 0), value), width)
    return field('%.*f' % (decimals, value), width)


def rain(gen):
    # Rainfall of a month: from a dry month to a monsoon, now and then the
    # widest value F6.1 holds.
    if gen.chance(2):
        return '9999.9'
    return real(gen, 6, 1, [40, 150, 450, 999][gen.below(4)])


NAMES = ['NORTH RIDGE', 'VALLEY FLOOR', 'SOUTH SLOPE',
         '\ud55c\ud0c4\uac15 \uc0c1\ub958', 'EAST FORK',
         '\uc804\uace1 \uad00\uce21\uc18c']


def watershed(gen):
    lines = []
    stations = 1 + gen.below(10)
    failing = gen.chance(20)
    fault = gen.below(6) if failing else -1
    area = '0.000' if fault == 0 else real(gen, 10, 3, 5000)
    lines.append(('GENERATED BASIN %d' % gen.below(1000)).encode('ascii'))
    lines.append(field(str(gen.below(99999)), 5).encode() + field(area, 10)
                 .encode())
    years_last = 0
    for block in range(stations):
        name = NAMES[gen.below(len(NAMES))]
        lines.append(('STATION BLOCK %d : ' % (block + 1)).encode() +
                     name.encode('euc-kr'))
        number = 1 + gen.below(10)
        lines.append(field('X1' if fault == 1 and block == 0 else str(number),
                           5).encode())
        lines.append(name.encode('euc-kr'))
        years = gen.below(31) if gen.chance(30) else 1 + gen.below(4)
        if fault == 5 and block == stations - 1:
            years = 31
        years_last = years
        lines.append(field(str(years), 5).encode() +
                     field(real(gen, 10, 3, 2000), 10).encode())
        for year in range(years):
            row = 'STN %5d ' % (block + 1)
            row = row[:10] + field(str(1980 + year), 5)
            row += ''.join(rain(gen) for _ in range(12))
            if fault == 2 and gen.chance(10):
                row = row[:20] + '1..5' + row[24:]
            lines.append(row.encode('ascii'))
            if fault == 3 and block == stations - 1 and year == years // 2:
                return lines  # ends inside the year rows
        lines.append(b'1' if block == stations - 1 else b'0')
    if fault == 4:
        return lines  # no closing record
    count = years_last if gen.chance(70) else gen.below(31)
    lines.append(field(str(count), 5).encode() +
                 field(real(gen, 10, 5, 3), 10).encode())
    return lines


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    out = sys.argv[1]
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 500
    seed = int(sys.argv[3]) if len(sys.argv) > 3 else 20261218
    os.makedirs(out, exist_ok=True)
    gen = Generator(seed)
    for n in range(count):
        lines = watershed(gen)
        end = b'\r\n' if gen.chance(20) else b'\n'
        data = end.join(lines) + (end if gen.chance(90) else b'')
        with open(os.path.join(out, 'case-%04d.dat' % n), 'wb') as f:
            f.write(data)


if __name__ == '__main__':
    main()

#!/usr/bin/env python3
"""Writes input data files of kajiyama for comparing builds with each other.

    python3 tools/generate_cases.py DIR [COUNT] [SEED]

writes DIR/case-0000.dat ... (COUNT files, 500 by default). Most are valid
watershed files of 1 to 10 stations and 0 to 30 years with rainfall,
areas and coefficients of every size the fields hold; about one in five is
a file the run fails on: a zero watershed area (a floating-point fault), a
field that can't be read, a file that ends inside a station block or before
its closing record, or a station block with too many years. About two in
five of the others are odd but readable (see ODD_KINDS): negative or zero
year counts, blank records, values at the ends of the single range,
records after the closing record, short and long rows, other number forms,
other flags and station numbers, more than ten blocks, names of every kind
of byte. The numbers come from a fixed linear congruential generator, so
the same COUNT and SEED give the same bytes on every machine.

cases(COUNT, SEED) gives the same files' names and bytes one after another,
for a caller that runs them as they come.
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

# Names as raw bytes for the odd cases (and the watershed's, with control
# bytes and XML's special characters after them): the last cell of a KS X 1001 row
# (BC FE, C8 FE, FD FE), its first (B0 A1), UTF-8 where EUC-KR is read, a
# character cut by the 40 columns of the name field, bytes of no text.
ODD_NAMES = [b'\xbc\xfe\xc8\xfe \xfd\xfe', b'\xb0\xa1 \xbc\xfe',
             '\uad00\uce21\uc18c'.encode('utf-8'),
             b'N' * 39 + b'\xbc\xfe', b'\xff\x80 \x01\x7f', b'\xbc',
             b'   ', b'']

# The odd but readable shapes, by weight: a negative year count comes in
# about one case in ten.
ODD_KINDS = (['negative-years'] * 6 +
             ['zero-years', 'closing-count', 'blank-records', 'huge-values',
              'after-closing', 'row-lengths', 'number-forms', 'flags',
              'many-blocks', 'names', 'line-ends'] * 2)

HUGE_RAIN = ['1.E+38', '9.9E37', '-1.E38', '3.4E38', '1.E-38', '-0.0']
HUGE_AREA = ['1.0E-38', '3.0E+38', '1.0E+30', '1.E-30', '-50.000', '1.0E-45']
HUGE_K = ['1.0E+30', '-1.0E+30', '1.E+15', '-0.35', '99999.9', '0.0']
NUMBER_FORMS = [' 1.5E2', '  +12.', '   -.5', '  1,50', '\t 10.0', '1.5D+1',
                '  12.5', '   1E1', '  10  ', '  .   ', '   +  ', '  -0.0']


def odd_rain(gen, odd):
    if odd == 'huge-values' and gen.chance(10):
        return HUGE_RAIN[gen.below(len(HUGE_RAIN))]
    if odd == 'number-forms' and gen.chance(10):
        return NUMBER_FORMS[gen.below(len(NUMBER_FORMS))]
    return rain(gen)


def watershed(gen):
    lines = []
    stations = 1 + gen.below(10)
    failing = gen.chance(20)
    fault = gen.below(6) if failing else -1
    odd = ODD_KINDS[gen.below(len(ODD_KINDS))] if (
        not failing and gen.chance(50)) else ''
    if odd == 'many-blocks':
        stations = 11 + gen.below(4)
    odd_block = gen.below(stations)
    area = '0.000' if fault == 0 else real(gen, 10, 3, 5000)
    if odd == 'huge-values' and gen.chance(40):
        area = HUGE_AREA[gen.below(len(HUGE_AREA))]
    basin = ('GENERATED BASIN %d' % gen.below(1000)).encode('ascii')
    if odd == 'names' and gen.chance(50):
        basin += b' ' + ODD_NAMES[gen.below(len(ODD_NAMES))] + b'\x01<&">\''
    lines.append(basin)
    lines.append(field(str(gen.below(99999)), 5).encode() + field(area, 10)
                 .encode())
    years_last = 0
    for block in range(stations):
        name = NAMES[gen.below(len(NAMES))]
        raw = name.encode('euc-kr')
        if odd == 'names' and gen.chance(50):
            raw = ODD_NAMES[gen.below(len(ODD_NAMES))]
        lines.append(('STATION BLOCK %d : ' % (block + 1)).encode() + raw)
        number = 1 + gen.below(10)
        if odd == 'flags' and gen.chance(30):
            number = [0, 11, -3, 99999][gen.below(4)]
        lines.append(field('X1' if fault == 1 and block == 0 else str(number),
                           5).encode())
        lines.append(raw)
        years = gen.below(31) if gen.chance(30) else 1 + gen.below(4)
        if fault == 5 and block == stations - 1:
            years = 31
        if odd == 'negative-years' and block == odd_block:
            years = -1 - gen.below(9)
        if odd == 'zero-years' and (block == odd_block or gen.chance(30)):
            years = 0
        years_last = years
        station_area = real(gen, 10, 3, 2000)
        if odd == 'huge-values' and gen.chance(20):
            station_area = HUGE_AREA[gen.below(len(HUGE_AREA))]
        lines.append(field(str(years), 5).encode() +
                     field(station_area, 10).encode())
        for year in range(years):
            row = 'STN %5d ' % (block + 1)
            row = row[:10] + field(str(1980 + year), 5)
            if odd == 'names' and gen.chance(20):
                # A year label of any bytes: it heads the years of every
                # table and of the hydrograph.
                row = row[:10] + ['\x01<&">', '19\x7f9 ', '\t2001'][
                    gen.below(3)] + row[15:]
            row += ''.join(odd_rain(gen, odd) for _ in range(12))
            if fault == 2 and gen.chance(10):
                row = row[:20] + '1..5' + row[24:]
            if odd == 'row-lengths' and gen.chance(30):
                # Cut anywhere, or run on past the 87 columns read.
                row = (row[:gen.below(88)] if gen.chance(50) else
                       row + ' TRAILING NOTE' + ' ' * gen.below(200))
            lines.append(row.encode('ascii'))
            if fault == 3 and block == stations - 1 and year == years // 2:
                return lines  # ends inside the year rows
        flag = b'1' if block == stations - 1 else b'0'
        if odd == 'flags' and gen.chance(30):
            # 0 and blank go on to another block, any other number ends.
            flag = [b' ', b'2', b'9', b'-1', b'', b'10'][gen.below(6)]
        lines.append(flag)
        if flag not in (b'0', b' ', b''):
            break
    if fault == 4:
        return lines  # no closing record
    count = years_last if gen.chance(70) else gen.below(31)
    if odd == 'closing-count':
        count = [0, -1, -30, 31, 99999, -99999][gen.below(6)]
    k = real(gen, 10, 5, 3)
    if odd == 'huge-values' and gen.chance(30):
        k = HUGE_K[gen.below(len(HUGE_K))]
    lines.append(field(str(count), 5).encode() + field(k, 10).encode())
    if odd == 'after-closing':
        lines += [b'', b'NOTES: GENERATED', b'    1   50.000', b'   '][
            :1 + gen.below(4)]
    if odd == 'blank-records':
        # Blank records put in (a record of blanks, or an empty one), or
        # put in place of a record.
        for _ in range(1 + gen.below(3)):
            at = gen.below(len(lines) + 1)
            blank = b' ' * gen.below(90)
            if gen.chance(50) and at < len(lines):
                lines[at] = blank
            else:
                lines.insert(at, blank)
    return lines


def cases(count, seed):
    """The names and bytes of COUNT files from SEED, in order."""
    gen = Generator(seed)
    for n in range(count):
        lines = watershed(gen)
        end = b'\r\n' if gen.chance(20) else b'\n'
        data = end.join(lines) + (end if gen.chance(90) else b'')
        if gen.chance(3):
            # Mixed line ends, or a CR alone between records.
            data = data.replace(b'\n', b'\r\n', 1) if end == b'\n' else \
                data.replace(b'\r\n', b'\r', 1)
        yield 'case-%04d.dat' % n, data


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    out = sys.argv[1]
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 500
    seed = int(sys.argv[3]) if len(sys.argv) > 3 else 20261218
    os.makedirs(out, exist_ok=True)
    for name, data in cases(count, seed):
        with open(os.path.join(out, name), 'wb') as f:
            f.write(data)


if __name__ == '__main__':
    main()

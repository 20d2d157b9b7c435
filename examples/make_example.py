#!/usr/bin/env python3
"""Writes the example input data files of kajiyama.

    python3 examples/make_example.py

writes examples/hantan.dat (the Hantan River watershed: five rain gauges,
1981 to 1992) and tests/data/largest.dat (the largest input the program
takes: ten stations of 30 years each and a closing count of 30). The
rainfall is made up, but shaped like the record of a watershed north of
Seoul: dry winters of 10 to 40 mm a month, a wet spring and autumn, and the
monsoon of July and August with 250 to 450 mm a month. The numbers come from
a fixed linear congruential generator, so every run writes the same bytes.

Names are written in EUC-KR; every record ends with LF.
"""

import os

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)

# Mean monthly rainfall in mm, January to December.
NORMALS = (21.0, 27.0, 42.0, 78.0, 102.0, 148.0, 352.0, 318.0, 152.0, 48.0,
           44.0, 23.0)
# How much a month varies from year to year (the spread of its factor).
SPREAD = (0.75, 0.75, 0.70, 0.70, 0.65, 0.60, 0.35, 0.35, 0.60, 0.70, 0.70,
          0.75)


class Generator:
    """A 32-bit linear congruential generator: the same numbers everywhere."""

    def __init__(self, seed):
        self.state = seed & 0xFFFFFFFF

    def uniform(self):
        self.state = (self.state * 1664525 + 1013904223) & 0xFFFFFFFF
        return (self.state >> 8) / 16777216.0

    def factor(self, spread):
        """A factor around 1: 1 - spread to 1 + spread, middle values likelier."""
        mean = (self.uniform() + self.uniform()) / 2.0
        return 1.0 + spread * (2.0 * mean - 1.0)


def euc_kr(text):
    return text.encode('euc-kr')


def fixed(value, width, decimals):
    text = '%*.*f' % (width, decimals, value)
    assert len(text) == width, text
    return text.encode('ascii')


def integer(value, width):
    text = '%*d' % (width, value)
    assert len(text) == width, text
    return text.encode('ascii')


def rainfall(generator, years, stations):
    """rain[s][y][m]: a factor shared by the stations in each month of each
    year, and a smaller one of each station's own."""
    shared = [[generator.factor(SPREAD[m]) for m in range(12)]
              for _ in range(years)]
    rain = []
    for _ in range(stations):
        local = generator.factor(0.08)  # a wetter or drier site
        rain.append([[round(NORMALS[m] * shared[y][m] * local *
                            generator.factor(0.15), 1)
                      for m in range(12)] for y in range(years)])
    return rain


def input_file(watershed_name, stations, first_year, years, coefficient,
               seed):
    """The records of an input data file. `stations` holds, per block, the
    slot, the code (columns 1 to 10 of the year rows, not read by the
    program), the heading, the name and the Thiessen area (as text with 3
    decimals)."""
    generator = Generator(seed)
    rain = rainfall(generator, years, len(stations))
    total = sum(int(area.replace('.', '')) for _, _, _, _, area in stations)
    records = [euc_kr(watershed_name),
               integer(1, 5) + fixed(total / 1000.0, 10, 3)]
    for index, (slot, code, heading, name, area) in enumerate(stations):
        assert len(euc_kr(heading)) <= 60 and len(euc_kr(name)) <= 40
        records.append(euc_kr(heading))
        records.append(integer(slot, 5))
        records.append(euc_kr(name))
        records.append(integer(years, 5) + fixed(float(area), 10, 3))
        for year in range(years):
            row = code.ljust(10).encode('ascii')
            row += str(first_year + year).ljust(5).encode('ascii')
            row += b''.join(fixed(value, 6, 1) for value in rain[index][year])
            records.append(row)
        records.append(b'1' if index == len(stations) - 1 else b'0')
    records.append(integer(years, 5) + fixed(coefficient, 10, 5))
    return b''.join(record + b'\n' for record in records)


HANTAN_STATIONS = (
    (1, 'HT-01', 'STATION 1 : CHEORWON (철원)  38.15N 127.30E  EL. 155 M',
     'CHEORWON 철원', '512.300'),
    (2, 'HT-02', 'STATION 2 : DONGSONG (동송)  38.20N 127.22E  EL. 190 M',
     'DONGSONG 동송', '438.150'),
    (3, 'HT-03', 'STATION 3 : GIMHWA  38.24N 127.43E  EL. 210 M',
     'GIMHWA', '601.250'),
    (4, 'HT-04', 'STATION 4 : JEONGOK (전곡)  38.03N 127.06E  EL. 60 M',
     'JEONGOK 전곡', '395.400'),
    (5, 'HT-05', 'STATION 5 : YEONCHEON (연천)  38.10N 127.07E  EL. 80 M',
     'YEONCHEON 연천', '496.600'),
)

LARGEST_STATIONS = tuple(
    (slot, 'IM-%02d' % slot, 'STATION %d OF 10 : %s (%s)' % (slot, ascii, hangul),
     '%s %s' % (ascii, hangul), area)
    for slot, ascii, hangul, area in (
        (1, 'HWACHEON', '화천', '1012.450'),
        (2, 'YANGGU', '양구', '987.300'),
        (3, 'INJE', '인제', '1204.150'),
        (4, 'CHUNCHEON', '춘천', '896.250'),
        (5, 'HONGCHEON', '홍천', '1105.600'),
        (6, 'GAPYEONG', '가평', '742.800'),
        (7, 'CHEONGPYEONG', '청평', '655.400'),
        (8, 'SANGSEO', '상서', '803.900'),
        (9, 'GIRIN', '기린', '1010.350'),
        (10, 'NAEMYEON', '내면', '1158.300'),
    ))


def main():
    with open(os.path.join(HERE, 'hantan.dat'), 'wb') as out:
        out.write(input_file('HANTAN RIVER AT HANTAN BRIDGE 한탄강 한탄교',
                             HANTAN_STATIONS, 1981, 12, 0.35, 19810101))
    with open(os.path.join(ROOT, 'tests', 'data', 'largest.dat'), 'wb') as out:
        out.write(input_file('NORTH HAN RIVER 북한강 (10 STATIONS, 30 YEARS)',
                             LARGEST_STATIONS, 1961, 30, 0.30, 19610101))


if __name__ == '__main__':
    main()

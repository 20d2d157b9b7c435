#!/usr/bin/env python3
"""Writes examples/hantan_observed_synthetic.csv, made-up observed flows.

    python3 examples/make_observed.py RUNOFF_CSV

RUNOFF_CSV is the runoff table of hantan.dat run with K = 0.42 instead of
0.35, for instance:

    sed 's/^   12   0.35000$/   12   0.42000/' examples/hantan.dat > /tmp/k042.dat
    ./build/kajiyama-batch run --csv --out-dir /tmp /tmp/k042.dat
    python3 examples/make_observed.py /tmp/k042.runoff.csv

Each computed monthly discharge is scattered by up to +-15 % with a fixed
linear congruential generator (so every run writes the same bytes) and
written with 2 decimals; three months are left out as if the gauge had
failed. These are NOT observations: they only stand in for a gauge record
in the workflow of docs/workflow.md, and calibrating hantan.dat against
them finds a K near 0.42.
"""

import csv
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
MISSING = {(1983, 7), (1987, 2), (1990, 11)}


def main():
    state = 20240611
    rows = []
    with open(sys.argv[1], newline="") as table:
        for row in csv.DictReader(table):
            state = (state * 1664525 + 1013904223) & 0xFFFFFFFF
            scatter = 1.0 + 0.3 * ((state >> 8) / 16777216.0 - 0.5)
            year, month = int(row["year"]), int(row["month"])
            if (year, month) in MISSING:
                continue
            flow = float(row["discharge_m3s"]) * scatter
            rows.append(f"{year},{month},{flow:.2f}\n")
    path = os.path.join(HERE, "hantan_observed_synthetic.csv")
    with open(path, "w", newline="") as out:
        out.write("year,month,discharge_m3s\n")
        out.writelines(rows)


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Runs two builds of kajiyama on the same input data files and compares
every byte they leave: standard output, standard error, exit status and
every file of the directory each run worked in.

    python3 tools/compare_runs.py --reference BINARY --candidate 'COMMAND'
        [--jobs N] INPUT...

The candidate may be a command in front of a binary (an emulator, Wine).
Each input data file is copied as IN.DAT into a fresh directory per build;
the console answers are IN.DAT and OUT.RPT, except for every seventh file,
which gets blank answers and the two names as command-line arguments. Prints
one line per difference and a count; exit status 1 if any differ.
"""

import argparse
import concurrent.futures
import os
import subprocess
import sys
import tempfile

TIME_LIMIT = 300


def run(command, directory, data, index):
    with open(os.path.join(directory, 'IN.DAT'), 'wb') as f:
        f.write(data)
    if index % 7 == 3:
        stdin, arguments = b'\n\n', ['IN.DAT', 'OUT.RPT']
    else:
        stdin, arguments = b'IN.DAT\nOUT.RPT\n', []
    done = subprocess.run(command + arguments, input=stdin, cwd=directory,
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                          timeout=TIME_LIMIT)
    files = {}
    for name in sorted(os.listdir(directory)):
        with open(os.path.join(directory, name), 'rb') as f:
            files[name] = f.read()
    return done.stdout, done.stderr, done.returncode, files


def compare(reference, candidate, path, index):
    with open(path, 'rb') as f:
        data = f.read()
    with tempfile.TemporaryDirectory() as a, tempfile.TemporaryDirectory() as b:
        want = run(reference, a, data, index)
        got = run(candidate, b, data, index)
    differences = []
    for what, x, y in (('stdout', want[0], got[0]), ('stderr', want[1], got[1]),
                       ('status', want[2], got[2])):
        if x != y:
            differences.append('%s: %s differs (%r against %r)' %
                               (path, what, x[:200] if isinstance(x, bytes)
                                else x, y[:200] if isinstance(y, bytes) else y))
    for name in sorted(set(want[3]) | set(got[3])):
        if want[3].get(name) != got[3].get(name):
            differences.append('%s: file %s differs' % (path, name))
    return differences


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--reference', required=True)
    parser.add_argument('--candidate', required=True,
                        help='the command, its words separated by blanks')
    parser.add_argument('--jobs', type=int, default=os.cpu_count() or 1)
    parser.add_argument('inputs', nargs='+')
    options = parser.parse_args(sys.argv[1:])
    # Runs happen in directories of their own: paths made absolute.
    def absolute(word):
        return os.path.abspath(word) if os.path.exists(word) else word
    reference = [absolute(options.reference)]
    candidate = [absolute(word) for word in options.candidate.split()]
    compared = 0
    differing = 0
    with concurrent.futures.ThreadPoolExecutor(options.jobs) as pool:
        jobs = [pool.submit(compare, reference, candidate, path, n)
                for n, path in enumerate(options.inputs)]
        for job in jobs:
            differences = job.result()
            compared += 1
            if differences:
                differing += 1
                for line in differences:
                    print(line)
    print('compared %d cases: %d differ' % (compared, differing))
    return 1 if differing else 0


if __name__ == '__main__':
    sys.exit(main())

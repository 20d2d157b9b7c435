#!/usr/bin/env python3
"""kajiyama-batch against the console program, case by case, on the input
data files of tools/generate_cases.py.

    differential.py KAJIYAMA KAJIYAMA_BATCH [--cases N] [--seed S]
                    [--chunk N] [--workers N] [--keep DIR]

For each case:
  - `kajiyama-batch run` ends the case with the console program's exit
    status and writes its report byte for byte, or no report where the
    console program writes none (`printf 'IN\\nOUT\\n' | kajiyama`);
  - so does `run --csv --json --svg`, whose JSON parses and holds that
    status, whose SVG is well-formed XML and whose CSV rows have as many
    fields as their header;
  - `kajiyama-batch check` reports an error exactly when the run fails,
    unless the case is one of EXCEPTIONS;
  - no run and no check ends by a signal or with a sanitizer's report;
  - `run --csv --json --svg` with `--jobs 1` and with `--jobs 8` writes the
    same files and shows the same messages.
The cases go to kajiyama-batch a chunk at a time (one run or check for the
whole chunk); a chunk whose run or check ends by a signal is run again a
case at a time, so the finding names its case. Prints the number of cases,
of programs started and of findings, and the findings; exit status 1 when
there are any. --keep DIR copies the input of every case with a finding
into DIR.
"""

import argparse
import concurrent.futures
import csv
import io
import json
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import xml.etree.ElementTree as ElementTree

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..', '..', 'tools'))
import generate_cases  # noqa: E402

TIMEOUT_SECONDS = 300
SANITIZER = re.compile(rb'(AddressSanitizer|LeakSanitizer|'
                       rb'UndefinedBehaviorSanitizer|ThreadSanitizer|'
                       rb': runtime error: )')
RESULT_SUFFIXES = ['.stations.csv', '.runoff.csv', '.summary.csv',
                   '.annual.csv', '.svg', '.json']

# Cases where check and the run may disagree, each with its reason: a
# function of the case's bytes and the console program's exit status, and
# why. None today: every error of check is a failure of the run and every
# failure of the run an error of check.
EXCEPTIONS = []


class Findings:
    def __init__(self):
        self.lock = threading.Lock()
        self.items = []  # (kind, case, detail)
        self.executions = 0

    def add(self, kind, case, detail=''):
        with self.lock:
            self.items.append((kind, case, detail))

    def started(self, count=1):
        with self.lock:
            self.executions += count


def describe_end(returncode):
    if returncode < 0:
        try:
            name = signal.Signals(-returncode).name
        except ValueError:
            name = 'signal %d' % -returncode
        return 'ended by %s' % name
    return 'exit status %d' % returncode


class Runner:
    def __init__(self, kajiyama, batch, findings):
        self.kajiyama = kajiyama
        self.batch = batch
        self.findings = findings

    def start(self, command, cwd, stdin=b''):
        """Runs `command` in `cwd`; None when it did not end in time."""
        self.findings.started()
        try:
            return subprocess.run(command, cwd=cwd, input=stdin,
                                  stdout=subprocess.PIPE,
                                  stderr=subprocess.PIPE,
                                  timeout=TIMEOUT_SECONDS)
        except subprocess.TimeoutExpired:
            return None


def read_or_none(path):
    if os.path.islink(path) or not os.path.isfile(path):
        return None
    with open(path, 'rb') as f:
        return f.read()


def files_under(root):
    files = {}
    for folder, _, names in os.walk(root):
        for name in names:
            path = os.path.join(folder, name)
            with open(path, 'rb') as f:
                files[os.path.relpath(path, root)] = f.read()
    return files


def first_difference(a, b):
    for i, (x, y) in enumerate(zip(a, b)):
        if x != y:
            return i
    return min(len(a), len(b))


def status_lines(stderr, inputs):
    """The exit status of each input by the line `run` shows for it."""
    statuses = {}
    line_of = {}
    for path in inputs:
        line_of['ok      ' + path + ' -> '] = (path, 0)
        line_of['failed  ' + path + ' (exit status '] = (path, None)
    for line in stderr.decode('utf-8', 'replace').split('\n'):
        if line.startswith('ok      '):
            key = line[:line.find(' -> ') + 4]
            if key in line_of:
                statuses[line_of[key][0]] = 0
        elif line.startswith('failed  ') and line.endswith(')'):
            at = line.rfind(' (exit status ')
            key = line[:at + len(' (exit status ')]
            if key in line_of:
                statuses[line_of[key][0]] = int(line[at + 14:-1])
    return statuses


class Chunk:
    """One chunk of cases in a directory of its own:
        in/<case>            the input data files
        console/<stem>.out   the console program's reports
        plain/out/           run
        jobs1/out/, jobs8/out/  run --csv --json --svg --jobs 1 and 8
    """

    def __init__(self, runner, root, cases):
        self.runner = runner
        self.findings = runner.findings
        self.root = root
        self.cases = cases  # [(name, bytes)]
        self.inputs = ['../in/' + name for name, _ in cases]
        os.makedirs(os.path.join(root, 'in'))
        for name, data in cases:
            with open(os.path.join(root, 'in', name), 'wb') as f:
                f.write(data)

    def folder(self, name):
        path = os.path.join(self.root, name)
        os.makedirs(path, exist_ok=True)
        return path

    def console(self):
        """name -> (exit status, report bytes or None)."""
        folder = self.folder('console')
        results = {}
        for name, _ in self.cases:
            stem = name[:-4]
            answers = ('../in/%s\n%s.out\n' % (name, stem)).encode()
            done = self.runner.start([self.runner.kajiyama], folder, answers)
            if done is None:
                self.findings.add('console program did not end', name)
                continue
            if done.returncode < 0 or SANITIZER.search(done.stderr):
                self.findings.add('console program ' +
                                  describe_end(done.returncode), name,
                                  done.stderr[-300:].decode('utf-8',
                                                            'replace'))
            results[name] = (done.returncode,
                             read_or_none(os.path.join(folder, stem + '.out')))
        return results

    def batch_run(self, label, options):
        """Runs `run OPTIONS` on the chunk in the folder `label`: name ->
        exit status shown for it, and the standard error; cases that end
        the process by a signal are run again one at a time, each in a
        folder of its own, and the statuses and files of those runs kept."""
        folder = self.folder(label)
        command = [self.runner.batch, 'run'] + options + ['--out-dir', 'out']
        done = self.runner.start(command + self.inputs, folder)
        if done is not None and done.returncode >= 0 and \
                not SANITIZER.search(done.stderr):
            statuses = status_lines(done.stderr, self.inputs)
            for name, _ in self.cases:
                if '../in/' + name not in statuses:
                    self.findings.add('run %s shows no line for the case' %
                                      ' '.join(options), name)
            return ({name: statuses.get('../in/' + name)
                     for name, _ in self.cases}, done.stderr, False)
        # Once more, one case at a time.
        shutil.rmtree(folder)
        statuses = {}
        for name, _ in self.cases:
            alone = self.folder(os.path.join(label, 'alone', name[:-4]))
            one = self.runner.start(command + ['../../../in/' + name], alone)
            what = 'run ' + ' '.join(options)
            if one is None:
                self.findings.add(what + ' did not end', name)
            elif one.returncode < 0 or SANITIZER.search(one.stderr):
                self.findings.add(what + ' ' + describe_end(one.returncode),
                                  name,
                                  one.stderr[-300:].decode('utf-8', 'replace'))
            else:
                statuses[name] = status_lines(
                    one.stderr, ['../../../in/' + name]).get(
                        '../../../in/' + name)
            out = os.path.join(alone, 'out')
            if os.path.isdir(out):
                for file in os.listdir(out):
                    os.makedirs(os.path.join(folder, 'out'), exist_ok=True)
                    shutil.move(os.path.join(out, file),
                                os.path.join(folder, 'out', file))
        shutil.rmtree(os.path.join(folder, 'alone'))
        return statuses, None, True

    def check(self):
        """name -> whether check reports an error; None where check ended
        by a signal."""
        folder = self.folder('check')
        command = [self.runner.batch, 'check']
        done = self.runner.start(command + self.inputs, folder)
        if done is not None and done.returncode >= 0 and \
                not SANITIZER.search(done.stderr):
            errors = errors_by_file(done.stdout, self.inputs)
            lines = [line for line in done.stdout.split(b'\n') if line]
            expected = 1 if any(errors.values()) else 3 if lines else 0
            if done.returncode != expected:
                self.findings.add('check ends with %d where its findings '
                                  'say %d' % (done.returncode, expected),
                                  self.cases[0][0] + ' ...')
            return {name: errors['../in/' + name] for name, _ in self.cases}
        results = {}
        for name, _ in self.cases:
            one = self.runner.start(command + ['../in/' + name], folder)
            if one is None:
                self.findings.add('check did not end', name)
                results[name] = None
            elif one.returncode < 0 or SANITIZER.search(one.stderr):
                self.findings.add('check ' + describe_end(one.returncode),
                                  name,
                                  one.stderr[-300:].decode('utf-8', 'replace'))
                results[name] = None
            else:
                results[name] = errors_by_file(
                    one.stdout, ['../in/' + name])['../in/' + name]
        return results


def errors_by_file(stdout, inputs):
    errors = {path: False for path in inputs}
    for line in stdout.decode('utf-8', 'replace').split('\n'):
        colon = line.find(':', len('../in/'))
        path = line[:colon]
        if path in errors and ': error: ' in line:
            errors[path] = True
    return errors


def check_results(findings, name, stem, files, status):
    """The CSV, JSON and SVG of one case of run --csv --json --svg."""
    document = files.get(stem + '.json')
    if document is None:
        findings.add('run --json wrote no JSON', name)
    else:
        try:
            record = json.loads(document.decode('utf-8'))
            if record.get('status') != status:
                findings.add('JSON status differs from the run\'s', name,
                             '%r, run %r' % (record.get('status'), status))
        except (UnicodeDecodeError, ValueError) as error:
            findings.add('JSON does not parse', name, str(error))
    complete = status == 0
    for suffix in ['.stations.csv', '.runoff.csv', '.summary.csv',
                   '.annual.csv', '.svg']:
        present = stem + suffix in files
        if present != complete:
            findings.add('%s %s after a run with exit status %d' %
                         (suffix, 'written' if present else 'missing',
                          status), name)
    if not complete:
        return
    svg = files.get(stem + '.svg')
    if svg is not None:
        try:
            svg.decode('utf-8')
            ElementTree.fromstring(svg)
        except (UnicodeDecodeError, ElementTree.ParseError) as error:
            findings.add('SVG is not well-formed XML', name, str(error))
    for suffix in ['.stations.csv', '.runoff.csv', '.summary.csv',
                   '.annual.csv']:
        table = files.get(stem + suffix)
        if table is None:
            continue
        try:
            rows = list(csv.reader(io.StringIO(table.decode('utf-8'),
                                               newline='')))
        except (UnicodeDecodeError, csv.Error) as error:
            findings.add(suffix + ' does not read as CSV', name, str(error))
            continue
        if not rows or any(len(row) != len(rows[0]) for row in rows):
            findings.add(suffix + ' has rows of another length than its '
                         'header', name)


def run_chunk(runner, work, index, cases):
    findings = runner.findings
    root = tempfile.mkdtemp(prefix='chunk-%d-' % index, dir=work)
    try:
        chunk = Chunk(runner, root, cases)
        console = chunk.console()
        plain, _, _ = chunk.batch_run('plain', ['--jobs', '1'])
        results = ['--csv', '--json', '--svg']
        jobs1, error1, alone1 = chunk.batch_run('jobs1',
                                                results + ['--jobs', '1'])
        jobs8, error8, alone8 = chunk.batch_run('jobs8',
                                                results + ['--jobs', '8'])
        errors = chunk.check()

        plain_files = files_under(os.path.join(root, 'plain', 'out')) \
            if os.path.isdir(os.path.join(root, 'plain', 'out')) else {}
        files1 = files_under(os.path.join(root, 'jobs1', 'out')) \
            if os.path.isdir(os.path.join(root, 'jobs1', 'out')) else {}
        files8 = files_under(os.path.join(root, 'jobs8', 'out')) \
            if os.path.isdir(os.path.join(root, 'jobs8', 'out')) else {}
        if not (alone1 or alone8):
            if error1 != error8:
                findings.add('--jobs 1 and --jobs 8 show other messages',
                             cases[0][0] + ' ...')
        for name in sorted(set(files1) | set(files8)):
            if files1.get(name) != files8.get(name):
                findings.add('--jobs 1 and --jobs 8 write other bytes', name)

        for name, data in cases:
            if name not in console:
                continue
            stem = name[:-4]
            status, report = console[name]
            for label, statuses, files in [('run', plain, plain_files),
                                           ('run --csv --json --svg', jobs1,
                                            files1)]:
                if name not in statuses or statuses[name] is None:
                    continue  # a finding already
                if statuses[name] != status:
                    findings.add(label + ': another exit status', name,
                                 '%d, the console program %d' %
                                 (statuses[name], status))
                got = files.get(stem + '.out')
                if (got is None) != (report is None):
                    findings.add(label + ': ' + ('a report where the console '
                                                 'program writes none'
                                                 if got is not None else
                                                 'no report'), name)
                elif got != report:
                    findings.add(label + ': another report', name,
                                 'first difference at byte %d' %
                                 first_difference(got, report))
            if jobs1.get(name) is not None:
                check_results(findings, name, stem, files1, jobs1[name])
            error = errors.get(name)
            if error is None:
                continue
            excused = [reason for applies, reason in EXCEPTIONS
                       if applies(data, status)]
            if error != (status != 0) and not excused:
                findings.add('check: ' + ('an error where the run succeeds'
                                          if error else
                                          'no error where the run fails'),
                             name, 'console exit status %d' % status)
    finally:
        shutil.rmtree(root, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    parser.add_argument('kajiyama')
    parser.add_argument('batch')
    parser.add_argument('--cases', type=int, default=400)
    parser.add_argument('--seed', type=int, default=20261218)
    parser.add_argument('--chunk', type=int, default=100)
    parser.add_argument('--workers', type=int, default=os.cpu_count() or 1)
    parser.add_argument('--keep', help='copy the inputs with findings here')
    args = parser.parse_args()
    kajiyama = os.path.abspath(args.kajiyama)
    batch = os.path.abspath(args.batch)

    findings = Findings()
    runner = Runner(kajiyama, batch, findings)
    work = tempfile.mkdtemp(prefix='kajiyama-differential-')
    kept = {}
    try:
        with concurrent.futures.ThreadPoolExecutor(args.workers) as pool:
            pending = set()
            chunk = []
            index = 0
            generated = generate_cases.cases(args.cases, args.seed)
            for name, data in generated:
                chunk.append((name, data))
                if len(chunk) < args.chunk:
                    continue
                pending.add(pool.submit(run_chunk, runner, work, index, chunk))
                index += 1
                chunk = []
                # Bounded: no more chunks waiting than twice the workers.
                while len(pending) >= 2 * args.workers:
                    done, pending = concurrent.futures.wait(
                        pending, return_when=concurrent.futures.FIRST_COMPLETED)
                    for future in done:
                        future.result()
            if chunk:
                pending.add(pool.submit(run_chunk, runner, work, index, chunk))
            for future in concurrent.futures.as_completed(pending):
                future.result()
        if args.keep and findings.items:
            names = {case for _, case, _ in findings.items}
            os.makedirs(args.keep, exist_ok=True)
            for name, data in generate_cases.cases(args.cases, args.seed):
                if name in names:
                    kept[name] = True
                    with open(os.path.join(args.keep, name), 'wb') as f:
                        f.write(data)
    finally:
        shutil.rmtree(work, ignore_errors=True)

    by_kind = {}
    for kind, case, detail in findings.items:
        by_kind.setdefault(kind, []).append((case, detail))
    print('%d cases (seed %d), %d executions, %d findings' %
          (args.cases, args.seed, findings.executions, len(findings.items)))
    for kind in sorted(by_kind):
        cases = sorted(by_kind[kind])
        print('%6d  %s: %s%s' % (len(cases), kind,
                                 ', '.join(case for case, _ in cases[:8]),
                                 ' ...' if len(cases) > 8 else ''))
        for case, detail in cases[:3]:
            if detail:
                print('          %s: %s' % (case, detail.strip()
                                             .replace('\n', ' | ')[:300]))
    if findings.items:
        print('The inputs: python3 tools/generate_cases.py DIR %d %d' %
              (args.cases, args.seed) +
              (', and copied to ' + args.keep if kept else ''))
    return 1 if findings.items else 0


if __name__ == '__main__':
    sys.exit(main())

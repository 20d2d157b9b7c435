"""Runs side by side give the results of runs one after another: run_many
on threads, and run called from several Python threads at once."""

import os
import subprocess
import sys
import threading

import pytest

import kajiyama
from conftest import HANTAN, OBSERVED, package_environment


def outcome(run):
    """What a run gave, as plain values."""
    try:
        result = run()
    except kajiyama.RunError as error:
        return ("failed", error.code, error.line, error.column, error.status,
                error.report, str(error))
    return ("ok", result.report, result.console,
            result.runoff.to_dict("list"), result.stations.to_dict("list"),
            result.summary.to_dict("list"))


def test_run_many_on_8_threads_equals_runs_one_by_one(all_inputs):
    inputs = list(all_inputs) * 2
    alone = [outcome(lambda path=path: kajiyama.run(path)) for path in inputs]
    together = kajiyama.run_many(inputs, jobs=8, errors="return")
    assert len(together) == len(inputs)
    for path, expected, got in zip(inputs, alone, together):
        assert outcome(lambda: _raise_or_return(got)) == expected, path


def _raise_or_return(item):
    if isinstance(item, kajiyama.RunError):
        raise item
    return item


def test_run_many_raises_the_first_failure_in_input_order(generated):
    failing = []
    for path in generated:
        try:
            kajiyama.run(path)
        except kajiyama.RunError as error:
            failing.append((path, str(error)))
    assert len(failing) >= 2
    inputs = [HANTAN, failing[1][0], HANTAN, failing[0][0]]
    with pytest.raises(kajiyama.RunError) as caught:
        kajiyama.run_many(inputs, jobs=4)
    assert str(caught.value) == failing[1][1]


def test_run_many_takes_bytes_and_paths():
    data = HANTAN.read_bytes()
    results = kajiyama.run_many([data, HANTAN, bytearray(data)], jobs=3)
    assert [r.report for r in results] == [results[1].report] * 3
    assert [r.input for r in results] == [None, str(HANTAN), None]


@pytest.mark.parametrize("jobs", [0, -1])
def test_run_many_needs_a_thread(jobs):
    with pytest.raises(ValueError, match="jobs must be at least 1"):
        kajiyama.run_many([HANTAN], jobs=jobs)


def test_run_many_of_nothing():
    assert kajiyama.run_many([]) == []


def test_python_threads_at_once_give_the_same_results(all_inputs):
    inputs = list(all_inputs)
    expected = [outcome(lambda path=path: kajiyama.run(path))
                for path in inputs]
    got = [[None] * len(inputs) for _ in range(8)]
    start = threading.Barrier(8)

    def work(thread):
        start.wait()
        for i, path in enumerate(inputs):
            if i % 2:
                got[thread][i] = outcome(lambda: kajiyama.run(path))
            else:
                got[thread][i] = outcome(
                    lambda: kajiyama.run(path.read_bytes()))

    threads = [threading.Thread(target=work, args=(t,)) for t in range(8)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    for thread in range(8):
        for i, path in enumerate(inputs):
            a, b = got[thread][i], expected[i]
            if a[0] == "failed" and i % 2 == 0:
                # From bytes the messages name the input <bytes>.
                a, b = a[:-1], b[:-1]
            assert a == b, (thread, path)


# Each run reads its input from a FIFO that a Python thread of the same
# process writes only once the run waits for it: a core that held the
# interpreter's lock while it computes would wait for ever. In a child
# process, so that such a fault fails the test at its time limit.
WAIT_FOR_A_WRITER = """
import os, shutil, sys, tempfile, threading
import kajiyama
data = open(sys.argv[1], "rb").read()
directory = tempfile.mkdtemp()

def fifos(count):
    paths = [os.path.join(directory, f"in{i}-{n}.dat")
             for n in range(count)]
    for path in paths:
        os.mkfifo(path)
    def write(path):
        with open(path, "wb") as fifo:  # waits for the run to open it
            fifo.write(data)
    for path in paths:
        threading.Thread(target=write, args=(path,)).start()
    return paths

for i, call in enumerate([
        lambda: [kajiyama.run(fifos(1)[0])],
        lambda: kajiyama.run_many(fifos(3), jobs=3),
        lambda: [kajiyama.calibrate(fifos(1)[0], sys.argv[2])]]):
    for result in call():
        print(i, len(getattr(result, "report", b"")) or result.k)
shutil.rmtree(directory)
"""


def test_the_lock_is_released_while_runs_compute():
    if not hasattr(os, "mkfifo"):
        pytest.skip("no FIFOs")
    done = subprocess.run(
        [sys.executable, "-c", WAIT_FOR_A_WRITER, str(HANTAN),
         str(OBSERVED)], capture_output=True, text=True, timeout=60,
        env=package_environment())
    assert done.returncode == 0, done.stderr
    report = len((HANTAN.parent / "hantan.out").read_bytes())
    fit = kajiyama.calibrate(HANTAN, OBSERVED).k
    assert done.stdout.split("\n") == [
        f"0 {report}", f"1 {report}", f"1 {report}", f"1 {report}",
        f"2 {fit}", ""]

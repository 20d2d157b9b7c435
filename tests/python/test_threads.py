"""Runs side by side give the results of runs one after another: run_many
on threads, and run called from several Python threads at once."""

import os
import threading
import time

import pytest

import kajiyama
from conftest import HANTAN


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


def test_the_lock_is_released_while_runs_compute():
    # A Python thread keeps running while the compiled core computes: the
    # longest pause between its steps is a small part of the computing
    # time, where a core that held the lock would stop it throughout.
    steps = []
    stop = threading.Event()

    def step():
        while not stop.is_set():
            steps.append(time.monotonic())
            time.sleep(0.001)

    stepper = threading.Thread(target=step)
    stepper.start()
    try:
        time.sleep(0.02)
        start = time.monotonic()
        kajiyama._core.run_many([(str(HANTAN), os.devnull, "in", "out")] *
                                1500, 1)
        end = time.monotonic()
    finally:
        stop.set()
        stepper.join()
    during = [start] + [t for t in steps if start < t < end] + [end]
    longest = max(b - a for a, b in zip(during, during[1:]))
    assert end - start > 0.2
    assert longest < (end - start) / 3

"""10,000 runs keep the process's memory flat: nothing of a run, a failed
run or its tables stays behind once its result is dropped."""

import gc
import sys

import pytest

import kajiyama
from conftest import DATA, HANTAN

RUNS = 10_000


def resident_kib():
    with open("/proc/self/statm") as statm:
        pages = int(statm.read().split()[1])
    import resource
    return pages * resource.getpagesize() // 1024


@pytest.mark.skipif(not sys.platform.startswith("linux"),
                    reason="reads /proc/self/statm")
def test_memory_stays_flat_over_10000_runs():
    good = HANTAN.read_bytes()
    bad = (DATA / "three_stations.dat").read_bytes().replace(
        b"250.000", b"25x.000", 1)

    def runs(count):
        for i in range(count):
            if i % 10 == 9:
                try:
                    kajiyama.run(bad)
                except kajiyama.RunError as error:
                    assert error.report == b"" or error.report
                continue
            result = kajiyama.run(good if i % 2 else HANTAN)
            if i % 4 == 0:
                # The tables, made from the core's columns.
                assert len(result.runoff) + len(result.stations) + len(
                    result.summary) > 0
            if i % 100 == 0:
                kajiyama.evaluate(result, result.runoff.assign(
                    discharge_m3s=result.runoff.discharge_m3s * 1.1))

    runs(1000)  # warm-up: allocator pools, pandas' caches
    gc.collect()
    objects = len(gc.get_objects())
    before = resident_kib()
    runs(RUNS)
    gc.collect()
    after = resident_kib()
    grown_objects = len(gc.get_objects()) - objects
    # A leak of one report (24 KiB) a run would be 240 MiB.
    assert after - before < 8 * 1024, (before, after)
    assert grown_objects < 1000, grown_objects

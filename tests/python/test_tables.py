"""The tables of a Result are kajiyama-batch's CSV files value for value,
with the single-precision values the run stored."""

import io

import numpy
import pandas
import pytest

import kajiyama
from conftest import HANTAN, PROJECT_INPUTS, run_batch

TABLES = {
    "stations": {"slot": "int64", "station": object, "year": object,
                 "month": "int64", "rain_mm": "float32",
                 "weighted_mm": "float32"},
    "runoff": {"year": object, "month": "int64", "area_rain_mm": "float32",
               "modified_rain_mm": "float32", "runoff_height_mm": "float32",
               "discharge_m3s": "float32"},
    "summary": {"month": "int64", "total": "float32", "mean": "float32",
                "volume_1e6m3": "float32"},
    "annual": {"mean_annual_discharge_m3s": "float32",
               "mean_annual_volume_1e6m3": "float32",
               "sum_of_monthly_means_m3s": "float32",
               "sum_of_year_totals_m3s": "float32"},
}


# The first characters of a CSV text cell that a spreadsheet would take for
# a formula: the batch writes such a cell with a single quote in front, and
# a table of the module holds the text itself.
FORMULA_STARTS = ("=", "+", "-", "@", "\t", "\r")


def cell_text(value):
    if value[:1] == "'" and value[1:2] in FORMULA_STARTS:
        return value[1:]
    return value


def batch_csv(path, table, types):
    """A CSV file of kajiyama-batch read with the column types of the
    module's tables; the text of every number read back to its float32, and
    every text cell without the quote that keeps a spreadsheet from running
    it."""
    text = path.read_text(encoding="utf-8")
    frame = pandas.read_csv(io.StringIO(text), dtype=str,
                            keep_default_na=False)
    for name, kind in types.items():
        if kind is object:
            frame[name] = [cell_text(value) for value in frame[name]]
        elif kind == "float32":
            frame[name] = [numpy.float32(value) for value in frame[name]]
        elif kind == "int64":
            frame[name] = frame[name].astype("int64")
    return frame


def test_tables_equal_the_batch_csv_files(all_inputs, tmp_path):
    compared = 0
    for number, path in enumerate(all_inputs):
        out = tmp_path / str(number)
        done = run_batch("run", "--csv", "--quiet", "--out-dir", out, path)
        try:
            result = kajiyama.run(path)
        except kajiyama.RunError:
            assert done.returncode == 1, path
            continue
        assert done.returncode == 0, path
        for table, types in TABLES.items():
            expected = batch_csv(out / f"{path.stem}.{table}.csv", table,
                                 types)
            frame = getattr(result, table)
            assert list(frame.columns) == list(types), table
            assert {n: frame[n].dtype for n in frame.columns} == {
                n: numpy.dtype(k) for n, k in types.items()}, table
            pandas.testing.assert_frame_equal(frame, expected,
                                              check_exact=True)
        compared += 1
    assert compared > len(PROJECT_INPUTS)


def test_the_values_are_the_stored_singles():
    # 1981, January at the Cheorwon gauge: 17.0 mm read; the gauge's share
    # of the watershed is 512.3 / 2443.7 km² (examples/hantan.dat).
    result = kajiyama.run(HANTAN)
    row = result.stations.iloc[0]
    assert (row.slot, row.station, row.year, row.month) == (
        1, "CHEORWON 철원", "1981", 1)
    assert row.rain_mm == numpy.float32(17.0)
    weighted = numpy.float32(17.0) * numpy.float32(512.3) / numpy.float32(
        2443.7)
    assert abs(float(row.weighted_mm) - float(weighted)) < 1e-5
    assert result.runoff.year.tolist()[::12] == [str(y) for y in
                                                 range(1981, 1993)]
    assert result.summary.month.tolist() == list(range(1, 13))


def test_the_tables_are_made_once():
    result = kajiyama.run(HANTAN)
    assert result.runoff is result.runoff


def test_the_summary_csv_reads_with_a_numeric_month(tmp_path):
    # pandas' own reading of the file, no types given: the months are
    # whole numbers, and the values over the year stand in their own file.
    done = run_batch("run", "--csv", "--quiet", "--out-dir", tmp_path, HANTAN)
    assert done.returncode == 0
    summary = pandas.read_csv(tmp_path / "hantan.summary.csv")
    assert summary.month.dtype == numpy.dtype("int64")
    assert summary.month.tolist() == list(range(1, 13))
    assert summary["mean"].sum() == pytest.approx(958.37, abs=0.01)
    annual = pandas.read_csv(tmp_path / "hantan.annual.csv")
    assert len(annual) == 1
    assert all(kind == numpy.dtype("float64") for kind in annual.dtypes)
    # The mean annual discharge: each month's mean times its days over 365.
    days = [31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31]
    worked = sum(q * d for q, d in zip(summary["mean"], days)) / 365
    assert annual.mean_annual_discharge_m3s[0] == pytest.approx(worked,
                                                                rel=1e-6)
    assert annual.mean_annual_discharge_m3s[0] == pytest.approx(80.5,
                                                                abs=0.05)
    assert annual.sum_of_monthly_means_m3s[0] == pytest.approx(958.37,
                                                               abs=0.005)


def test_the_annual_table_of_a_result():
    result = kajiyama.run(HANTAN)
    annual = result.annual
    assert len(annual) == 1
    volume = float(annual.mean_annual_volume_1e6m3[0])
    assert float(annual.mean_annual_discharge_m3s[0]) == pytest.approx(
        volume * 1e6 / (365 * 86400), rel=1e-6)

"""kajiyama.evaluate and kajiyama.calibrate give the numbers of
kajiyama-batch evaluate --json and calibrate --json."""

import json
import math
import warnings

import numpy
import pandas
import pytest

import kajiyama
from conftest import DATA, HANTAN, OBSERVED, run_batch

# The keys both give, beside the paths the subcommand names.
EVALUATE_KEYS = ["k", "months", "nse", "kge", "r2", "pbias_percent",
                 "rmse_m3s", "r", "kge_alpha", "kge_beta", "kge2012",
                 "kge2012_gamma", "log_nse", "log_nse_epsilon_m3s", "rsr",
                 "ve", "mae_m3s", "ratings"]


def subcommand_json(*arguments):
    done = run_batch(*arguments, "--json")
    assert done.returncode == 0, done.stderr
    return json.loads(done.stdout)


def observed_frame():
    return pandas.read_csv(OBSERVED)


def test_evaluate_gives_the_subcommands_numbers():
    expected = subcommand_json("evaluate", HANTAN, "--observed", OBSERVED)
    measures = kajiyama.evaluate(kajiyama.run(HANTAN), OBSERVED)
    assert list(measures) == EVALUATE_KEYS
    assert measures == {key: expected[key] for key in EVALUATE_KEYS}
    assert measures["months"] == 141  # 144 months, three of them not observed


@pytest.mark.parametrize("observed", [
    lambda: str(OBSERVED),
    lambda: OBSERVED,
    observed_frame,
    lambda: observed_frame().to_dict("records"),
    # Columns in another order, and others beside them.
    lambda: observed_frame()[["discharge_m3s", "month", "year"]].assign(
        note="x"),
    # float32 flows and whole years as floats, as a table with gaps holds
    # them.
    lambda: observed_frame().astype({"discharge_m3s": "float64",
                                     "year": "float64"}),
], ids=["str", "path", "DataFrame", "rows", "reordered", "float years"])
def test_every_form_of_the_observed_flows_reads_alike(observed):
    expected = kajiyama.evaluate(kajiyama.run(HANTAN), OBSERVED)
    assert kajiyama.evaluate(kajiyama.run(HANTAN), observed()) == expected


def test_a_missing_month_is_left_out():
    frame = observed_frame()
    measures = kajiyama.evaluate(HANTAN, frame)
    frame.loc[0, "discharge_m3s"] = numpy.nan
    frame.loc[1, "discharge_m3s"] = None
    dropped = kajiyama.evaluate(HANTAN, frame.drop(index=[0, 1]))
    assert kajiyama.evaluate(HANTAN, frame) == dropped
    assert dropped["months"] == measures["months"] - 2


@pytest.mark.parametrize("codes", [[-999], ["-999"], [-999.0, "M"]])
def test_declared_codes_are_missing_months(codes, tmp_path):
    frame = observed_frame()
    measures = kajiyama.evaluate(HANTAN, frame)
    frame = frame.astype({"discharge_m3s": object})
    frame.loc[0, "discharge_m3s"] = -999
    frame.loc[1, "discharge_m3s"] = "-999.0"
    dropped = kajiyama.evaluate(HANTAN, frame.drop(index=[0, 1]))
    assert kajiyama.evaluate(HANTAN, frame, missing_values=codes) == dropped
    assert dropped["months"] == measures["months"] - 2
    path = tmp_path / "observed.csv"
    frame.to_csv(path, index=False)
    assert kajiyama.evaluate(HANTAN, path, missing_values=codes) == dropped
    expected = subcommand_json("evaluate", HANTAN, "--observed", path,
                               *[a for c in codes
                                 for a in ("--missing-value", str(c))])
    assert dropped == {key: expected[key] for key in EVALUATE_KEYS}
    fit = kajiyama.calibrate(HANTAN, frame, missing_values=codes)
    assert fit.months == dropped["months"]


def test_evaluate_runs_an_input_it_is_given():
    assert kajiyama.evaluate(HANTAN.read_bytes(), OBSERVED) == \
        kajiyama.evaluate(kajiyama.run(HANTAN), OBSERVED)


@pytest.mark.parametrize("k_range,objective,end", [
    ((0, 2), "nse", ""),
    ((0.3, 0.4), "nse", ""),
    ((0.3, 0.35), "nse", "high"),
    ((1.0, 1.5), "nse", "low"),
    ((0, 9999.99902), "kge", ""),
    ((0, 2), "kge2012", ""),
    ((0, 2), "lognse", ""),
])
def test_calibrate_gives_the_subcommands_fit(k_range, objective, end):
    expected = subcommand_json("calibrate", HANTAN, "--observed", OBSERVED,
                               "--k-range", *k_range, "--objective",
                               objective)
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        fit = kajiyama.calibrate(HANTAN, observed_frame(), k_range=k_range,
                                 objective=objective)
    assert fit.k_range == tuple(expected["k_range"])
    assert fit.objective == expected["objective"] == objective
    for key in ["k", "k_read", "runs"] + EVALUATE_KEYS[1:]:
        assert getattr(fit, key) == expected[key], key
    assert fit.k_interval == (expected["k_interval"]["low"],
                              expected["k_interval"]["high"])
    assert fit.tolerance == expected["k_interval"]["tolerance"] == 0.01
    assert k_range[0] <= fit.k <= k_range[1]
    # A K at an end of the range: a warning of the subcommand's and one of
    # Python's.
    assert fit.at_range_end == end
    assert [str(w.message) for w in caught] == (
        [f"K = {fit.k:.5f} is the {end} end of k_range={k_range!r}: the "
         "best K may lie beyond it"] if end else [])
    assert any(end + " end of --k-range" in w["text"]
               for w in expected["warnings"]) == bool(end)
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        assert kajiyama.calibrate(HANTAN.read_bytes(), OBSERVED,
                                  k_range=k_range, objective=objective) == fit


def test_the_fitted_k_evaluates_to_the_fits_measures(tmp_path):
    fit = kajiyama.calibrate(HANTAN, OBSERVED)
    done = run_batch("calibrate", HANTAN, "--observed", OBSERVED, "--write",
                     tmp_path / "fitted.dat")
    assert done.returncode == 0
    measures = kajiyama.evaluate(tmp_path / "fitted.dat", OBSERVED)
    assert measures["k"] == fit.k
    assert measures["nse"] == fit.nse
    # The file's own K fits worse.
    assert fit.k != fit.k_read == 0.35
    assert fit.nse > kajiyama.evaluate(HANTAN, OBSERVED)["nse"]


@pytest.mark.parametrize("observed,message", [
    (observed_frame().drop(columns=["month"]),
     "observed DataFrame: no column month (the columns are year, month, "
     "discharge_m3s)"),
    (observed_frame().rename(columns={"year": "Year ", "discharge_m3s": "q"}),
     "observed DataFrame: no column year, discharge_m3s"),
    (pandas.DataFrame(), "observed DataFrame: no column year, month, "
     "discharge_m3s"),
    ([{"year": 1981, "month": 1}], "observed rows: no column discharge_m3s"),
], ids=["month", "two", "empty", "rows"])
def test_missing_columns_are_named(observed, message):
    with pytest.raises(ValueError) as caught:
        kajiyama.evaluate(HANTAN, observed)
    assert str(caught.value).startswith(message)


@pytest.mark.parametrize("row,column,value,message", [
    (3, "discharge_m3s", "high", "row 3: the discharge `high` is not a "
     "number"),
    (0, "discharge_m3s", float("inf"), "row 0: the discharge `inf` is not a "
     "finite number"),
    (2, "discharge_m3s", -999, "row 2: the discharge `-999` is below 0; a "
     "code that marks a missing month is declared with --missing-value "
     "-999"),
    (5, "month", 13, "row 5: the month `13` is not 1 to 12"),
    (7, "month", "Jan", "row 7: the month `Jan` is not 1 to 12"),
    (1, "month", 1, "row 1: month 1 of 1981 is given twice"),
], ids=["text flow", "infinite flow", "negative flow", "month 13",
        "month name", "month twice"])
def test_values_that_are_not_flows_are_placed(row, column, value, message):
    observed = observed_frame().astype({column: object})
    observed.loc[row, column] = value
    with pytest.raises(ValueError) as caught:
        kajiyama.evaluate(HANTAN, observed)
    assert str(caught.value) == "observed DataFrame: " + message


def test_a_csv_fault_names_its_file_and_line(tmp_path):
    path = tmp_path / "observed.csv"
    path.write_text("year,month,discharge_m3s\n1981,1,9.87\n1981,x,3\n")
    with pytest.raises(ValueError) as caught:
        kajiyama.evaluate(HANTAN, path)
    assert str(caught.value) == (
        f"{path}:3:6: error: the month `x` is not 1 to 12")
    done = run_batch("evaluate", HANTAN, "--observed", path)
    assert done.stderr.decode().strip() == str(caught.value)


def test_no_matching_month():
    frame = observed_frame().assign(year=lambda f: f.year + 100)
    with pytest.raises(ValueError, match="no month of the observed flows"):
        kajiyama.evaluate(HANTAN, frame)
    with pytest.raises(ValueError, match="no month of the observed flows"):
        kajiyama.calibrate(HANTAN, frame)


@pytest.mark.parametrize("k_range,problem", [
    ((2, 0), "--k-range A B needs A <= B"),
    ((0, math.inf), "--k-range takes finite numbers, not inf"),
    ((1e308, 1e308), "--k-range: 1e+308 is above 9999.99902, the largest K "
     "that the closing record's F10.5 field holds"),
    ((-1, 2), "--k-range: K below 0 makes the runoff exceed the rainfall "
     "(by 138.6 × |K| mm a month or more): A must be at least 0"),
    ((0.123451, 0.123459), "--k-range: no K from 0.123451 to 0.123459 is "
     "one the closing record's F10.5 field holds: it holds K in steps of "
     "0.00001"),
], ids=["reversed", "infinite", "too large", "below 0", "between two K"])
def test_a_range_the_subcommand_refuses(k_range, problem):
    with pytest.raises(ValueError) as caught:
        kajiyama.calibrate(HANTAN, OBSERVED, k_range=k_range)
    assert str(caught.value) == f"k_range={k_range!r}: {problem}"
    done = run_batch("calibrate", HANTAN, "--observed", OBSERVED,
                     "--k-range", *k_range)
    assert (done.returncode, done.stderr.decode()) == (
        2, f"kajiyama-batch: error: {problem}\n")


@pytest.mark.parametrize("arguments,error,message", [
    ({"k_range": (0, math.nan)}, ValueError, "not nan"),
    ({"k_range": 5}, TypeError, "k_range must be two numbers"),
    ({"k_range": (0, 1, 2)}, TypeError, "k_range must be two numbers"),
    ({"objective": "rmse"}, ValueError,
     "objective must be one of nse, kge, kge2012, lognse, not 'rmse'"),
    ({"tolerance": -0.1}, ValueError, "tolerance must be a finite number"),
], ids=["nan", "one number", "three", "objective", "tolerance"])
def test_calibrate_arguments(arguments, error, message):
    with pytest.raises(error, match=message):
        kajiyama.calibrate(HANTAN, OBSERVED, **arguments)


def test_calibrate_an_input_whose_run_fails():
    data = (DATA / "three_stations.dat").read_bytes().replace(
        b"250.000", b"25x.000", 1)
    with pytest.raises(kajiyama.RunError) as caught:
        kajiyama.calibrate(data, OBSERVED)
    assert (caught.value.code, caught.value.line, caught.value.column) == (
        "F6103", 2, 6)


@pytest.mark.parametrize("bad", [42, {"year": [1981]}, "nothing.csv"])
def test_observed_of_another_kind(bad):
    with pytest.raises((TypeError, FileNotFoundError)):
        kajiyama.evaluate(HANTAN, bad)

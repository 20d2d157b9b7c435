"""Monthly runoff of a river watershed by the Kajiyama method, in process.

The engine of the console program ``kajiyama`` and of ``kajiyama-batch``:
the same report, byte for byte, and the same numbers, with the results as
pandas DataFrames.

    import kajiyama
    result = kajiyama.run("examples/hantan.dat")
    result.runoff.head()        # year, month, ..., discharge_m3s
    result.report               # the report's EUC-KR bytes

Functions:
    run(input, *, report=None) -> Result
    run_many(inputs, jobs=None, *, errors="raise") -> list[Result]
    check(input) -> list[Finding]
    evaluate(result, observed) -> dict
    calibrate(input, observed, k_range=(0, 2), objective="nse")
        -> Calibration

An input is the path of an input data file (str or os.PathLike) or the
file's bytes. A run that fails raises RunError with the failure's code and
position; a path that does not exist raises FileNotFoundError, a directory
IsADirectoryError.

The tables have the columns of kajiyama-batch's CSV files (run --csv):
every number is the single-precision value the run stored (float32
columns), names and year labels are str decoded from EUC-KR. Without
pandas the tables are lists of dicts, one per row.
"""

from __future__ import annotations

import atexit
import csv
import dataclasses
import io
import json
import math
import os
import shutil
import stat
import tempfile
import threading
import warnings
from dataclasses import dataclass
from typing import (Any, Dict, Iterable, List, Mapping, Optional, Tuple,
                    Union)

from . import _core

try:
    import numpy as _numpy
    import pandas as _pandas
except ImportError:  # pandas is optional
    _pandas = None

__all__ = [
    "Calibration",
    "Finding",
    "Result",
    "RunError",
    "calibrate",
    "check",
    "evaluate",
    "run",
    "run_many",
    "HAVE_PANDAS",
    "PANDAS_MISSING",
]

#: Whether pandas was found: the tables are DataFrames, else lists of dicts.
HAVE_PANDAS: bool = _pandas is not None

#: What the first table made without pandas warns.
PANDAS_MISSING = (
    "pandas is not installed: the tables are lists of dicts, one per row. "
    "Install pandas (Debian: apt-get install python3-pandas) for DataFrames."
)

#: An input data file: its path, or its bytes.
Input = Union[str, "os.PathLike[str]", bytes, bytearray, memoryview]
#: A table: a DataFrame, or without pandas a list of dicts.
Table = Any

# The name the messages give an input given as bytes.
_BYTES_NAME = "<bytes>"
_REPORT_NAME = "<report>"

# The types of the tables' columns that are not text: the values the run
# stored are single precision; slots and months are whole numbers.
_STATIONS_TYPES = {"slot": "int64", "month": "int64", "rain_mm": "float32",
                   "weighted_mm": "float32"}
_RUNOFF_TYPES = {"month": "int64", "area_rain_mm": "float32",
                 "modified_rain_mm": "float32", "runoff_height_mm": "float32",
                 "discharge_m3s": "float32"}
_SUMMARY_TYPES = {"month": "int64", "total": "float32", "mean": "float32",
                  "volume_1e6m3": "float32"}
_ANNUAL_TYPES = {"mean_annual_discharge_m3s": "float32",
                 "mean_annual_volume_1e6m3": "float32",
                 "sum_of_monthly_means_m3s": "float32",
                 "sum_of_year_totals_m3s": "float32"}
_OBSERVED_COLUMNS = ("year", "month", "discharge_m3s")


@dataclass(frozen=True)
class Finding:
    """One finding of check, as ``kajiyama-batch check`` reports it.

    ``line`` and ``column`` are 1-based (columns count bytes); 0 where the
    finding is about the whole file or the column is not known.
    ``severity`` is "error" (the run fails on it) or "warning" (the run
    reads it, likely otherwise than meant). ``str(finding)`` is the line
    the subcommand prints: ``FILE:LINE:COLUMN: severity: text``.
    """

    file: str
    line: int
    column: int
    severity: str
    text: str

    def __str__(self) -> str:
        return _core.format_finding(
            self.file, self.line, self.column, self.severity, self.text)


class RunError(Exception):
    """A run that did not reach its normal stop.

    Attributes:
        code: the failure's code as the console program shows it ("F6103",
            "F6416", "M6103", ...); "" for an input error.
        message: the failure's text, the line after "- " on standard error.
        file: the file it concerns (the input as given, "<bytes>" for an
            input given as bytes, or the report).
        line: 1-based line of the input data file; 0 when not known.
        column: 1-based byte column; 0 when not known.
        status: the console program's exit status (1, 129, 131 or 132).
        report: the report's bytes as far as the run wrote them.
        console: what the run wrote to the console (standard output).
        error_output: what the run wrote to standard error.
        findings: the messages kajiyama-batch shows for the run.

    ``str(error)`` is kajiyama-batch's message, ``FILE:LINE: error: ...``.
    """

    def __init__(self, *, code: str, message: str, file: str, line: int,
                 column: int, status: int, report: bytes, console: bytes,
                 error_output: bytes, findings: List[Finding]) -> None:
        super().__init__("\n".join(str(f) for f in findings) or message)
        self.code = code
        self.message = message
        self.file = file
        self.line = line
        self.column = column
        self.status = status
        self.report = report
        self.console = console
        self.error_output = error_output
        self.findings = findings

    def __reduce__(self) -> Tuple[Any, ...]:
        # Its attributes are keywords, which pickle's default leaves out.
        return (_rebuild_run_error, (dict(self.__dict__),))


_RUN_ERROR_FIELDS = ("code", "message", "file", "line", "column", "status",
                     "report", "console", "error_output", "findings")


def _rebuild_run_error(attributes: dict) -> "RunError":
    error = RunError(**{name: attributes[name] for name in _RUN_ERROR_FIELDS})
    error.__dict__.update(attributes)  # notes and others set on it
    return error


class Result:
    """A complete run.

    Attributes:
        input: the input's path as given; None for bytes.
        name: the watershed's name (str, decoded from EUC-KR).
        area: the watershed's area, km².
        coefficient: the watershed coefficient K of the closing record.
            (area and coefficient in the fewest digits that give the
            single-precision value the run read, as in the batch's JSON.)
        status: the exit status, 0.
        report: the report's bytes, those of the console program's report.
        console: the run's console output after the prompts (progress lines,
            closing banner, stop line), as the console program shows it.
        stations: slot, station, year, month, rain_mm, weighted_mm.
        runoff: year, month, area_rain_mm, modified_rain_mm,
            runoff_height_mm, discharge_m3s.
        summary: month (1 to 12), total, mean, volume_1e6m3.
        annual: one row: mean_annual_discharge_m3s,
            mean_annual_volume_1e6m3, sum_of_monthly_means_m3s,
            sum_of_year_totals_m3s.

    The tables are made when first asked for.
    """

    __slots__ = ("input", "name", "area", "coefficient", "status", "report",
                 "console", "_run", "_tables")

    def __init__(self, input: Optional[str], report: bytes, run: Any) -> None:
        self.input = input
        self.name: str = run.name
        self.area: float = run.area
        self.coefficient: float = run.coefficient
        self.status: int = run.status
        self.report = report
        self.console: bytes = run.output
        self._run = run
        self._tables: dict = {}

    @property
    def stations(self) -> Table:
        """Every station block's year rows: slot, station, year, month,
        rain_mm (as read), weighted_mm (its share of the area rainfall)."""
        return self._table("stations", _STATIONS_TYPES)

    @property
    def runoff(self) -> Table:
        """The runoff stages by month: year, month, area_rain_mm,
        modified_rain_mm, runoff_height_mm, discharge_m3s (m³/s)."""
        return self._table("runoff", _RUNOFF_TYPES)

    @property
    def summary(self) -> Table:
        """The TOTAL, MEAN and MONTH rows month by month: month (1 to 12),
        total and mean (m³/s), volume_1e6m3 (10⁶ m³)."""
        return self._table("summary", _SUMMARY_TYPES)

    @property
    def annual(self) -> Table:
        """One row of the values over the year: mean_annual_discharge_m3s
        (the monthly means weighted by their days over 365 days),
        mean_annual_volume_1e6m3 (10⁶ m³, the MONTH row's thirteenth value),
        sum_of_monthly_means_m3s (the MEAN row's thirteenth value, a sum of
        discharges, not a flow), sum_of_year_totals_m3s (the TOTAL row's)."""
        return self._table("annual", _ANNUAL_TYPES)

    def _table(self, name: str, types: Mapping[str, str]) -> Table:
        if name not in self._tables:
            self._tables[name] = _table(getattr(self._run, name), types)
        return self._tables[name]

    def __repr__(self) -> str:
        return (f"<kajiyama.Result {self.name!r}: "
                f"{len(self._run.runoff['month']) // 12} years, "
                f"{len(self.report)} report bytes>")


@dataclass(frozen=True)
class Calibration:
    """The watershed coefficient K that maximises the objective, as
    ``kajiyama-batch calibrate --json`` gives it.

    Attributes:
        objective: the measure maximised: "nse", "kge", "kge2012" or
            "lognse".
        k: the K found, one the closing record's F10.5 field holds (a
            multiple of 0.00001 up to 128).
        k_read: the K of the input's closing record.
        k_range: the range searched.
        runs: how many values of K were tried.
        months: the months compared.
        nse, kge, r2, pbias_percent: the measures at k; None where a
            measure has no value.
        rmse_m3s: the root mean square error at k, m³/s.
        r, kge_alpha, kge_beta, kge2012, kge2012_gamma, log_nse,
            log_nse_epsilon_m3s, rsr, ve, mae_m3s: the other measures at k,
            as evaluate gives them (None where a measure has no value).
        ratings: the ratings of nse, rsr and pbias after Moriasi et al.
            (2007) for monthly streamflow.
        k_interval: the lowest and the highest K around k whose objective
            lies within tolerance of the best.
        tolerance: the tolerance of k_interval.
        at_range_end: "low" or "high" when k is that end of a range of
            more than one K (the best may lie beyond it), else "".
    """

    objective: str
    k: float
    k_read: float
    k_range: Tuple[float, float]
    runs: int
    months: int
    nse: Optional[float]
    kge: Optional[float]
    r2: Optional[float]
    pbias_percent: Optional[float]
    rmse_m3s: float
    r: Optional[float]
    kge_alpha: Optional[float]
    kge_beta: Optional[float]
    kge2012: Optional[float]
    kge2012_gamma: Optional[float]
    log_nse: Optional[float]
    log_nse_epsilon_m3s: Optional[float]
    rsr: Optional[float]
    ve: Optional[float]
    mae_m3s: float
    ratings: Dict[str, Optional[str]]
    k_interval: Tuple[float, float]
    tolerance: float
    at_range_end: str


def run(input: Input, *,
        report: Union[str, "os.PathLike[str]", None] = None) -> Result:
    """Runs one input data file.

    Args:
        input: the input data file's path, or its bytes.
        report: a path to write the report to, as the console program does
            (replacing the file); by default the report is only kept on the
            result.

    Returns:
        The Result, whose ``report`` holds the report's bytes either way.

    Raises:
        RunError: the run failed (a field it can't read, a file that ends
            early, a floating-point fault, a report that can't be written).
        FileNotFoundError, IsADirectoryError: the input's path.
        TypeError: input is neither a path nor bytes.
    """
    with _Job(input, report) as job:
        data = _core.run(*job.arguments())
        return job.result(data)


def run_many(inputs: Iterable[Input], jobs: Optional[int] = None, *,
             errors: str = "raise") -> List[Union[Result, RunError]]:
    """Runs every input side by side on threads.

    The interpreter's lock is released while the runs compute. The results
    are those of ``run`` on each input, in the order of the inputs.

    Args:
        inputs: paths or bytes of input data files.
        jobs: the number of threads; by default the number of processors.
        errors: "raise" raises the RunError of the first input that failed
            (once every run has ended); "return" puts it in the list in
            place of that input's Result.

    Raises:
        RunError: with errors="raise", for the first input that failed.
        ValueError: jobs below 1, or errors neither "raise" nor "return".
    """
    if errors not in ("raise", "return"):
        raise ValueError(f'errors must be "raise" or "return", not {errors!r}')
    threads = (os.cpu_count() or 1) if jobs is None else int(jobs)
    if threads < 1:
        raise ValueError(f"jobs must be at least 1, not {jobs!r}")
    batch = [_Job(one, None) for one in inputs]
    try:
        for job in batch:
            job.__enter__()
        runs = _core.run_many([job.arguments() for job in batch], threads)
        results: List[Union[Result, RunError]] = []
        for job, data in zip(batch, runs):
            try:
                results.append(job.result(data))
            except RunError as failure:
                if errors == "raise":
                    raise
                results.append(failure)
        return results
    finally:
        for job in batch:
            job.__exit__(None, None, None)


def check(input: Input) -> List[Finding]:
    """The findings of ``kajiyama-batch check`` for an input data file.

    The file is read as the run reads it: an "error" is a field the run
    fails on, a "warning" input it reads, though likely not as meant (a TAB,
    a comma, a missing decimal point, areas that don't add up, ...).
    Ordered by line and column; empty for a clean file.

    Raises:
        FileNotFoundError, IsADirectoryError: the input's path.
        TypeError: input is neither a path nor bytes.
    """
    with _Job(input, None, keep_report=False) as job:
        findings = [Finding(*row) for row in _core.check(job.input_path)]
    if job.shown_input != job.input_path:
        findings = [dataclasses.replace(f, file=job.shown_input)
                    for f in findings]
    return findings


def evaluate(result: Union[Result, Input], observed: Any, *,
             missing_values: Iterable[Any] = ()) -> dict:
    """Compares a run's monthly discharge with observed flows.

    Args:
        result: a Result of run, or an input to run first.
        observed: a DataFrame, a CSV path, or rows (mappings) with the
            columns year, month, discharge_m3s; a month may be missing (its
            row left out, or its discharge NaN, None or empty). A computed
            year is matched by its label read as a whole number.
        missing_values: discharges that mark a missing month, as -999
            (``--missing-value``); a discharge below 0 or not finite is an
            error otherwise.

    Returns:
        The measures of ``kajiyama-batch evaluate --json``: k, months, nse,
        kge, r2, pbias_percent, rmse_m3s, r, kge_alpha, kge_beta, kge2012,
        kge2012_gamma, log_nse, log_nse_epsilon_m3s, rsr, ve, mae_m3s
        (None for a measure without a value) and ratings (of nse, rsr and
        pbias).

    Raises:
        ValueError: the observed flows can't be read (a missing column, a
            value that is not a number, a discharge below 0 or not finite, a
            month twice) or no month matches.
    """
    if not isinstance(result, Result):
        result = run(result)
    rows = _observed_rows(observed, missing_values)
    text = _core.evaluate(result._run, rows)
    if text is None:
        raise ValueError(
            f"{_observed_name(observed)}: no month of the observed flows "
            "matches a computed month (the computed years are those of the "
            "year labels)")
    return json.loads(text)


def calibrate(input: Input, observed: Any,
              k_range: Tuple[float, float] = (0, 2),
              objective: str = "nse", *,
              missing_values: Iterable[Any] = (),
              tolerance: float = 0.01) -> Calibration:
    """Fits the watershed coefficient K to observed flows.

    A scan of 201 K spaced evenly in ln(1 + K) over k_range, then grids
    ten times finer around the best down to the closing record's step;
    the same K and measures as ``kajiyama-batch calibrate --json``. A K at
    an end of the range is also a warning (UserWarning).

    Args:
        input: the input data file's path, or its bytes.
        observed: as for evaluate.
        missing_values: as for evaluate.
        k_range: the lowest and the highest K searched, from 0 (below 0 the
            runoff would exceed the rainfall) to 9999.99902.
        objective: the measure maximised: "nse" (Nash-Sutcliffe
            efficiency), "kge" (Kling-Gupta efficiency, 2009), "kge2012"
            (KGE′, 2012) or "lognse" (NSE of ln(Q + ε)).
        tolerance: how far below the best objective k_interval reaches.

    Raises:
        ValueError: k_range not low <= high or not K that the closing
            record holds from 0 to 9999.99902, another objective, a
            tolerance below 0, observed flows that can't be read, or no
            month to fit to.
        RunError: the input's run fails.
    """
    objectives = ("nse", "kge", "kge2012", "lognse")
    if objective not in objectives:
        raise ValueError(f"objective must be one of {', '.join(objectives)}, "
                         f"not {objective!r}")
    tolerance = float(tolerance)
    if not (math.isfinite(tolerance) and tolerance >= 0):
        raise ValueError(f"tolerance must be a finite number of at least 0, "
                         f"not {tolerance!r}")
    try:
        low, high = (float(k) for k in k_range)
    except (TypeError, ValueError):
        raise TypeError(
            f"k_range must be two numbers (low, high), not {k_range!r}"
        ) from None
    problem = _core.k_range_problem(low, high)
    if problem:
        raise ValueError(f"k_range={k_range!r}: {problem}")
    rows = _observed_rows(observed, missing_values)
    with _Job(input, None) as job:
        outcome, text = _core.calibrate(job.input_path, rows, low, high,
                                        objective, tolerance)
        if outcome == "run":
            # The reason, with the run's partial report and position.
            job.result(_core.run(*job.arguments()))
            raise RuntimeError("the run failed to load but then succeeded")
    if outcome == "fit":
        raise ValueError(f"{job.shown_input}: {text}")
    fit = json.loads(text)
    fit["k_interval"] = tuple(fit["k_interval"])
    calibration = Calibration(k_range=(low, high), **fit)
    if calibration.at_range_end:
        warnings.warn(
            f"K = {calibration.k:.5f} is the {calibration.at_range_end} end "
            f"of k_range={k_range!r}: the best K may lie beyond it",
            stacklevel=2)
    return calibration


# What follows is the package's own machinery.

class _Job:
    """The files of one run: the input's path (a private temporary file for
    bytes) and the report's (a private temporary file when none is asked
    for); the temporary files are removed at the end."""

    def __init__(self, input: Input, report: Any,
                 keep_report: bool = True) -> None:
        self._keep_report = keep_report
        self._temporary: List[str] = []
        self._bytes: Optional[bytes] = None
        if isinstance(input, (bytes, bytearray, memoryview)):
            self._bytes = bytes(input)
            self.given_input: Optional[str] = None
        elif isinstance(input, (str, os.PathLike)):
            self.given_input = os.fsdecode(input)
            _require_file(self.given_input)
        else:
            raise TypeError("input must be a path (str or os.PathLike) or "
                            f"the file's bytes, not {type(input).__name__}")
        self.given_report = None if report is None else os.fsdecode(report)
        if self.given_report is not None:
            _require_report(self.given_report)
        self.input_path = self.given_input or ""
        self.report_path = self.given_report or ""
        self.shown_input = self.given_input or _BYTES_NAME
        self.shown_report = self.given_report or _REPORT_NAME

    def __enter__(self) -> "_Job":
        if self._bytes is not None:
            self.input_path = self._temporary_file(".dat", self._bytes)
        if self.given_report is None and self._keep_report:
            self.report_path = self._temporary_file(".out", b"")
        return self

    def __exit__(self, *exc: Any) -> None:
        for path in self._temporary:
            try:
                os.unlink(path)
            except OSError:
                pass
        self._temporary = []

    def _temporary_file(self, suffix: str, data: bytes) -> str:
        descriptor, path = tempfile.mkstemp(suffix=suffix, dir=_scratch())
        self._temporary.append(path)
        with os.fdopen(descriptor, "wb") as file:
            file.write(data)
        return path

    def arguments(self) -> Tuple[str, str, str, str]:
        return (self.input_path, self.report_path, self.shown_input,
                self.shown_report)

    def report_bytes(self) -> bytes:
        try:
            with open(self.report_path, "rb") as file:
                return file.read()
        except OSError:
            return b""

    def result(self, data: Any) -> Result:
        """The Result of the run `data`, or its RunError raised."""
        report = self.report_bytes()
        if data.status != 0:
            findings = [Finding(*row) for row in data.diagnostics]
            failure = data.failure or {}
            first = findings[0] if findings else None
            raise RunError(
                code=failure.get("code", ""),
                message=failure.get("message", ""),
                file=first.file if first else self.shown_input,
                line=first.line if first else failure.get("line", 0),
                column=first.column if first else failure.get("column", 0),
                status=data.status, report=report, console=data.output,
                error_output=data.error, findings=findings)
        return Result(self.given_input, report, data)


_scratch_lock = threading.Lock()
_scratch_dir: Optional[str] = None


def _scratch() -> str:
    """The process's private directory for the temporary files of runs,
    made when first needed and removed when the interpreter exits (one
    directory rather than one per run, which some file systems are slow to
    remove)."""
    global _scratch_dir
    with _scratch_lock:
        if _scratch_dir is None or not os.path.isdir(_scratch_dir):
            _scratch_dir = tempfile.mkdtemp(prefix="kajiyama-")
            atexit.register(shutil.rmtree, _scratch_dir, True)
        return _scratch_dir


def _require_file(path: str) -> None:
    """FileNotFoundError or IsADirectoryError for a path that is no file,
    as open() raises them."""
    mode = os.stat(path).st_mode  # FileNotFoundError
    if stat.S_ISDIR(mode):
        raise IsADirectoryError(21, "Is a directory", path)


def _require_report(path: str) -> None:
    """ValueError for a report path that names a device or a pipe, whose
    bytes can't be read back."""
    try:
        mode = os.stat(path).st_mode
    except OSError:
        return  # the run creates it, or says why it can't
    if not (stat.S_ISREG(mode) or stat.S_ISDIR(mode)):
        raise ValueError(f"{path}: the report must be a file, not a device "
                         "or a pipe")


_warned = False


def _warn_pandas_missing() -> None:
    global _warned
    if not _warned:
        _warned = True
        warnings.warn(PANDAS_MISSING, stacklevel=4)


def _table(columns: Mapping[str, list], types: Mapping[str, str]) -> Table:
    """A table of the core's columns: a DataFrame with the column types
    `types` (text in the others), or without pandas a list of dicts."""
    if _pandas is None:
        _warn_pandas_missing()
        names = list(columns)
        return [dict(zip(names, row)) for row in zip(*columns.values())]
    return _pandas.DataFrame(
        {name: _numpy.array(values, dtype=types.get(name, object))
         for name, values in columns.items()}, copy=False)


def _observed_name(observed: Any) -> str:
    if isinstance(observed, (str, os.PathLike)):
        return os.fsdecode(observed)
    return "observed"


def _observed_rows(observed: Any, missing_values: Iterable[Any] = ()
                   ) -> List[Tuple[int, int, float]]:
    """The (year, month, discharge) rows of observed flows with a
    discharge, read by the batch's reader of observed-flows tables with the
    codes ``missing_values`` declared missing: a path is read as it is; a
    DataFrame or rows are that table."""
    codes = [_csv_value(code) for code in missing_values]
    if isinstance(observed, (str, os.PathLike)):
        path = _observed_name(observed)
        _require_file(path)
        with open(path, "rb") as file:
            data = file.read()
        rows, line, column, message = _core.read_observed(data, codes)
        if message:
            where = path
            if line:
                where += f":{line}" + (f":{column}" if column else "")
            raise ValueError(f"{where}: error: {message}")
        return rows
    if _pandas is not None and isinstance(observed, _pandas.DataFrame):
        names = [str(name) for name in observed.columns]
        records = observed.itertuples(index=False, name=None)
        where = "observed DataFrame"
    elif isinstance(observed, Iterable) and not isinstance(observed, Mapping):
        records_list = [dict(row) for row in observed]
        names = list(records_list[0]) if records_list else []
        records = (tuple(row.get(n) for n in names) for row in records_list)
        where = "observed rows"
    else:
        raise TypeError("observed must be a DataFrame, a CSV path or rows "
                        f"with {', '.join(_OBSERVED_COLUMNS)}, not "
                        f"{type(observed).__name__}")
    missing = [n for n in _OBSERVED_COLUMNS if n not in names]
    if missing:
        raise ValueError(f"{where}: no column {', '.join(missing)} (the "
                         f"columns are {', '.join(_OBSERVED_COLUMNS)})")
    index = [names.index(n) for n in _OBSERVED_COLUMNS]
    text = io.StringIO()
    writer = csv.writer(text, lineterminator="\n")
    writer.writerow(_OBSERVED_COLUMNS)
    for record in records:
        writer.writerow([_csv_value(record[i]) for i in index])
    rows, line, _, message = _core.read_observed(text.getvalue().encode(),
                                                 codes)
    if message:
        # Line 2 of the table is the first row.
        raise ValueError(f"{where}: row {line - 2}: {message}")
    return rows


def _csv_value(value: Any) -> str:
    """A value of an observed table as the CSV field that reads back to it:
    empty for a missing one, the shortest digits of a float."""
    if value is None:
        return ""
    if isinstance(value, float) or type(value).__name__.startswith("float"):
        number = float(value)
        if math.isnan(number):
            return ""
        # 1981.0 of a column with gaps reads as the year 1981.
        return str(int(number)) if number.is_integer() else repr(number)
    if _pandas is not None and value is _pandas.NA:
        return ""
    return str(value)

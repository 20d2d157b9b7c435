"""Without pandas the module still imports and runs: the tables are lists
of dicts, and a warning says how to get DataFrames."""

import json
import os
import subprocess
import sys

import kajiyama
from conftest import HANTAN, OBSERVED, package_environment

WITHOUT_PANDAS = """
import json, sys, warnings
sys.modules["pandas"] = None  # import pandas now fails
import kajiyama
with warnings.catch_warnings(record=True) as caught:
    warnings.simplefilter("always")
    result = kajiyama.run(sys.argv[1])
    tables = {name: getattr(result, name)
              for name in ("stations", "runoff", "summary", "annual")}
    rows = [{"year": r["year"], "month": r["month"],
             "discharge_m3s": r["discharge_m3s"]} for r in tables["runoff"]]
print(json.dumps({
    "have_pandas": kajiyama.HAVE_PANDAS,
    "warnings": [str(w.message) for w in caught],
    "tables": tables,
    "types": sorted({type(t).__name__ for t in tables.values()}),
    "evaluate": kajiyama.evaluate(result, sys.argv[2]),
    "evaluate_rows": kajiyama.evaluate(result, rows),
}))
"""


def test_without_pandas_the_tables_are_lists_of_dicts():
    done = subprocess.run(
        [sys.executable, "-c", WITHOUT_PANDAS, str(HANTAN), str(OBSERVED)],
        capture_output=True, check=True, env=package_environment())
    got = json.loads(done.stdout)
    assert got["have_pandas"] is False
    assert got["warnings"] == [kajiyama.PANDAS_MISSING]
    assert "python3-pandas" in kajiyama.PANDAS_MISSING
    assert got["types"] == ["list"]
    result = kajiyama.run(HANTAN)
    for name in ("stations", "runoff", "summary", "annual"):
        frame = getattr(result, name)
        # The same rows, the numbers the float32 values widened.
        assert got["tables"][name] == [
            {column: (value.item() if hasattr(value, "item") else value)
             for column, value in row.items()}
            for row in frame.to_dict("records")], name
    measures = kajiyama.evaluate(result, OBSERVED)
    assert got["evaluate"] == measures
    # The computed flows as observed ones: a perfect fit.
    assert got["evaluate_rows"]["nse"] == 1.0
    assert got["evaluate_rows"]["months"] == len(result.runoff)

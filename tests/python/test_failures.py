"""Every way a run can fail is a Python exception with the failure's code
and position, and bad arguments are clear exceptions, never a crash."""

import os

import pytest

import kajiyama
from conftest import DATA, HANTAN, run_batch, run_console

THREE = (DATA / "three_stations.dat").read_bytes()
LINES = THREE.split(b"\n")


def edited(line, old, new):
    """three_stations.dat with `old` replaced by `new` on line `line`."""
    lines = list(LINES)
    assert old in lines[line - 1]
    lines[line - 1] = lines[line - 1].replace(old, new, 1)
    return b"\n".join(lines)


def first(count):
    return b"\n".join(LINES[:count]) + b"\n"


# name, input bytes, code, line, column, status, the message's text.
FAILURES = [
    ("watershed area not a number", edited(2, b"250.000", b"25x.000"),
     "F6103", 2, 6, 1, "invalid REAL"),
    ("rainfall not a number", edited(8, b" 30.0", b" 3x.0"),
     "F6103", 8, 22, 1, "invalid REAL"),
    ("file ends before a continuation flag", first(9),
     "F6501", 10, 0, 1, "end of file encountered"),
    ("file ends before the closing record", first(26),
     "F6501", 27, 0, 1, "end of file encountered"),
    ("file ends inside the year rows", first(8),
     "", 9, 0, 1, "the file ends before year row 3 of 3"),
    ("station number above 10", edited(4, b"    7", b"   11"),
     "", 4, 0, 1, "station number 11 is outside 1 to 10"),
    ("more than 30 years", edited(6, b"    3   120", b"   31   120"),
     "", 6, 0, 1, "year count 31 of a station block is above 30"),
    ("zero watershed area", edited(2, b"250.000", b"  0.000"),
     "M6103", 0, 0, 131, "floating-point error: divide by 0"),
    ("empty file", b"",
     "F6501", 1, 0, 1, "end of file encountered"),
]


@pytest.mark.parametrize("name,data,code,line,column,status,message",
                         FAILURES, ids=[case[0] for case in FAILURES])
def test_a_failure_is_raised_with_its_code_and_position(
        tmp_path, name, data, code, line, column, status, message):
    path = tmp_path / "case.dat"
    path.write_bytes(data)
    with pytest.raises(kajiyama.RunError) as caught:
        kajiyama.run(path)
    error = caught.value
    assert (error.code, error.line, error.column, error.status,
            error.message) == (code, line, column, status, message)
    assert error.file == str(path)
    # The same run from bytes names the input <bytes>.
    with pytest.raises(kajiyama.RunError) as from_bytes:
        kajiyama.run(data)
    assert from_bytes.value.file == "<bytes>"
    assert from_bytes.value.report == error.report
    # What the console program and kajiyama-batch do with the same file.
    console = run_console(path, tmp_path / "console")
    assert console.status == status
    assert error.report == console.report
    assert console.error.endswith(b"\r\n- " + message.encode() + b"\r\n")
    batch = run_batch("run", "--out-dir", tmp_path / "batch", path)
    assert batch.stderr.decode().splitlines()[:-1] == str(error).splitlines()


def test_bytes_that_are_no_input_data_file():
    data = (DATA / "hostile/garbage.bin").read_bytes()
    with pytest.raises(kajiyama.RunError) as caught:
        kajiyama.run(data)
    assert caught.value.code.startswith("F")
    assert caught.value.file == "<bytes>"
    assert caught.value.line >= 1


def test_a_report_that_can_not_be_opened(tmp_path):
    report = tmp_path / "missing-directory" / "x.out"
    with pytest.raises(kajiyama.RunError) as caught:
        kajiyama.run(HANTAN, report=report)
    error = caught.value
    assert (error.code, error.file, error.line, error.status) == (
        "F6416", str(report), 0, 1)
    assert str(error) == f"{report}: error: F6416 file not found"


@pytest.mark.parametrize("call", [
    lambda path: kajiyama.run(path),
    lambda path: kajiyama.check(path),
    lambda path: kajiyama.run_many([HANTAN, path]),
    lambda path: kajiyama.calibrate(path, kajiyama_observed()),
], ids=["run", "check", "run_many", "calibrate"])
def test_paths_that_are_no_file(tmp_path, call):
    with pytest.raises(FileNotFoundError) as missing:
        call(tmp_path / "nothing.dat")
    assert missing.value.filename == str(tmp_path / "nothing.dat")
    with pytest.raises(IsADirectoryError) as directory:
        call(tmp_path)
    assert directory.value.filename == str(tmp_path)


def kajiyama_observed():
    return str(HANTAN.parent / "hantan_observed_synthetic.csv")


@pytest.mark.parametrize("bad", [None, 12, 1.5, ["a.dat"], {"a": 1}])
def test_an_input_of_another_type(bad):
    with pytest.raises(TypeError, match="input must be a path"):
        kajiyama.run(bad)


def test_a_report_that_is_a_device_is_refused():
    if not os.path.exists("/dev/null"):
        pytest.skip("no /dev/null")
    with pytest.raises(ValueError, match="must be a file"):
        kajiyama.run(HANTAN, report="/dev/null")


def test_the_report_is_a_directory(tmp_path):
    with pytest.raises(kajiyama.RunError) as caught:
        kajiyama.run(HANTAN, report=tmp_path)
    assert caught.value.code == "F6414"
    assert caught.value.file == str(tmp_path)


def test_a_run_error_survives_pickling():
    # As it does passing from a process pool's worker to its caller.
    import pickle
    with pytest.raises(kajiyama.RunError) as caught:
        kajiyama.run(FAILURES[1][1])
    caught.value.add_note("in a worker")
    copy = pickle.loads(pickle.dumps(caught.value))
    assert str(copy) == str(caught.value)
    assert copy.__notes__ == ["in a worker"]
    assert vars(copy) == vars(caught.value)

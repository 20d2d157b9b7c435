"""kajiyama.run against the console program: the same report bytes, the
same console output and exit status, for runs that succeed and runs that
fail."""

import pytest

import kajiyama
from conftest import HANTAN, run_console


def test_the_example_gives_its_golden_report():
    result = kajiyama.run(HANTAN)
    assert result.report == (HANTAN.parent / "hantan.out").read_bytes()
    assert result.status == 0
    assert result.input == str(HANTAN)
    assert result.name == "HANTAN RIVER AT HANTAN BRIDGE 한탄강 한탄교"
    # "    1  2443.700" and "   12   0.35000" of examples/hantan.dat.
    assert (result.area, result.coefficient) == (2443.7, 0.35)
    assert result.console.endswith(b"\r\nStop - Program terminated.\r\n\r\n")


def test_every_input_runs_as_the_console_program_runs_it(all_inputs,
                                                          tmp_path):
    banner = None
    failed = 0
    for number, path in enumerate(all_inputs):
        console = run_console(path, tmp_path / str(number))
        try:
            result = kajiyama.run(path)
        except kajiyama.RunError as error:
            failed += 1
            assert console.status == error.status != 0, path
            assert error.report == console.report, path
            assert console.output.endswith(error.console), path
            if error.code:
                assert b"run-time error " + error.code.encode() in console.error
            continue
        assert console.status == 0, path
        assert result.report == console.report, path
        # The console program shows its start banner and prompts first,
        # the same bytes for every input; then what the run shows.
        assert console.output.endswith(result.console), path
        head = console.output[:-len(result.console)]
        assert banner in (None, head), path
        banner = head
    assert failed > 0, "the generated inputs include failing runs"
    assert b"RUNOFF HIGHT CALCULATION BY KAJIYAMA METHOD" in banner


def test_bytes_run_as_their_file(tmp_path):
    result = kajiyama.run(HANTAN.read_bytes())
    assert result.input is None
    assert result.report == (HANTAN.parent / "hantan.out").read_bytes()


@pytest.mark.parametrize("kind", [str, __import__("pathlib").Path])
def test_the_report_is_written_where_asked(tmp_path, kind):
    target = tmp_path / "hantan.out"
    target.write_bytes(b"x" * 100000)  # replaced, not kept at its length
    result = kajiyama.run(kind(str(HANTAN)), report=kind(str(target)))
    assert target.read_bytes() == result.report
    assert result.report == (HANTAN.parent / "hantan.out").read_bytes()


def test_a_failed_run_leaves_its_partial_report_where_asked(tmp_path):
    bad = tmp_path / "bad.dat"
    lines = HANTAN.read_bytes().split(b"\n")
    bad.write_bytes(b"\n".join(lines[:9]) + b"\n")  # inside the year rows
    report = tmp_path / "bad.out"
    with pytest.raises(kajiyama.RunError) as caught:
        kajiyama.run(bad, report=report)
    console = run_console(bad, tmp_path / "console")
    assert report.read_bytes() == caught.value.report == console.report
    assert len(caught.value.report) > 0


def test_no_temporary_file_is_left_behind():
    kajiyama.run(HANTAN.read_bytes())
    with pytest.raises(kajiyama.RunError):
        kajiyama.run(b"not an input data file\n")
    assert __import__("os").listdir(kajiyama._scratch()) == []

"""kajiyama.check gives the findings of kajiyama-batch check."""

import pytest

import kajiyama
from conftest import DATA, run_batch

THREE = (DATA / "three_stations.dat").read_bytes()


def edited(line, old, new):
    lines = THREE.split(b"\n")
    assert old in lines[line - 1]
    lines[line - 1] = lines[line - 1].replace(old, new, 1)
    return b"\n".join(lines)


# Files with findings of each kind: name, bytes.
SLIPS = [
    ("clean", THREE),
    ("rainfall not a number", edited(8, b" 30.0", b" 3x.0")),
    ("a TAB in a year row", edited(8, b"   2.5", b"\t  2.5")),
    ("a comma for a decimal point", edited(8, b" 30.0", b" 30,0")),
    ("zero watershed area", edited(2, b"250.000", b"  0.000")),
    ("garbage", (DATA / "hostile/garbage.bin").read_bytes()),
    ("empty", b""),
]


def subcommand_lines(path):
    done = run_batch("check", path)
    return done.stdout.decode().splitlines(), done.returncode


@pytest.mark.parametrize("name,data", SLIPS, ids=[s[0] for s in SLIPS])
def test_the_findings_are_the_subcommands(tmp_path, name, data):
    path = tmp_path / "case.dat"
    path.write_bytes(data)
    findings = kajiyama.check(path)
    lines, status = subcommand_lines(path)
    assert [str(finding) for finding in findings] == lines
    assert status == (1 if any(f.severity == "error" for f in findings)
                      else 3 if findings else 0)
    # From bytes: the same findings, named <bytes>.
    from_bytes = kajiyama.check(data)
    assert [f.file for f in from_bytes] == ["<bytes>"] * len(findings)
    assert [(f.line, f.column, f.severity, f.text) for f in from_bytes] == [
        (f.line, f.column, f.severity, f.text) for f in findings]


def test_the_findings_of_the_project_and_generated_inputs(all_inputs):
    for path in all_inputs:
        lines, _ = subcommand_lines(path)
        assert [str(f) for f in kajiyama.check(path)] == lines, path


def test_a_finding_is_placed_at_its_field(tmp_path):
    path = tmp_path / "rain.dat"
    path.write_bytes(edited(8, b" 30.0", b" 3x.0"))
    finding = kajiyama.check(path)[0]
    assert (finding.file, finding.line, finding.column, finding.severity) == (
        str(path), 8, 22, "error")
    assert finding.text.startswith("F6103 ")
    assert str(finding).startswith(f"{path}:8:22: error: F6103 ")


def test_a_clean_file_has_no_findings():
    assert kajiyama.check(THREE) == []

"""What the tests of the Python module share: the built programs, run in a
temporary directory, and the input data files they are compared on."""

import os
import pathlib
import shutil
import subprocess
import sys

import pytest

SOURCE = pathlib.Path(os.environ.get(
    "KAJIYAMA_SOURCE_DIR", pathlib.Path(__file__).resolve().parents[2]))
BINARY = os.environ.get("KAJIYAMA_BINARY", str(SOURCE / "build/kajiyama"))
BATCH = os.environ.get("KAJIYAMA_BATCH_BINARY",
                       str(SOURCE / "build/kajiyama-batch"))
EXAMPLES = SOURCE / "examples"
DATA = SOURCE / "tests/data"
HANTAN = EXAMPLES / "hantan.dat"
OBSERVED = EXAMPLES / "hantan_observed_synthetic.csv"

# The input data files of the project: the example and the test data.
PROJECT_INPUTS = [HANTAN] + sorted(DATA.glob("*.dat"))
GENERATED_COUNT = 60


class ConsoleRun:
    """What the console program did with one input: its standard output
    and error, its exit status and the report it left (None if none)."""

    def __init__(self, output, error, status, report):
        self.output = output
        self.error = error
        self.status = status
        self.report = report


def run_console(input_path, directory):
    """Runs build/kajiyama in `directory` on a copy of the input named
    in.dat, the report named out.out (the answers fit the prompts' 80
    bytes whatever the input's path)."""
    directory = pathlib.Path(directory)
    directory.mkdir(parents=True, exist_ok=True)
    shutil.copyfile(input_path, directory / "in.dat")
    report = directory / "out.out"
    if report.exists():
        report.unlink()
    done = subprocess.run([BINARY], input=b"in.dat\nout.out\n",
                          capture_output=True, cwd=directory, timeout=60)
    return ConsoleRun(done.stdout, done.stderr, done.returncode,
                      report.read_bytes() if report.exists() else None)


def package_environment():
    """The environment of a child interpreter that imports the package
    these tests import, whatever its working directory."""
    import kajiyama
    package = os.path.dirname(os.path.dirname(os.path.abspath(
        kajiyama.__file__)))
    environment = dict(os.environ)
    environment["PYTHONPATH"] = os.pathsep.join(
        [package] + [p for p in [environment.get("PYTHONPATH")] if p])
    return environment


def run_batch(*arguments, cwd=None):
    """Runs build/kajiyama-batch; its standard output, error and status."""
    done = subprocess.run([BATCH, *map(str, arguments)], capture_output=True,
                          cwd=cwd, timeout=300)
    return done


@pytest.fixture(scope="session")
def generated(tmp_path_factory):
    """Input data files of every shape from tools/generate_cases.py, about
    one in five a file the run fails on."""
    directory = tmp_path_factory.mktemp("generated")
    subprocess.run([sys.executable, str(SOURCE / "tools/generate_cases.py"),
                    str(directory), str(GENERATED_COUNT), "20261218"],
                   check=True)
    return sorted(directory.glob("case-*.dat"))


@pytest.fixture(scope="session")
def all_inputs(generated):
    return PROJECT_INPUTS + generated

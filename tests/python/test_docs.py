"""docs/python.md's examples run as written and print what it says."""

import os
import re
import shutil
import subprocess
import sys

import pytest

from conftest import EXAMPLES, SOURCE, package_environment

PAGE = (SOURCE / "docs/python.md").read_text(encoding="utf-8")
BLOCKS = re.findall(r"```(\w*)\n(.*?)```", PAGE, re.S)
PYTHON = [code for kind, code in BLOCKS if kind == "python"]


def run_in(directory, code):
    shutil.copytree(EXAMPLES, directory / "examples")
    (directory / "example.py").write_text(code, encoding="utf-8")
    return subprocess.run([sys.executable, "example.py"], cwd=directory,
                          capture_output=True, text=True, timeout=300,
                          env=package_environment())


def test_the_first_example_runs(tmp_path):
    done = run_in(tmp_path, PYTHON[0])
    assert done.returncode == 0, done.stderr


def test_the_worked_example_prints_and_draws_what_the_page_says(tmp_path):
    pytest.importorskip("matplotlib", reason="the example draws with it")
    code = PYTHON[1]
    done = run_in(tmp_path, code)
    assert done.returncode == 0, done.stderr
    # The block after "It prints" is the output.
    after = PAGE[PAGE.index(code) + len(code):]
    printed = re.search(r"It prints\n\n```\n(.*?)```", after, re.S).group(1)
    assert done.stdout == printed
    picture = (tmp_path / "hantan-hydrograph-python.png").read_bytes()
    assert picture.startswith(b"\x89PNG\r\n\x1a\n")
    assert len(picture) > 20000

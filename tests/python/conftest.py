"""Shared pieces of the Python tests: the module and the program of one optimised build tree.

ABERLY_BUILD_DIR names the tree (default build/package, the tree scripts/package.sh builds);
its python/ folder is put first on sys.path, so `import aberly` takes the module built there.
"""
import os
import pathlib
import subprocess
import sys

import pytest

ROOT = pathlib.Path(__file__).resolve().parents[2]
BUILD = pathlib.Path(os.environ.get("ABERLY_BUILD_DIR", ROOT / "build" / "package")).resolve()
DATA = ROOT / "tests" / "data"
PROGRAM = BUILD / "bin" / "aberly"

sys.path.insert(0, str(BUILD / "python"))


def run_program(*args, program=PROGRAM):
    """Runs the command-line program; returns the finished process (text output)."""
    return subprocess.run([str(program), *map(str, args)], capture_output=True, text=True,
                          timeout=120)


def program_error(*args, program=PROGRAM, status=1):
    """The one-line message the command line fails with (exit status 1 for a file or plot that
    fails, 2 for a wrong call), without its "aberly: " prefix."""
    run = run_program(*args, program=program)
    assert run.returncode == status, run
    assert run.stderr.startswith("aberly: ") and run.stderr.endswith("\n"), run.stderr
    return run.stderr[len("aberly: "):-1]


@pytest.fixture
def data():
    return DATA

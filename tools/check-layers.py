#!/usr/bin/env python3
"""Fails when a source under src/ includes a header of a layer above its own.

Each folder under src/ (each room of src/batch/) is a layer; LAYERS lists
them from the ground up with the layers each one builds on directly, as
their CMakeLists.txt declare. A file may include headers of its own layer
and of every layer it builds on, directly or through others.

    tools/check-layers.py [SRC_DIR]
"""
import pathlib
import re
import sys

LAYERS = {
    "arithmetic": [],
    "encoding": [],
    "records": ["arithmetic", "encoding"],
    "watershed": ["records"],
    "input": ["watershed"],
    "stations": ["input", "watershed"],
    "runoff": ["watershed"],
    "run": ["stations", "runoff"],
    "batch/diagnostics": ["records"],
    "batch/files": ["batch/diagnostics"],
    "batch/results": ["batch/diagnostics", "run"],
    "batch/outputs": ["batch/results"],
    "batch/inputs": ["batch/outputs", "batch/files"],
    "batch/fit": ["batch/inputs"],
    "batch/runner": ["batch/inputs"],
    "batch/thiessen": ["batch/inputs"],
    "batch/commands": ["batch/runner", "batch/fit", "batch/thiessen"],
    "python": ["batch/runner", "batch/fit"],
    "wasm": ["batch/inputs"],
}

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def below(layer, seen=None):
    """The layers `layer` may include from, itself included."""
    seen = set() if seen is None else seen
    if layer in seen:
        return seen
    seen.add(layer)
    for lower in LAYERS[layer]:
        below(lower, seen)
    return seen


def layer_of(relative):
    """The layer of a path relative to src/: the longest listed prefix."""
    parts = pathlib.PurePosixPath(relative).parts
    for length in range(len(parts) - 1, 0, -1):
        name = "/".join(parts[:length])
        if name in LAYERS:
            return name
    return None


def main():
    src = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else "src")
    problems = []
    for path in sorted(src.rglob("*")):
        if path.suffix not in (".h", ".cpp", ".cc"):
            continue
        relative = path.relative_to(src).as_posix()
        own = layer_of(relative)
        if own is None:
            problems.append(f"{path}: in no layer of tools/check-layers.py")
            continue
        allowed = below(own)
        for number, line in enumerate(path.read_text(errors="replace").splitlines(), 1):
            match = INCLUDE.match(line)
            if not match or "/" not in match.group(1):
                continue
            target = layer_of(match.group(1))
            if target is None or target in allowed:
                continue
            problems.append(
                f"{path}:{number}: error: layer {own} includes "
                f"{match.group(1)} of layer {target}, which is not below it")
    for problem in problems:
        print(problem, file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())

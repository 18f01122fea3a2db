"""The notebooks of doc/ run from top to bottom in a fresh Python kernel, as
a reader runs them, each cell's output compared with the one the notebook
holds: the text it printed and the value it showed as written, a figure as
a figure (its pixels depend on matplotlib's version, not on the values).

    notebooks_test.py DOC_FOLDER

The kernel is ipykernel's in the Python running this; the module is the one
on PYTHONPATH.  Prints each notebook's time; fails naming the cell and both
outputs.
"""
import difflib
import glob
import os
import sys
import tempfile
import time

import nbformat
from nbclient import NotebookClient

# A cell's run, however slow the machine, is far below this.
CELL_SECONDS = 600


def shown(cell):
    """The outputs of a code cell as (kind, text): streams joined by name,
    a figure as ("image/png", None)."""
    outputs = []
    for output in cell.get("outputs", []):
        if output.output_type == "stream":
            if outputs and outputs[-1][0] == output.name:
                outputs[-1] = (output.name, outputs[-1][1] + output.text)
            else:
                outputs.append((output.name, output.text))
        elif output.output_type in ("execute_result", "display_data"):
            data = output.get("data", {})
            outputs.append(("image/png", None) if "image/png" in data else
                           ("text/plain", data.get("text/plain")))
        else:
            outputs.append(("error", f"{output.ename}: {output.evalue}"))
    return outputs


def differences(path, scratch):
    stored = nbformat.read(path, as_version=4)
    run = nbformat.read(path, as_version=4)
    # Files a notebook writes go to the scratch folder, never into doc/.
    NotebookClient(run, timeout=CELL_SECONDS, kernel_name="python3", allow_errors=True,
                   resources={"metadata": {"path": scratch}}).execute()
    found = []
    for number, (before, after) in enumerate(zip(stored.cells, run.cells), start=1):
        if before.cell_type != "code":
            continue
        want, got = shown(before), shown(after)
        if want != got:
            diff = difflib.unified_diff([repr(o) for o in want], [repr(o) for o in got],
                                        "stored", "run", lineterm="")
            found.append(f"{os.path.basename(path)}, cell {number}:\n" + "\n".join(diff))
    return found


def main(folder):
    notebooks = sorted(glob.glob(os.path.join(folder, "*.ipynb")))
    if not notebooks:
        raise SystemExit(f"notebooks_test.py: no notebook in {folder}")
    # The kernel runs in a scratch folder: a relative PYTHONPATH would name another.
    os.environ["PYTHONPATH"] = os.pathsep.join(
        os.path.abspath(p) for p in os.environ.get("PYTHONPATH", "").split(os.pathsep) if p)
    failed = []
    for path in notebooks:
        started = time.monotonic()
        with tempfile.TemporaryDirectory() as scratch:
            found = differences(path, scratch)
        print(f"{os.path.basename(path)}: {'differs' if found else 'same'}, "
              f"{time.monotonic() - started:.1f} s")
        failed += found
    for difference in failed:
        print(difference, file=sys.stderr)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))

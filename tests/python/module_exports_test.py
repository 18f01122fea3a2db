"""The compiled module exports its entry point and nothing of the program's
own: the components it links keep their functions to themselves, so that
another extension in the same Python with a function of the same name, or
a newer copy of the module, keeps its own.

    module_exports_test.py MODULE NM

What the module's code instantiates of the standard library is the
library's, exported as libstdc++ declares it, and allowed.
"""
import re
import subprocess
import sys

ENTRY_POINT = "PyInit__native"
# Mangled names in namespace std: functions, members, typeinfo, vtables,
# guards and the static locals of its functions.
STANDARD_LIBRARY = re.compile(r"_Z(?:T[ISV]|GV|Z)?N?K?St")


def exported(module, nm):
    """The names the module's dynamic symbol table defines, mangled."""
    listing = subprocess.run([nm, "-D", "--defined-only", module], check=True,
                             capture_output=True, text=True).stdout
    return [line.split()[-1] for line in listing.splitlines() if line.strip()]


def main():
    module, nm = sys.argv[1:3]
    names = exported(module, nm)
    own = [name for name in names if name != ENTRY_POINT and not STANDARD_LIBRARY.match(name)]
    if ENTRY_POINT not in names:
        sys.exit(f"module_exports_test: {module} does not export {ENTRY_POINT}")
    if own:
        shown = "\n  ".join(own[:20])
        sys.exit(f"module_exports_test: {module} exports {len(own)} of its own symbols:\n  {shown}")
    print(f"{len(names)} exported: {ENTRY_POINT} and {len(names) - 1} of the standard library's")


main()

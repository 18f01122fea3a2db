#!/usr/bin/env python3
"""Usage: include_order_test.py SRC_DIR

Holds the sources to the layout their build files state: every file lives in a
component's folder, and a component includes only itself and the components
that its CMakeLists.txt links, directly or through them, so that includes run
one way.  The links themselves must form no cycle.  Prints one line for each
include out of order and exits 1, or exits 0 when there is none.
"""
import pathlib
import re
import sys

COMPONENT = re.compile(r"logistic_map_component\(\s*logistic_map_(\w+)(.*?)\)", re.S)
LINKS = re.compile(r"\bLINKS\b(.*)", re.S)
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def declared_links(src):
    """Each component's folder name -> the components it links directly."""
    links = {}
    for build_file in sorted(src.glob("*/CMakeLists.txt")):
        for name, arguments in COMPONENT.findall(build_file.read_text()):
            listed = LINKS.search(arguments)
            words = listed.group(1).split() if listed else []
            links[name] = {w.removeprefix("logistic_map_") for w in words
                           if w.startswith("logistic_map_")}
            if name != build_file.parent.name:
                raise SystemExit(f"{build_file}: declares logistic_map_{name}, not its folder's component")
    return links


def below(component, links, path=()):
    """The components that `component` may include, its own folder not counted."""
    if component in path:
        raise ValueError("the components link in a cycle: " + " -> ".join(path + (component,)))
    reachable = set()
    for lower in links.get(component, ()):
        reachable |= {lower} | below(lower, links, path + (component,))
    return reachable


def faults(src):
    links = declared_links(src)
    for path in sorted(src.iterdir()):
        if path.is_file() and path.name != "CMakeLists.txt":
            yield f"{path}: a source file outside any component's folder"
        elif path.is_dir() and path.name not in links:
            yield f"{path}: a folder that no CMakeLists.txt declares a component"
    for component in sorted(links):
        try:
            allowed = below(component, links) | {component}
        except ValueError as cycle:
            yield str(cycle)
            return
        for source in sorted((src / component).rglob("*")):
            if source.suffix not in (".h", ".cpp"):
                continue
            for included in INCLUDE.findall(source.read_text()):
                folder = included.split("/")[0] if "/" in included else None
                if folder not in allowed:
                    yield (f"{source}: includes \"{included}\", but {component} may include only "
                           + ", ".join(sorted(allowed)))
                elif not (src / included).is_file():
                    yield f"{source}: includes \"{included}\", which is not in {src}"


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__.strip().splitlines()[0])
    found = list(faults(pathlib.Path(sys.argv[1])))
    for fault in found:
        print(fault)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())

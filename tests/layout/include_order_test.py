#!/usr/bin/env python3
"""Usage: include_order_test.py SRC_DIR

Holds the sources to the layout their build files state: every file lives in a
component's folder, and a component includes only itself and the components
that its CMakeLists.txt links, directly or through them, so that includes run
one way.  The links themselves must form no cycle, and the order drawn in
doc/source-layout.md beside SRC_DIR (its first block, "a, b -> c, d;") lets
each component reach the very components its links do.  Prints one line for
each fault and exits 1, or exits 0 when there is none.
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


def drawn_links(layout):
    """The first block of the layout page, "a, b -> c, d; ..." -> each a's links."""
    block = re.search(r"^```\n(.*?)^```", layout, re.M | re.S)
    links = {}
    for clause in block.group(1).replace("\n", " ").split(";") if block else []:
        if "->" not in clause:
            continue
        higher, lower = clause.split("->")
        for name in (w.strip() for w in higher.split(",")):
            links.setdefault(name, set()).update(w.strip() for w in lower.split(","))
    return links


def drawing_faults(src, links):
    page = src.parent / "doc" / "source-layout.md"
    if not page.is_file():
        return
    drawn = drawn_links(page.read_text())
    for component in sorted(links):
        reach = below(component, links) & set(links)
        try:
            shown = below(component, drawn)
        except ValueError as cycle:
            yield f"{page}: {cycle}"
            return
        if reach != shown:
            yield (f"{page}: draws {component} reaching {', '.join(sorted(shown)) or 'nothing'}, "
                   f"its links reach {', '.join(sorted(reach)) or 'nothing'}")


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
    yield from drawing_faults(src, links)


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__.strip().splitlines()[0])
    found = list(faults(pathlib.Path(sys.argv[1])))
    for fault in found:
        print(fault)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())

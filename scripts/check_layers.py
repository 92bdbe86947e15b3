#!/usr/bin/env python3
"""Fails on an include that goes up or sideways between the folders of src/.

A folder may include only folders of a lower rank; folders of one rank never include each
other. Anything upward goes through a std::function port that shell/ wires.
"""
import pathlib
import re
import sys

RANKS = [
    ["platform"],
    ["schema"],
    ["core"],
    ["catalogue"],
    ["movements"],
    ["receiving", "issuing"],
    ["stock", "purchasing", "queries", "printing", "labels_climate"],
    ["department"],
    ["admin"],
    ["shell"],
]
RANK = {folder: i for i, group in enumerate(RANKS) for folder in group}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"/]+)/[^"]+"', re.MULTILINE)


def check(src: pathlib.Path) -> list[str]:
    faults = []
    for path in sorted(src.rglob("*")):
        if path.suffix not in (".h", ".cpp", ".inc") or path.parent == src:
            continue
        folder = path.relative_to(src).parts[0]
        if folder not in RANK:
            faults.append(f"{path}: folder '{folder}' has no place in the layer order")
            continue
        for target in INCLUDE.findall(path.read_text(encoding="utf-8")):
            if target == folder or target not in RANK:
                continue
            if RANK[target] >= RANK[folder]:
                kind = "sideways" if RANK[target] == RANK[folder] else "upward"
                faults.append(f"{path}: includes {target}/ ({kind})")
    return faults


def main() -> int:
    src = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parent.parent / "src")
    faults = check(src)
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())

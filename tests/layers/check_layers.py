#!/usr/bin/env python3
"""Fails when a source file includes a folder above its own, or when
charset/ includes anything but Qt Core, the standard library and itself.

The product folders, lowest first: charset, platform, services, classlib,
datamodel, olddata, tokens, link, app, pages. A file may include its own
folder and the folders below it; app/main.cpp alone may include pages/,
which it wires into the application.

charset/ links Qt Core alone, so that nothing in it can reach a font or a
widget: it may include its own headers (and a generated file beside it),
standard and C headers, and Qt Core's headers (<QtCore/...>, or a bare
<QName> that Qt Core's include folder holds), nothing of another Qt module
or library.

Usage: check_layers.py [--qtcore DIR] [ROOT]
  ROOT   the source tree (default .)
  DIR    Qt Core's include folder (the one holding QString); found under
         /usr/include when not given
Prints one line per fault and fails when there is one, or when ROOT holds
no sources of those folders.
"""
import argparse
import pathlib
import re
import sys

LAYERS = ["charset", "platform", "services", "classlib", "datamodel", "olddata", "tokens", "link", "app", "pages"]
ALLOWED = {("app/main.cpp", "pages")}
SOURCES = {".h", ".hpp", ".cpp", ".cc", ".inc"}
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
STANDARD = re.compile(r"^[a-z][a-z0-9_]*(\.h)?$")


def find_qtcore():
    for pattern in ("*/qt6/QtCore", "qt6/QtCore"):
        for found in sorted(pathlib.Path("/usr/include").glob(pattern)):
            if (found / "QString").is_file():
                return found
    return None


class CharsetRule:
    """What charset/ may include."""

    def __init__(self, qtcore):
        self.qtcore = qtcore
        self.modules = sorted(p for p in qtcore.parent.iterdir() if p.is_dir()) if qtcore else []

    def module_of(self, header):
        """The Qt module whose include folder holds a bare header, or None."""
        for module in self.modules:
            if (module / header).is_file():
                return module.name
        return None

    def fault(self, quote, target):
        """Why charset/ may not include `target`, or None."""
        folder, _, rest = target.partition("/")
        if quote == '"':
            if not rest or folder == "charset" or folder in LAYERS:
                return None  # a file beside it, its own, or the upward check's
            return "outside charset/"
        if rest:
            if folder == "QtCore":
                return None
            if folder in LAYERS:
                return None  # the upward check's
            return "not Qt Core" if folder.startswith("Qt") else "not Qt Core nor the standard library"
        module = self.module_of(target)
        if module == "QtCore":
            return None
        if module:
            return f"{module}, not Qt Core"
        if STANDARD.match(target):
            return None
        if target.startswith("Q") and not self.qtcore:
            return "no Qt Core include folder to tell whether it is Qt Core's"
        return "not Qt Core nor the standard library"


def faults(root, qtcore):
    rank = {name: index for index, name in enumerate(LAYERS)}
    charset = CharsetRule(qtcore)
    files = 0
    for layer in LAYERS:
        for path in sorted((root / layer).rglob("*")):
            if path.suffix not in SOURCES or not path.is_file():
                continue
            files += 1
            name = path.relative_to(root).as_posix()
            for number, line in enumerate(path.read_text(encoding="utf-8", errors="replace").splitlines(), 1):
                match = INCLUDE.match(line)
                if not match:
                    continue
                quote, target = match.group(1), match.group(2).strip()
                folder = target.partition("/")[0]
                if folder in rank and rank[folder] > rank[layer] and (name, folder) not in ALLOWED:
                    yield f"{name}:{number}: {layer}/ includes {folder}/, a layer above it"
                elif layer == "charset":
                    why = charset.fault(quote, target)
                    if why:
                        yield f"{name}:{number}: charset/ includes {quote}{target}{'>' if quote == '<' else quote}, {why}"
    if files == 0:
        raise SystemExit(f"no sources of the product folders under {root}")


def main():
    parser = argparse.ArgumentParser(description="Checks the layering of the product folders.")
    parser.add_argument("--qtcore", type=pathlib.Path, help="Qt Core's include folder")
    parser.add_argument("root", nargs="?", default=".", type=pathlib.Path)
    args = parser.parse_args()
    qtcore = args.qtcore or find_qtcore()
    if qtcore and not (qtcore / "QString").is_file():
        raise SystemExit(f"{qtcore} is not Qt Core's include folder")
    found = list(faults(args.root, qtcore))
    for fault in found:
        print(fault)
    print(f"{len(found)} layer fault(s)")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())

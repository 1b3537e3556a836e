#!/usr/bin/env python3
"""Fails when an #include runs against the direction of the layers.

The libraries, lowest first: qmidi (platform <- midi <- midifile), panelmodel
(protocol, controlmodel, presetmodel), the window (ui <- device <- controls <-
presets <- app). A folder may include its own files and those of the folders
below it. The one exception is app/mainwindow.h: MainWindow's members live in
every window folder. The test side (the stand-in's test hooks, tests/support/,
tests/, bench/, fuzz/) may include the libraries; no library includes it.
The sender's pause's test hooks (device/senderpause_testing.h) are included
by the pause, which implements them, and by the test side only.

Every include is resolved to the file the compiler opens: a quoted one first
in the including file's folder, then, like an angled one, through the include
roots the build gives the file (read from compile_commands.json; a header gets
the roots of the sources in its folder, and where those find no file, the
roots of every other compile, since any source may include it). A file of
the tree counts whatever its suffix; an include that resolves to no file of
the tree (or to one in a build folder) is a system, Qt or generated header
and passes; the form's generated header ui_<form>.h counts as a file of
the form's folder. An include whose name comes from a macro cannot be followed
and fails. Every folder holding C++ files must be placed in the layer map, and
its headers must pass clang-tidy's header filter. Build folders inside the
tree (a folder with a CMakeCache.txt) are not part of it.

The library roots themselves are checked too: no root of a library's source
may reach a file of the test side.

Usage: layers.py <source root> <build folder>
"""
import json
import os
import re
import shlex
import subprocess
import sys
from pathlib import Path

QMIDI = ["midifile", "midi", "platform"]
MODEL = ["presetmodel", "controlmodel", "protocol"] + QMIDI
WINDOW = ["ui", "device", "controls", "presets", "app"]
TEST_SIDE = ["hooks", "support", "tests", "bench", "fuzz"]

# Layer -> (its folders, the layers it may include besides its own).
LAYERS = {
    "platform": (["qmidi/platform", "qmidi/platform/CoreMIDI", "qmidi/platform/CoreFoundation"],
                 ["hooks"]),  # the stand-in implements its test hooks
    "midi": (["qmidi/midi"], ["platform"]),
    "midifile": (["qmidi/midifile"], ["midi", "platform"]),
    "protocol": (["panelmodel/protocol"], QMIDI),
    "controlmodel": (["panelmodel/controlmodel"], ["protocol"] + QMIDI),
    "presetmodel": (["panelmodel/presetmodel"], ["controlmodel", "protocol"] + QMIDI),
    "tools": (["resources/manuals"], []),  # the manuals' PDF tool: Qt only
    "hooks": ([], ["platform"]),
    "pausehooks": ([], []),  # the sender's pause's test hooks: Qt only
    "support": (["tests/support"], WINDOW + MODEL + ["hooks", "pausehooks"]),
    "tests": (["tests"], WINDOW + MODEL + ["hooks", "pausehooks", "support"]),
    "bench": (["bench"], WINDOW + MODEL + ["hooks", "pausehooks", "support"]),
    "fuzz": (["fuzz"], QMIDI + ["support"]),
}
for i, layer in enumerate(WINDOW):
    LAYERS[layer] = ([layer], WINDOW[:i] + MODEL)

# Files that are a layer of their own inside a folder.
FILE_LAYERS = {"qmidi/platform/midistandin_testing.h": "hooks",
               "device/senderpause_testing.h": "pausehooks"}
# Files that may include a file layer beside them: the one that implements it.
IMPLEMENTS = {"device/senderpause.cpp": "pausehooks"}
# Included by every window folder, whatever its place.
SHARED = {"app/mainwindow.h"}

SOURCE_SUFFIXES = {".cpp", ".cc", ".cxx", ".c", ".mm", ".h", ".hpp", ".hh", ".hxx"}
INCLUDE = re.compile(r'^\s*#\s*include\b\s*(?:"([^"]+)"|<([^>]+)>|(\S.*)?$)')
# A comment inside a line, which the preprocessor reads as a blank.
LINE_COMMENT = re.compile(r"/\*.*?\*/")
FORM_HEADER = re.compile(r"^ui_(.+)\.h$")


def folder_layers():
    placed = {}
    for layer, (folders, _) in LAYERS.items():
        for folder in folders:
            placed[folder] = layer
    return placed


BUILD_FOLDERS = {}


def in_build_folder(root, name):
    """Whether the file name (relative to root) lies in a build folder."""
    folder = Path(name).parent
    while folder.as_posix() not in ("", "."):
        key = (root / folder).as_posix()
        if key not in BUILD_FOLDERS:
            BUILD_FOLDERS[key] = (root / folder / "CMakeCache.txt").is_file()
        if BUILD_FOLDERS[key]:
            return True
        folder = folder.parent
    return False


def list_sources(root):
    """The tree's C++ files, relative to root: git's list where root is a
    checkout's top, otherwise a walk; either leaves out build folders, which
    git lists too where .gitignore does not name them."""
    try:
        top = subprocess.run(["git", "-C", str(root), "rev-parse", "--show-toplevel"],
                             check=True, capture_output=True, text=True).stdout.strip()
        if Path(top).resolve() == root:
            out = subprocess.run(["git", "-C", str(root), "ls-files", "--cached", "--others",
                                  "--exclude-standard"], check=True, capture_output=True,
                                 text=True).stdout.split("\n")
            return sorted(n for n in set(out)
                          if Path(n).suffix in SOURCE_SUFFIXES and (root / n).is_file()
                          and not in_build_folder(root, n))
    except (OSError, subprocess.CalledProcessError):
        pass
    names = []
    for folder, dirs, files in os.walk(root):
        dirs[:] = [d for d in dirs if not d.startswith(".")
                   and not (Path(folder, d, "CMakeCache.txt").exists())]
        for f in files:
            if Path(f).suffix in SOURCE_SUFFIXES:
                names.append(Path(folder, f).relative_to(root).as_posix())
    return sorted(names)


class Roots:
    """Include search folders of one compile, in the compiler's order."""

    def __init__(self):
        self.quote = []    # -iquote: quoted includes only
        self.include = []  # -I
        self.system = []   # -isystem, then -idirafter

    def extend(self, other):
        for mine, theirs in ((self.quote, other.quote), (self.include, other.include),
                             (self.system, other.system)):
            for folder in theirs:
                if folder not in mine:
                    mine.append(folder)

    def angled(self):
        return self.include + self.system

    def quoted(self):
        return self.quote + self.include + self.system


FLAGS = ("-iquote", "-isystem", "-idirafter", "-I")


def compile_roots(entry):
    """The include search folders of one compile_commands.json entry."""
    args = entry.get("arguments") or shlex.split(entry["command"])
    base = Path(entry.get("directory", "."))
    found = {flag: [] for flag in FLAGS}
    i = 0
    while i < len(args):
        arg = args[i]
        for flag in FLAGS:
            if arg == flag and i + 1 < len(args):
                value = args[i + 1]
                i += 1
            elif arg.startswith(flag) and len(arg) > len(flag):
                value = arg[len(flag):]
            else:
                continue
            found[flag].append(os.path.normpath(base / value))
            break
        i += 1
    roots = Roots()
    roots.quote = found["-iquote"]
    roots.include = found["-I"]
    roots.system = found["-isystem"] + found["-idirafter"]
    return roots


def load_roots(root, build, sources):
    """Roots per tree source file, and per folder (for headers)."""
    database = build / "compile_commands.json"
    if not database.is_file():
        raise SystemExit(f"{database} is missing: configure the build first "
                         "(CMAKE_EXPORT_COMPILE_COMMANDS)")
    per_file = {}
    for entry in json.loads(database.read_text(encoding="utf-8")):
        path = Path(entry.get("directory", "."), entry["file"]).resolve()
        try:
            name = path.relative_to(root).as_posix()
        except ValueError:
            continue
        per_file.setdefault(name, Roots()).extend(compile_roots(entry))
    per_folder = {}
    for name in sources:
        if name in per_file:
            per_folder.setdefault(Path(name).parent.as_posix(), Roots()).extend(per_file[name])
    return per_file, per_folder


def roots_of(name, per_file, per_folder):
    if name in per_file:
        return per_file[name]
    folder = Path(name).parent
    while True:
        key = folder.as_posix()
        if key in per_folder:
            return per_folder[key]
        if key in ("", "."):
            return Roots()
        folder = folder.parent


def resolve(text, angled, including, roots):
    """The real path of the file an include opens, or None."""
    folders = roots.angled() if angled else [str(including.parent)] + roots.quoted()
    for folder in folders:
        candidate = os.path.join(folder, text)
        if os.path.isfile(candidate):
            return Path(os.path.realpath(candidate))
    return None


def tree_file(found, root):
    """found relative to root, or None where it lies outside the tree or in a
    build folder. Any file of the tree counts, whatever its suffix."""
    if found is None:
        return None
    try:
        relative = found.relative_to(root).as_posix()
    except ValueError:
        return None
    return None if in_build_folder(root, relative) else relative


def reachable(folder, cache):
    """The real paths of every file under an include root, links followed."""
    if folder not in cache:
        found = set()
        seen = set()
        for here, dirs, files in os.walk(folder, followlinks=True):
            real = os.path.realpath(here)
            if real in seen:
                dirs[:] = []
                continue
            seen.add(real)
            for f in files:
                found.add(os.path.realpath(os.path.join(here, f)))
        cache[folder] = found
    return cache[folder]


def header_filter(root):
    config = root / ".clang-tidy"
    if not config.is_file():
        return None
    for line in config.read_text(encoding="utf-8").splitlines():
        match = re.match(r"^HeaderFilterRegex:\s*'(.*)'\s*$", line)
        if match:
            return match.group(1)
    return ""


def check(root, build):
    root = root.resolve()
    build = build.resolve()
    placed = folder_layers()
    sources = list_sources(root)
    forms = {Path(n).stem: Path(n).parent.as_posix()
             for n in list_files_with_suffix(root, sources, ".ui")}
    per_file, per_folder = load_roots(root, build, sources)
    # Every compile's roots, once each: a header is compiled with the roots of
    # whichever source includes it.
    every_roots = []
    for roots in per_file.values():
        if all(vars(roots) != vars(other) for other in every_roots):
            every_roots.append(roots)
    bad = []

    def layer_of_tree_file(name):
        if name in FILE_LAYERS:
            return FILE_LAYERS[name]
        return placed.get(Path(name).parent.as_posix())

    unplaced = sorted({Path(n).parent.as_posix() for n in sources} - set(placed))
    for folder in unplaced:
        bad.append(f"{folder or '.'}/: folder not placed in the layer map of {Path(__file__).name}")

    for name in sources:
        own = layer_of_tree_file(name)
        if own is None:
            continue  # reported above
        allowed = set(LAYERS[own][1]) | {own}
        if name in IMPLEMENTS:
            allowed.add(IMPLEMENTS[name])
        roots = roots_of(name, per_file, per_folder)
        path = root / name
        text = path.read_text(encoding="utf-8", errors="replace")
        for number, line in enumerate(text.splitlines(), 1):
            match = INCLUDE.match(LINE_COMMENT.sub(" ", line))
            if not match:
                continue
            if match.group(1) is None and match.group(2) is None:
                bad.append(f"{name}:{number}: an include by macro, which this check cannot "
                           "follow: name the file")
                continue
            target = match.group(1) or match.group(2)
            angled = match.group(2) is not None
            found = resolve(target, angled, path, roots)
            relative = tree_file(found, root)
            if found is None and name not in per_file:
                for other in every_roots:
                    relative = tree_file(resolve(target, angled, path, other), root)
                    if relative is not None:
                        break
            if relative is not None:
                layer = layer_of_tree_file(relative)
                what = relative
                if relative in SHARED and own in WINDOW:
                    continue
            else:
                form = FORM_HEADER.match(Path(target).name)
                if not form or form.group(1) not in forms:
                    continue  # a system, Qt or generated header
                what = f"{target} (the form {forms[form.group(1)]}/{form.group(1)}.ui)"
                layer = placed.get(forms[form.group(1)])
            if layer is None:
                bad.append(f"{name}:{number}: includes {what}, in a folder not in the layer map")
            elif layer not in allowed:
                bad.append(f"{name}:{number}: {own} includes {what} ({layer})")

    # No root of a library's source reaches a file of the test side that the
    # library may not include.
    real_test_side = {str(root / n): n for n in sources if layer_of_tree_file(n) in TEST_SIDE}
    cache = {}
    reported = set()
    for name in sources:
        own = layer_of_tree_file(name)
        if own is None or own in TEST_SIDE:
            continue
        allowed = set(LAYERS[own][1]) | {own}
        roots = roots_of(name, per_file, per_folder)
        for folder in roots.quote + roots.include:
            if (own, folder) in reported or not os.path.isdir(folder):
                continue
            hits = sorted(real_test_side[f] for f in reachable(folder, cache)
                          if f in real_test_side
                          and layer_of_tree_file(real_test_side[f]) not in allowed)
            if hits:
                reported.add((own, folder))
                more = f" and {len(hits) - 1} more" if len(hits) > 1 else ""
                bad.append(f"{Path(name).parent.as_posix()}/: include root {folder} reaches "
                           f"{hits[0]}{more} of the test side")

    # clang-tidy looks at the headers of every placed folder, not at generated ones.
    pattern = header_filter(root)
    if pattern is not None:
        regex = re.compile(pattern)
        for folder in sorted({Path(n).parent.as_posix() for n in sources} & set(placed)):
            sample = f"{root}/{folder}/header.h"
            if not regex.search(sample):
                bad.append(f".clang-tidy: HeaderFilterRegex leaves out {folder}/")
        for form in sorted(forms):
            for sample in (f"{build}/ui/form/ui_{form}.h",
                           f"{build}/panelcore_autogen/include/ui_{form}.h"):
                if regex.search(sample):
                    bad.append(f".clang-tidy: HeaderFilterRegex takes in the generated {sample}")
    return sources, bad


def list_files_with_suffix(root, sources, suffix):
    """Files with this suffix in the folders the sources are in."""
    folders = {Path(n).parent.as_posix() for n in sources}
    found = []
    for folder in folders:
        for f in sorted((root / folder).glob(f"*{suffix}")):
            found.append(f.relative_to(root).as_posix())
    return found


def main(argv):
    if len(argv) != 3:
        print(__doc__.strip().splitlines()[-1], file=sys.stderr)
        return 2
    sources, bad = check(Path(argv[1]), Path(argv[2]))
    for line in bad:
        print(line)
    if bad:
        print(f"{len(bad)} include(s) or root(s) against the layers", file=sys.stderr)
        return 1
    print(f"includes follow the layers ({len(sources)} files)")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

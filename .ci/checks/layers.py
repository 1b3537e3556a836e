#!/usr/bin/env python3
"""Fails when a quoted #include runs against the direction of the layers.

The libraries, lowest first: qmidi (platform <- midi <- midifile), panelmodel
(protocol, controlmodel, presetmodel), the window (ui <- device <- controls <-
presets <- app). A folder may include its own headers and those of the folders
below it. The one exception is app/mainwindow.h (with the form's generated
ui_mainwindow.h): MainWindow's members live in every window folder.
"""
import re
import subprocess
import sys
from pathlib import Path

# Folder of a source file -> the include prefixes it may use.
LOWER = {}
ORDER = [
    ("qmidi/platform", "platform", []),
    ("qmidi/midi", "midi", ["platform"]),
    ("qmidi/midifile", "midifile", ["midi", "platform"]),
    ("panelmodel/protocol", "protocol", ["midi", "midifile", "platform"]),
    ("panelmodel/controlmodel", "controlmodel", ["protocol", "midi", "midifile", "platform"]),
    ("panelmodel/presetmodel", "presetmodel", ["controlmodel", "protocol", "midi", "midifile", "platform"]),
]
WINDOW = ["ui", "device", "controls", "presets", "app"]
MODEL = ["presetmodel", "controlmodel", "protocol", "midifile", "midi", "platform"]
for i, folder in enumerate(WINDOW):
    ORDER.append((folder, folder, WINDOW[:i] + MODEL))
SHARED = {"app/mainwindow.h", "ui_mainwindow.h"}
ALL_PREFIXES = {prefix for _, prefix, _ in ORDER}

include = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def main(root):
    files = subprocess.run(["git", "-C", root, "ls-files", "*.cpp", "*.h"], check=True,
                           capture_output=True, text=True).stdout.split()
    bad = []
    for name in files:
        rule = next(((prefix, lower) for folder, prefix, lower in ORDER
                     if name.startswith(folder + "/")), None)
        if rule is None:
            continue  # tests, benchmarks, fuzz targets and tools may include anything
        own, lower = rule
        for number, line in enumerate(Path(root, name).read_text(encoding="utf-8").splitlines(), 1):
            match = include.match(line)
            if not match:
                continue
            target = match.group(1)
            top = target.split("/", 1)[0] if "/" in target else None
            if target in SHARED and own in WINDOW:
                continue
            if top is None:
                if target.startswith("ui_") or target.endswith(".moc"):
                    bad.append(f"{name}:{number}: {target} (the form is the window's)")
                continue  # a header beside the file
            if top == own or top in lower:
                continue
            if top in ALL_PREFIXES or target in SHARED:
                bad.append(f"{name}:{number}: {own}/ includes {target}")
    for line in bad:
        print(line)
    if bad:
        print(f"{len(bad)} include(s) against the direction of the layers", file=sys.stderr)
        return 1
    print(f"includes follow the layers ({len(files)} files)")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1] if len(sys.argv) > 1 else "."))

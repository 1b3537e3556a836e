#!/usr/bin/env python3
"""Runs layers.py on small trees laid out as ours, with the include roots our
build gives (views in the build folder, the form's header generated there),
and checks which includes and roots it lets through."""
import json
import os
import shutil
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

HERE = Path(__file__).resolve().parent
CHECKER = HERE / "layers.py"
CLANG_TIDY = (HERE / "../../.clang-tidy").resolve()

# A tree that follows the layers, one or two files a folder.
TREE = {
    "qmidi/platform/CoreMIDI/CoreMIDI.h": "#pragma once\n#include <cstdint>\n",
    "qmidi/platform/CoreFoundation/CoreFoundation.h": "#pragma once\n",
    "qmidi/platform/cfstring_p.h": "#pragma once\n#include <CoreFoundation/CoreFoundation.h>\n",
    "qmidi/platform/midistandin_testing.h": "#pragma once\n#include <CoreMIDI/CoreMIDI.h>\n",
    "qmidi/platform/midistandin.cpp":
        '#include "cfstring_p.h"\n#include "midistandin_testing.h"\n#include <CoreMIDI/CoreMIDI.h>\n',
    "qmidi/midi/qmidiout.h": "#pragma once\n#include <CoreMIDI/CoreMIDI.h>\n#include <QObject>\n",
    "qmidi/midi/qmidiout.cpp": '#include "midi/qmidiout.h"\n#include <vector>\n',
    "qmidi/midifile/qmidifile.h": '#pragma once\n#include "midi/qmidiout.h"\n',
    "qmidi/midifile/qmidifile.cpp": '#include "midifile/qmidifile.h"\n',
    "panelmodel/protocol/deviceprotocol.h": "#pragma once\n#include <QString>\n",
    "panelmodel/protocol/deviceprotocol.cpp": '#include "protocol/deviceprotocol.h"\n',
    "panelmodel/controlmodel/controltable.h": '#pragma once\n#include "protocol/deviceprotocol.h"\n',
    "panelmodel/controlmodel/controltable.cpp": '#include "controlmodel/controltable.h"\n',
    "panelmodel/presetmodel/presetkeys.cpp": '#include "controlmodel/controltable.h"\n',
    "ui/mainwindow.ui": "<ui/>\n",
    "ui/fontfix.h": "#pragma once\n#include <QWidget>\n",
    "ui/fontfix.cpp": '#include "ui/fontfix.h"\n#include "ui_mainwindow.h"\n',
    "device/midicontroller.h": '#pragma once\n#include "midi/qmidiout.h"\n',
    "device/midicontroller.cpp": '#include "app/mainwindow.h"\n#include "device/midicontroller.h"\n'
                                 '#include "protocol/deviceprotocol.h"\n#include "ui_mainwindow.h"\n',
    "controls/effectcontrols.h": '#pragma once\n#include "controlmodel/controltable.h"\n',
    "controls/effectcontrols.cpp": '#include "controls/effectcontrols.h"\n'
                                   '#include "device/midicontroller.h"\n',
    "presets/presetcontrols.h": '#pragma once\n#include "controls/effectcontrols.h"\n',
    "presets/presetbar.cpp": '#include "app/mainwindow.h"\n#include "presets/presetcontrols.h"\n',
    "app/mainwindow.h": '#pragma once\n#include "ui/fontfix.h"\n#include <QMainWindow>\n',
    "app/mainwindow.cpp": '#include "app/mainwindow.h"\n#include "presets/presetcontrols.h"\n'
                          '#include "ui_mainwindow.h"\n',
    "resources/manuals/manualtool.cpp": "#include <QGuiApplication>\n",
    "tests/support/fakedevice.h": '#pragma once\n#include "midi/qmidiout.h"\n',
    "tests/support/fakedevice.cpp":
        '#include "platform/midistandin_testing.h"\n#include "support/fakedevice.h"\n',
    "tests/presetexpectations.h": '#pragma once\n#include "presetmodel/presetkeys.h"\n',
    "tests/tst_window.cpp": '#include "app/mainwindow.h"\n#include "platform/midistandin_testing.h"\n'
                            '#include "presetexpectations.h"\n#include "support/fakedevice.h"\n'
                            '#include "ui_mainwindow.h"\n#include <QtTest>\n'
                            '#include "tst_window.moc"\n',
    "bench/bench_sender.cpp": '#include "platform/midistandin_testing.h"\n'
                              '#include "support/fakedevice.h"\n',
    "fuzz/fuzz_midifile.cpp": '#include "midifile/qmidifile.h"\n',
}

# The views our build makes: name -> the folders it links.
VIEWS = {
    "window": ["app", "ui", "device", "controls", "presets"],
    "qmidi": ["qmidi/midi", "qmidi/midifile"],
    "services": ["qmidi/platform/CoreMIDI", "qmidi/platform/CoreFoundation"],
}
# A target's include roots; "S/" is the tree, "B/" the build folder.
QMIDI = ["B/include/qmidi", "B/include/services"]
PANELMODEL = ["S/panelmodel"]
PANELCORE = ["B/include/window", "B/ui/form"] + PANELMODEL + QMIDI
TESTS = ["S/tests", "S/qmidi"] + PANELCORE
ROOTS = {"qmidi": QMIDI, "panelmodel": PANELMODEL, "panelcore": PANELCORE, "tests": TESTS,
         "tools": []}


def target_of(name):
    top = name.split("/", 1)[0]
    if top in ("qmidi", "panelmodel", "tests"):
        return top
    if top in ("bench",):
        return "tests"
    if name.startswith("resources/"):
        return "tools"
    if top == "fuzz":
        return None  # a project of its own, not in this build
    return "panelcore"


def make_tree(base, changes=None, roots=None):
    """Writes the tree with changes (path -> text, or text appended when the
    path exists and the text starts with "+") and its build folder."""
    source = base / "src"
    build = base / "build"
    files = dict(TREE)
    for name, text in (changes or {}).items():
        if text.startswith("+") and name in files:
            files[name] += text[1:]
        else:
            files[name] = text
    for name, text in files.items():
        path = source / name
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_text(text, encoding="utf-8")
    shutil.copy(CLANG_TIDY, source / ".clang-tidy")
    if ".clang-tidy" in (changes or {}):
        (source / ".clang-tidy").write_text(changes[".clang-tidy"], encoding="utf-8")
    for view, folders in VIEWS.items():
        for folder in folders:
            link = build / "include" / view / Path(folder).name
            link.parent.mkdir(parents=True, exist_ok=True)
            os.symlink(source / folder, link)
    (build / "ui/form").mkdir(parents=True)
    (build / "ui/form/ui_mainwindow.h").write_text("#pragma once\n", encoding="utf-8")
    (build / "tests/tst_window_autogen/include").mkdir(parents=True)
    (build / "tests/tst_window_autogen/include/tst_window.moc").write_text("", encoding="utf-8")
    (build / "CMakeCache.txt").write_text("", encoding="utf-8")
    expand = {"S": str(source), "B": str(build)}
    entries = []
    for name in sorted(files):
        target = target_of(name)
        if not name.endswith(".cpp") or target is None:
            continue
        folders = list((roots or {}).get(target, ROOTS[target]))
        if name.startswith("tests/tst_"):
            folders.insert(0, "B/tests/tst_window_autogen/include")
        args = ["/usr/bin/c++"]
        for folder in folders:
            args.append("-I" + expand[folder[0]] + folder[1:])
        args += ["-isystem", "/usr/include/x86_64-linux-gnu/qt6", "-o", "x.o", "-c",
                 str(source / name)]
        entries.append({"directory": str(build), "command": " ".join(args),
                        "file": str(source / name)})
    (build / "compile_commands.json").write_text(json.dumps(entries), encoding="utf-8")
    return source, build


def run_checker(changes=None, roots=None):
    with tempfile.TemporaryDirectory() as base:
        source, build = make_tree(Path(base), changes, roots)
        result = subprocess.run([sys.executable, str(CHECKER), str(source), str(build)],
                                capture_output=True, text=True)
        return result.returncode, result.stdout + result.stderr


# Trees the check must let through: (what, changes, roots).
PASSING = [
    ("the tree as it is", {}, None),
    ("new files in their right folders", {
        "device/pause.h": "#pragma once\n",
        "device/pause.cpp": '#include "device/pause.h"\n',
        "device/midicontroller.cpp": '+#include "device/pause.h"\n',
        "panelmodel/controlmodel/readbacktable.h": '#pragma once\n#include "protocol/deviceprotocol.h"\n',
        "device/readback.cpp": '#include "controlmodel/readbacktable.h"\n#include "device/pause.h"\n',
        "tests/tst_window.cpp": '+#include "device/pause.h"\n#include "controlmodel/readbacktable.h"\n',
    }, None),
    ("a header beside the file", {"device/readback.cpp": '#include "midicontroller.h"\n'}, None),
    ("an include in a comment", {"ui/fontfix.cpp": '+// #include "../device/midicontroller.h"\n'},
     None),
    ("an include the roots do not reach", {"ui/fontfix.cpp": '+#include "midicontroller.h"\n'},
     None),
    ("the pause's test hooks in the pause and the tests", {
        "device/senderpause_testing.h": "#pragma once\n#include <QtGlobal>\n",
        "device/senderpause.cpp": '#include "device/senderpause_testing.h"\n',
        "tests/tst_window.cpp": '+#include "device/senderpause_testing.h"\n',
        "tests/support/fakedevice.h": '+#include "device/senderpause_testing.h"\n',
    }, None),
]

# Trees the check must fail: (what, changes, roots, a line it must print).
FAILING = [
    ("../ from the model into the window",
     {"panelmodel/protocol/deviceprotocol.cpp": '+#include "../../device/midicontroller.h"\n'},
     None, "panelmodel/protocol/deviceprotocol.cpp:2: protocol includes device/midicontroller.h"),
    ("<...> against the direction",
     {"ui/fontfix.cpp": "+#include <device/midicontroller.h>\n"},
     None, "ui/fontfix.cpp:3: ui includes device/midicontroller.h (device)"),
    ("a header, resolved through its folder's roots",
     {"ui/fontfix.h": "+#include <device/midicontroller.h>\n"},
     None, "ui/fontfix.h:3: ui includes device/midicontroller.h (device)"),
    ("blanks around the hash",
     {"ui/fontfix.cpp": '+  #  include  "../controls/effectcontrols.h"\n'},
     None, "ui/fontfix.cpp:3: ui includes controls/effectcontrols.h (controls)"),
    ("a lower window folder includes a higher one",
     {"controls/effectcontrols.cpp": '+#include "presets/presetcontrols.h"\n'},
     None, "controls includes presets/presetcontrols.h (presets)"),
    ("a library includes the stand-in's test hooks",
     {"qmidi/midi/qmidiout.cpp": '+#include "../platform/midistandin_testing.h"\n'},
     None, "midi includes qmidi/platform/midistandin_testing.h (hooks)"),
    ("the window includes the tests",
     {"app/mainwindow.cpp": '+#include "../tests/support/fakedevice.h"\n'},
     None, "app includes tests/support/fakedevice.h (support)"),
    ("a bare name through a root that shows the stand-in's folder",
     {"device/midicontroller.cpp": '+#include "midistandin_testing.h"\n'},
     {"panelcore": PANELCORE + ["S/qmidi/platform"]},
     "device includes qmidi/platform/midistandin_testing.h (hooks)"),
    ("the window's root is the tree's top",
     {}, {"panelcore": ["S", "B/ui/form"] + PANELMODEL + QMIDI},
     "reaches bench/bench_sender.cpp and 6 more of the test side"),
    ("the MIDI library's root is its folder",
     {}, {"qmidi": ["S/qmidi", "B/include/services"],
          "panelcore": ["B/include/window", "B/ui/form", "S/qmidi"] + PANELMODEL},
     "qmidi/midi/: include root"),
    ("the window includes a file of the tests that is not a header",
     {"tests/support/tables.inc": "{1, 2},\n",
      "app/mainwindow.cpp": '+#include "../tests/support/tables.inc"\n'},
     None, "app includes tests/support/tables.inc (support)"),
    ("a window folder includes the pause's test hooks",
     {"device/senderpause_testing.h": "#pragma once\n",
      "device/senderpause.cpp": '#include "device/senderpause_testing.h"\n',
      "controls/effectcontrols.cpp": '+#include "device/senderpause_testing.h"\n'},
     None, "controls includes device/senderpause_testing.h (pausehooks)"),
    ("a comment between include and the name",
     {"ui/fontfix.cpp": '+#include /* the knob */ "device/midicontroller.h"\n'},
     None, "ui/fontfix.cpp:3: ui includes device/midicontroller.h (device)"),
    ("an include by macro",
     {"ui/fontfix.cpp": '+#define KNOB "../device/midicontroller.h"\n#include KNOB\n'},
     None, "ui/fontfix.cpp:4: an include by macro"),
    ("a model header that only the window includes",
     {"panelmodel/controlmodel/windowparts.h": '#pragma once\n#include "device/midicontroller.h"\n',
      "controls/effectcontrols.cpp": '+#include "controlmodel/windowparts.h"\n'},
     None, "panelmodel/controlmodel/windowparts.h:2: controlmodel includes "
           "device/midicontroller.h (device)"),
    ("a library header that only the tests include",
     {"qmidi/midi/probes.h": '#pragma once\n#include "support/fakedevice.h"\n',
      "tests/tst_window.cpp": '+#include "midi/probes.h"\n'},
     None, "qmidi/midi/probes.h:2: midi includes tests/support/fakedevice.h (support)"),
    ("a folder not in the layer map",
     {"widgets/knob.h": "#pragma once\n", "app/mainwindow.cpp": '+#include "../widgets/knob.h"\n'},
     None, "widgets/: folder not placed in the layer map"),
    ("the form's header in a library",
     {"qmidi/midifile/qmidifile.cpp": '+#include "ui_mainwindow.h"\n'},
     None, "midifile includes ui_mainwindow.h (the form ui/mainwindow.ui) (ui)"),
    ("clang-tidy's header filter leaves a folder out",
     {".clang-tidy": "HeaderFilterRegex: '.*/(app|ui|device|controls|presets|midi|midifile|"
                     "platform|CoreMIDI|CoreFoundation|controlmodel|presetmodel|manuals|support|"
                     "tests|bench|fuzz)/[^/]*\\.h$'\n"},
     None, ".clang-tidy: HeaderFilterRegex leaves out panelmodel/protocol/"),
    ("clang-tidy's header filter takes in the generated form",
     {".clang-tidy": "HeaderFilterRegex: '.*\\.h$'\n"},
     None, ".clang-tidy: HeaderFilterRegex takes in the generated"),
]


class LayerCheck(unittest.TestCase):
    def test_passes(self):
        for what, changes, roots in PASSING:
            with self.subTest(what):
                code, output = run_checker(changes, roots)
                self.assertEqual(code, 0, output)

    def test_fails(self):
        for what, changes, roots, line in FAILING:
            with self.subTest(what):
                code, output = run_checker(changes, roots)
                self.assertEqual(code, 1, output)
                self.assertIn(line, output)

    def test_build_folder_in_a_checkout(self):
        # In a checkout the files come from git, which also lists a build
        # folder inside the tree that .gitignore does not name.
        with tempfile.TemporaryDirectory() as base:
            source, build = make_tree(Path(base))
            subprocess.run(["git", "init", "-q", str(source)], check=True)
            other = source / "out"
            for name in ("CMakeCache.txt", "panelcore_autogen/mocs_compilation.cpp",
                         "ui/form/ui_mainwindow.h"):
                (other / name).parent.mkdir(parents=True, exist_ok=True)
                (other / name).write_text('#include "../../device/midicontroller.h"\n',
                                          encoding="utf-8")
            result = subprocess.run([sys.executable, str(CHECKER), str(source), str(build)],
                                    capture_output=True, text=True)
            self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
            self.assertNotIn("out/", result.stdout)

    def test_header_filter_of_the_repository(self):
        # The repository's own .clang-tidy is what the trees above use.
        code, output = run_checker()
        self.assertNotIn(".clang-tidy", output)
        self.assertEqual(code, 0, output)


if __name__ == "__main__":
    unittest.main()

#!/usr/bin/env python3
"""Checks that the configuration program's includes point down its layers.

From the bottom: platform/; the program's base plintvlr/base; the database
plintvlr/db; the window-free cores (the top of each subsystem folder, with its
tests and fuzz targets); the shell plintvlr/shell; the windows (each subsystem
folder's ui/); and on top the composition files directly in plintvlr/, with
the whole program's tests in plintvlr/tests. Each
`#include "..."` line is checked:

- plintvlr/base includes only platform/ and itself;
- plintvlr/db includes only platform/, plintvlr/base and itself, and
  never the message box (the program's, the application's or the
  platform's): the database tells its listener what happened, and the
  shell shows it;
- a core includes no platform/ui, no Qt Widgets header, no ui/ folder and
  nothing of plintvlr/shell;
- plintvlr/shell includes no ui/ folder.

In the window folders named in CIRCLE_FREE_FOLDERS the windows also include
each other one way only: a header and its source are one unit, and an include
circle among the units (the browser includes the editor and the editor the
browser) is refused; the other way goes through a registration or a message.

Every offending include is printed as file:line with the include and the rule
it breaks, and the run fails.

usage: check_layering.py <source dir> [<QtWidgets include dir>]
       check_layering.py --self-test

The QtWidgets include dir names the module's headers (<QDialog>...); without
it a core's <QtWidgets/...> includes and a short list of common widget
headers are caught.
"""

import os
import re
import sys
import tempfile

# The subsystem folders whose top holds their window-free core and whose
# windows live in ui/.
CORE_FOLDERS = ("elements", "dataelements", "pageedit", "tables", "comms")

# Folders that still mix windows into their top: the core rule skips them
# (their ui/ folder, if any, is checked as windows). Remove a folder here in
# the change that moves its windows into ui/.
# (dataelements is not here: its top holds no window, so it is checked now.)
NOT_YET_SPLIT = set()

# The window folders whose windows know each other one way only. Add a
# folder here in the change that breaks its last include circle.
CIRCLE_FREE_FOLDERS = ("plintvlr/comms/ui",)

# The pages of a sheet are parts of one window and may know it both ways:
# each page's unit counts as its sheet's.
WINDOW_PARTS = {
    "plintvlr/comms/ui/led_tags_page": "plintvlr/comms/ui/sys_data_sheet",
    "plintvlr/comms/ui/settings_page": "plintvlr/comms/ui/sys_data_sheet",
}

SOURCE_SUFFIXES = (".h", ".cpp", ".inc")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')

# The message boxes below the shell, which the database must not reach.
MESSAGE_BOX_HEADERS = (
    "plintvlr/base/message_box.h",
    "plintvlr/base/app.h",
    "platform/base/prompt.h",
)

COMMON_WIDGET_HEADERS = {
    "QAbstractButton", "QApplication", "QCheckBox", "QComboBox", "QDialog",
    "QDialogButtonBox", "QFrame", "QLabel", "QLineEdit", "QListWidget",
    "QMainWindow", "QMdiArea", "QMdiSubWindow", "QMenu", "QMessageBox",
    "QPushButton", "QScrollArea", "QStyle", "QToolBar", "QWidget",
}


def layer_of(path):
    """The layer of a source file by its path below the source dir."""
    parts = path.split("/")
    if parts[0] == "platform":
        return "platform"
    if parts[0] != "plintvlr":
        return None
    if len(parts) == 2:
        return "composition"
    folder = parts[1]
    # Tests of the whole program (every dialog template...) sit on top with
    # the composition files.
    if folder == "tests":
        return "composition"
    if folder in ("base", "db", "shell"):
        return folder
    if folder in CORE_FOLDERS:
        if "ui" in parts[2:-1]:
            return "windows"
        return "windows" if folder in NOT_YET_SPLIT else "core"
    return "unknown"


def resolve(including, target):
    """The include's path below the source dir: as written when it names a
    top folder, else next to the including file."""
    if target.split("/")[0] in ("plintvlr", "platform"):
        return target
    return os.path.normpath(os.path.join(os.path.dirname(including), target))


def is_ui_folder(path):
    return "ui" in path.split("/")[:-1]


def offence(path, layer, bracket, target, widget_headers):
    """Why this include breaks the layering, or None."""
    if bracket == "<":
        if layer == "core" and (target.split("/")[0] == "QtWidgets" or target in widget_headers):
            return "a window-free core includes a Qt Widgets header"
        return None
    target = resolve(path, target)
    if layer == "base":
        if not target.startswith(("platform/", "plintvlr/base/")):
            return "the base includes only platform/ and plintvlr/base"
    elif layer == "db":
        if not target.startswith(("platform/", "plintvlr/base/", "plintvlr/db/")):
            return "the database includes only platform/, plintvlr/base and plintvlr/db"
        if target in MESSAGE_BOX_HEADERS:
            return "the database shows no message box: it tells its listener (plintvlr/db/database_answer.h)"
    elif layer == "core":
        if target.startswith("plintvlr/shell/"):
            return "a window-free core includes the shell above it"
        if target.startswith("platform/ui/"):
            return "a window-free core includes the window layer platform/ui"
        if is_ui_folder(target):
            return "a window-free core includes windows (a ui/ folder)"
    elif layer == "shell":
        if is_ui_folder(target) and not target.startswith("platform/"):
            return "the shell includes windows (a ui/ folder) above it"
    elif layer == "unknown":
        return "a folder of plintvlr/ that the layering does not know: add it to scripts/check_layering.py"
    return None


def check(top, widget_headers):
    """Every offence under top's plintvlr/ as (file, line, include, reason)."""
    found = []
    root = os.path.join(top, "plintvlr")
    for directory, folders, files in os.walk(root):
        folders.sort()
        for name in sorted(files):
            if not name.endswith(SOURCE_SUFFIXES):
                continue
            full = os.path.join(directory, name)
            path = os.path.relpath(full, top).replace(os.sep, "/")
            layer = layer_of(path)
            with open(full, encoding="utf-8", errors="replace") as source:
                for number, line in enumerate(source, 1):
                    match = INCLUDE.match(line)
                    if not match:
                        continue
                    bracket, target = match.groups()
                    reason = offence(path, layer, bracket, target, widget_headers)
                    if reason:
                        found.append((path, number, line.strip(), reason))
    return found


def unit_of(path):
    """The unit of a file: its path without the suffix, a header with its
    source, or the window it is a part of."""
    stem = os.path.splitext(path)[0]
    return WINDOW_PARTS.get(stem, stem)


def circles(top):
    """Every include circle among the units of each circle-free folder, as
    (file, line, include, reason) for each include that runs inside it."""
    found = []
    for folder in CIRCLE_FREE_FOLDERS:
        directory = os.path.join(top, folder)
        if not os.path.isdir(directory):
            continue
        # unit -> {unit it includes: [(file, line, include)]}
        edges = {}
        for name in sorted(os.listdir(directory)):
            if not name.endswith(SOURCE_SUFFIXES):
                continue
            path = folder + "/" + name
            unit = unit_of(path)
            edges.setdefault(unit, {})
            with open(os.path.join(directory, name), encoding="utf-8", errors="replace") as source:
                for number, line in enumerate(source, 1):
                    match = INCLUDE.match(line)
                    if not match or match.group(1) != '"':
                        continue
                    target = resolve(path, match.group(2))
                    if os.path.dirname(target) != folder or unit_of(target) == unit:
                        continue
                    edges[unit].setdefault(unit_of(target), []).append((path, number, line.strip()))
        for component in strongly_connected(edges):
            names = " and ".join(os.path.basename(unit) for unit in sorted(component))
            reason = f"an include circle between {names}: one knows the other only through a registration or a message"
            for unit in sorted(component):
                for target, places in sorted(edges[unit].items()):
                    if target in component:
                        found.extend((path, number, include, reason) for path, number, include in places)
    return found


def strongly_connected(edges):
    """The sets of two or more units that all reach each other (Tarjan)."""
    index, low, stack, on_stack, components = {}, {}, [], set(), []

    def visit(unit):
        index[unit] = low[unit] = len(index)
        stack.append(unit)
        on_stack.add(unit)
        for target in edges.get(unit, {}):
            if target not in index:
                visit(target)
                low[unit] = min(low[unit], low[target])
            elif target in on_stack:
                low[unit] = min(low[unit], index[target])
        if low[unit] == index[unit]:
            component = set()
            while True:
                member = stack.pop()
                on_stack.discard(member)
                component.add(member)
                if member == unit:
                    break
            if len(component) > 1:
                components.append(component)

    for unit in sorted(edges):
        if unit not in index:
            visit(unit)
    return components


def widget_headers_in(directory):
    """The module's class headers (<QDialog>); its lower-case .h files are
    left out, as some of them forward to Qt GUI classes."""
    if not directory or not os.path.isdir(directory):
        return set(COMMON_WIDGET_HEADERS)
    return {name for name in os.listdir(directory) if not name.endswith(".h")}


def self_test():
    """Plants one include of each kind in a scratch tree: the offending ones
    must each be reported at their line, the allowed ones not at all."""
    cases = [
        # (file, include line, offends)
        ("plintvlr/db/a.cpp", '#include "plintvlr/shell/app.h"', True),
        ("plintvlr/db/b.cpp", '#include "plintvlr/elements/size_rect.h"', True),
        ("plintvlr/db/c.cpp", '#include "plintvlr/base/str.h"', False),
        ("plintvlr/db/c1.cpp", '#include "plintvlr/base/message_box.h"', True),
        ("plintvlr/db/c2.cpp", '#include "plintvlr/base/app.h"', True),
        ("plintvlr/db/tests/c3.cpp", '#include "platform/base/prompt.h"', True),
        ("plintvlr/db/c4.cpp", '#include "plintvlr/base/main_window.h"', False),
        ("plintvlr/comms/c5.cpp", '#include "plintvlr/base/message_box.h"', False),
        ("plintvlr/db/tests/d.cpp", '#include "plintvlr/tables/recipe_op.h"', True),
        ("plintvlr/base/e.cpp", '#include "plintvlr/db/adatabase.h"', True),
        ("plintvlr/base/f.cpp", '#include "platform/ui/application.h"', False),
        ("plintvlr/tables/g.cpp", '#include "platform/ui/window.h"', True),
        ("plintvlr/tables/h.cpp", "#include <QDialog>", True),
        ("plintvlr/tables/i.cpp", "#include <QtWidgets/QLabel>", True),
        ("plintvlr/tables/j.cpp", '#include "plintvlr/tables/ui/sheet.h"', True),
        ("plintvlr/comms/k.cpp", '#include "plintvlr/shell/main_frame.h"', True),
        ("plintvlr/comms/tests/l.cpp", '#include "plintvlr/shell/app.h"', True),
        ("plintvlr/comms/m.cpp", "#include <QImage>", False),
        ("plintvlr/comms/n.cpp", '#include "plintvlr/tables/recipe_op.h"', False),
        ("plintvlr/tables/ui/o.cpp", '#include "plintvlr/shell/main_frame.h"', False),
        ("plintvlr/shell/p.cpp", '#include "plintvlr/tables/ui/sheet.h"', True),
        ("plintvlr/shell/q.cpp", '#include "platform/ui/window.h"', False),
        ("plintvlr/shell/r.cpp", '#include "plintvlr/tables/recipe_op.h"', False),
        ("plintvlr/pageedit/s.cpp", "#include <QWidget>", "pageedit" not in NOT_YET_SPLIT),
        ("plintvlr/tables/tests/t.cpp", '#include "../ui/sheet.h"', True),
        ("plintvlr/u.cpp", '#include "plintvlr/tables/ui/sheet.h"', False),
        ("plintvlr/newsub/v.cpp", '#include "plintvlr/db/adatabase.h"', True),
    ]
    with tempfile.TemporaryDirectory() as top:
        for path, line, _ in cases:
            full = os.path.join(top, path)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, "w") as source:
                source.write("// planted\n" + line + "\n")
        reported = {(path, number) for path, number, _, _ in check(top, COMMON_WIDGET_HEADERS)}
    wrong = [(path, line) for path, line, offends in cases if ((path, 2) in reported) != offends]
    for path, line in wrong:
        print(f"self-test: {path}: {line}: judged wrongly", file=sys.stderr)
    return 1 if wrong or not circles_self_test() else 0


def circles_self_test():
    """Plants windows in a circle-free folder: the includes of a circle (of
    two and of three) must each be reported, one-way includes, a sheet with
    its pages and a circle in another folder not at all."""
    folder = CIRCLE_FREE_FOLDERS[0]
    sheet, page = next(iter(WINDOW_PARTS.items()))[::-1]
    files = {
        # file: [(included, in a circle)]
        folder + "/browser.cpp": [(folder + "/editor.h", True), (folder + "/grid.h", False)],
        folder + "/editor.cpp": [(folder + "/browser.h", True), (folder + "/grid.h", False)],
        folder + "/a.cpp": [(folder + "/b.h", True)],
        folder + "/b.cpp": [(folder + "/c.h", True)],
        folder + "/c.h": [(folder + "/a.h", True)],
        folder + "/grid.cpp": [(folder + "/grid.h", False)],
        sheet + ".cpp": [(page + ".h", False)],
        page + ".cpp": [(sheet + ".h", False)],
        "plintvlr/tables/ui/browser.cpp": [("plintvlr/tables/ui/editor.h", False)],
        "plintvlr/tables/ui/editor.cpp": [("plintvlr/tables/ui/browser.h", False)],
    }
    with tempfile.TemporaryDirectory() as top:
        for path, includes in files.items():
            full = os.path.join(top, path)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, "w") as source:
                source.write("// planted\n" + "".join(f'#include "{target}"\n' for target, _ in includes))
        reported = {(path, number) for path, number, _, _ in circles(top)}
    good = True
    for path, includes in files.items():
        for number, (target, in_circle) in enumerate(includes, 2):
            if ((path, number) in reported) != in_circle:
                print(f"self-test: {path}: {target}: circle judged wrongly", file=sys.stderr)
                good = False
    return good


def main(argv):
    if argv[1:] == ["--self-test"]:
        return self_test()
    if len(argv) not in (2, 3):
        print(__doc__.strip().splitlines()[-7], file=sys.stderr)
        return 2
    top = argv[1]
    found = check(top, widget_headers_in(argv[2] if len(argv) == 3 else None)) + circles(top)
    for path, number, line, reason in found:
        print(f"{path}:{number}: {line}: {reason}")
    if found:
        print(f"{len(found)} include(s) against the layering")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

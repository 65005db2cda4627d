#!/usr/bin/env python3
"""The include check must fail where it should: each case adds one wrong thing to a small clean
tree of floors and expects the check to name it (and the clean tree to pass)."""

import os
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import include_rules  # noqa: E402

CLEAN = {
    "app/DEPS": "floor: 5 programs\nallow: win/ui shell core gui\n",
    "app/main.cpp": '#include "win/ui/view.h"\n#include "shell/services.h"\n',
    "win/ui/DEPS": "floor: 4 feature windows\npublic: view.h\nallow: shell core gui\n",
    "win/ui/view.h": '#include "gui/window.h"\n#include "core/model.h"\n',
    "win/ui/view.cpp": '#include "win/ui/view.h"\n#include "win/ui/detail.h"\n#include "shell/services.h"\n',
    "win/ui/detail.h": "",
    "other/ui/DEPS": "floor: 4 feature windows\nallow: shell core gui\n",
    "other/ui/panel.h": '#include "gui/window.h"\n',
    "shell/DEPS": "floor: 3 shell\nallow: core\n",
    "shell/services.h": '#include "core/model.h"\n',
    "core/DEPS": "floor: 2 core\n",
    "core/model.h": "#include <string>\n",
    "core/model.cpp": '#include "core/model.h"\n#include "core/store.h"\n',
    "core/store.h": "",
    "core/store.cpp": '#include "core/store.h"\n',
    "gui/DEPS": "floor: 1 gui\nqt: yes\n",
    "gui/window.h": "#include <QWidget>\n",
}

# (what is wrong, files changed or added (None removes), words the report must hold)
CASES = [
    ("a core file includes a window", {"core/model.cpp": '#include "win/ui/view.h"\n'},
     ["src/core/model.cpp:1", "win/ui/view.h", "climbs", "src/core/DEPS"]),
    ("a window includes the app", {"win/ui/view.cpp": '\n#include "app/main.h"\n', "app/main.h": ""},
     ["src/win/ui/view.cpp:2", "climbs from floor 4", "floor 5"]),
    ("a window crosses into another feature", {"win/ui/view.cpp": '#include "other/ui/panel.h"\n'},
     ["src/win/ui/view.cpp:1", "crosses from 'win/ui' into 'other/ui'"]),
    ("Qt outside gui", {"core/store.h": "#include <QString>\n"},
     ["src/core/store.h:1", "<QString>", "Qt is not allowed in 'core'"]),
    ("the Windows API outside its backends", {"core/store.cpp": '#include "core/store.h"\n#include <windows.h>\n'},
     ["src/core/store.cpp:2", "<windows.h>", "Windows API is not allowed", "src/core/DEPS"]),
    ("the Windows API in a file its table does not name",
     {"core/DEPS": "floor: 2 core\nwin32: model.cpp\n", "core/store.cpp": '#include "core/store.h"\n#include <commctrl.h>\n'},
     ["src/core/store.cpp:2", "<commctrl.h>"]),
    ("another folder's private header", {"app/main.cpp": '#include "win/ui/detail.h"\n'},
     ["src/app/main.cpp:1", "not a public header of 'win/ui'"]),
    ("a circle across folders", {"shell/services.cpp": '#include "win/ui/view.h"\n',
                                 "shell/DEPS": "floor: 3 shell\nallow: core win/ui\n"},
     ["shell' on floor 3", "may not climb", "include circle of 2", "src/shell/services.*", "src/win/ui/view.*"]),
    ("a circle inside a folder", {"core/store.cpp": '#include "core/model.h"\n'},
     ["include circle of 2: src/core/model.*, src/core/store.*"]),
    ("a folder without a rule table", {"extra/thing.h": ""}, ["src/extra: no rule table"]),
    ("a circle named but gone", {"core/DEPS": "floor: 2 core\ncircle: model store\n"},
     ["src/core/DEPS:2", "not there"]),
    ("a missing header", {"core/model.cpp": '#include "core/gone.h"\n'},
     ["src/core/model.cpp:1", "no such file"]),
]


def build(root, changes):
    files = dict(CLEAN)
    for path, text in changes.items():
        files[path] = text
    for path, text in files.items():
        if text is None:
            continue
        full = os.path.join(root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w", encoding="utf-8") as f:
            f.write(text)


def main():
    failures = []
    with tempfile.TemporaryDirectory() as tmp:
        build(os.path.join(tmp, "clean"), {})
        errors, _, _ = include_rules.check(os.path.join(tmp, "clean"))
        if errors:
            failures.append("the clean tree fails:\n  " + "\n  ".join(errors))
        for number, (what, changes, words) in enumerate(CASES):
            root = os.path.join(tmp, str(number))
            build(root, changes)
            errors, _, _ = include_rules.check(root)
            report = "\n".join(errors)
            missing = [w for w in words if w not in report]
            if missing:
                failures.append(f"{what}: the report lacks {missing}:\n  " + "\n  ".join(errors or ["(nothing)"]))
    for failure in failures:
        print(failure)
    print(f"{len(CASES) + 1 - len(failures)} of {len(CASES) + 1} cases as expected")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

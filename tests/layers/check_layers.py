#!/usr/bin/env python3
"""Checks the include layers: a source file includes project headers only from its own layer or
the layers below it. The order and the few allowed hand-offs are those of docs/ARCHITECTURE.md."""
import os
import re
import sys

# Lowest first. A path belongs to the first entry whose prefix it starts with.
LAYERS = [
    ("compat/testing/", 3),
    ("compat/win/", 0),
    ("compat/d3d/", 1),
    ("compat/d3dx/", 2),
    ("compat/input/", 2),
    ("compat/sound/", 2),
    ("compat/", 0),  # files directly under compat/
    ("app/winmain", 11),
    ("app/main.cpp", 11),
    ("app/", 4),  # the shared records, globals and scene loop
    ("platform/", 5),
    ("assets/", 6),
    ("match/", 7),
    ("control/", 8),
    ("scene/", 9),
    ("frontend/", 10),
]
CHECKED = ("compat", "app", "platform", "assets", "match", "control", "scene", "frontend")

# Includes that go upward on purpose: (including file, included header, why).
ALLOWED = {
    ("compat/d3d/", "compat/d3dx/d3dx9math.h"): "the device multiplies matrices with the D3DX math",
    ("control/step.cpp", "scene/scene.h"): "the pause menu hands the scene over to GameEnd",
    ("scene/game_scene.cpp", "frontend/frontend.h"): "GameEnd hands over to the title or option screen",
    ("compat/win/window.cpp", "compat/input/internal.h"): "the event pump tells the pads of joysticks plugged in",
}

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def layer(path):
    for prefix, level in LAYERS:
        if path.startswith(prefix):
            return level
    return None


def allowed(src, header):
    return any(src.startswith(s) and header == h for (s, h) in ALLOWED)


def check(root):
    problems = []
    for top in CHECKED:
        for dirpath, _, files in os.walk(os.path.join(root, top)):
            for name in sorted(files):
                if not name.endswith((".h", ".cpp")):
                    continue
                src = os.path.relpath(os.path.join(dirpath, name), root).replace(os.sep, "/")
                own = layer(src)
                with open(os.path.join(root, src), encoding="utf-8") as fh:
                    for number, line in enumerate(fh, 1):
                        m = INCLUDE.match(line)
                        if not m:
                            continue
                        header = m.group(1)
                        if not os.path.exists(os.path.join(root, header)):
                            continue  # a system header or one beside the file
                        theirs = layer(header)
                        if theirs is None:
                            problems.append(f"{src}:{number}: includes {header}, which no layer holds")
                        elif theirs > own and not allowed(src, header):
                            problems.append(f"{src}:{number}: includes {header} from a layer above its own")
    return problems


def self_test():
    """The check itself: a small tree with one include from each direction."""
    import tempfile
    files = {
        "app/game.h": '#include "compat/win/win32.h"\n',
        "compat/win/win32.h": "",
        "compat/win/bad.h": '#include "match/match.h"\n',
        "match/match.h": '#include "app/game.h"\n#include <vector>\n',
        "match/up.cpp": '#include "scene/scene.h"\n',
        "scene/scene.h": '#include "match/match.h"\n',
        "control/step.cpp": '#include "scene/scene.h"\n',
    }
    with tempfile.TemporaryDirectory() as root:
        for rel, text in files.items():
            os.makedirs(os.path.dirname(os.path.join(root, rel)), exist_ok=True)
            with open(os.path.join(root, rel), "w", encoding="utf-8") as fh:
                fh.write(text)
        got = check(root)
    want = [
        "compat/win/bad.h:1: includes match/match.h from a layer above its own",
        "match/up.cpp:1: includes scene/scene.h from a layer above its own",
    ]
    if sorted(got) != sorted(want):
        print("the layer check itself is wrong:", got)
        return 1
    return 0


def main(args):
    if args and args[0] == "--self-test":
        return self_test()
    root = args[0] if args else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
    problems = check(root)
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))

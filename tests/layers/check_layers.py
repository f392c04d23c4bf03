#!/usr/bin/env python3
"""Checks the include layers: a source file includes project headers only from its own layer or
the layers below it, and the game and the backends never include the test harness. The order and
the few allowed hand-offs are those of docs/ARCHITECTURE.md.

An include is checked by the file it names, however it is written: a quoted include is looked for
beside the including file first and then from the project root (the build's -I), an angle-bracket
include from the root alone. Includes that name no file of the project (system headers) are left
alone."""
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

# The test harness writes the backends' switches; only tests, tools and benchmarks include it. Its
# layer sits above the backends' but below the game's, so the layer order alone would let the game
# through: these folders are kept from it outright (app/ holds main.cpp as well).
TESTING = "compat/testing/"
NO_TESTING = ("app/", "platform/", "assets/", "match/", "control/", "scene/", "frontend/",
              "compat/win/", "compat/d3d/", "compat/d3dx/", "compat/input/", "compat/sound/")

INCLUDE = re.compile(r'^\s*#\s*include\s*(?:"([^"]+)"|<([^>]+)>)')


def layer(path):
    for prefix, level in LAYERS:
        if path.startswith(prefix):
            return level
    return None


def allowed(src, header):
    return any(src.startswith(s) and header == h for (s, h) in ALLOWED)


def kept_from_testing(src):
    directly_under_compat = src.startswith("compat/") and "/" not in src[len("compat/"):]
    return directly_under_compat or src.startswith(NO_TESTING)


def project_file(root, rel):
    """rel as a project path (root-relative, with slashes) when it names a file inside the project,
    else None."""
    rel = os.path.normpath(rel).replace(os.sep, "/")
    if rel == ".." or rel.startswith("../") or os.path.isabs(rel):
        return None
    return rel if os.path.isfile(os.path.join(root, rel)) else None


def resolve(root, src, written, quoted):
    """The project file an include names, looked up as the compiler does, or None."""
    if quoted:
        beside = project_file(root, os.path.join(os.path.dirname(src), written))
        if beside:
            return beside
    return project_file(root, written)


def spelt(written, quoted):
    return f'"{written}"' if quoted else f"<{written}>"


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
                        quoted = m.group(1) is not None
                        written = m.group(1) if quoted else m.group(2)
                        header = resolve(root, src, written, quoted)
                        if header is None:
                            continue  # a system header
                        named = header if written == header else f"{header} (written {spelt(written, quoted)})"
                        theirs = layer(header)
                        if theirs is None:
                            problems.append(f"{src}:{number}: includes {named}, which no layer holds")
                        elif header.startswith(TESTING) and kept_from_testing(src):
                            problems.append(f"{src}:{number}: includes {named}, which only tests, tools and benchmarks may include")
                        elif theirs > own and not allowed(src, header):
                            problems.append(f"{src}:{number}: includes {named} from a layer above its own")
    return problems


def self_test():
    """The check itself, on a small tree: each way an include can go wrong is caught, while the
    hand-offs and ordinary downward includes, however written, pass."""
    import tempfile
    up = "from a layer above its own"
    harness = "which only tests, tools and benchmarks may include"
    # (file, text, the problems it must raise: one per line, by line number)
    cases = [
        # headers the others include; each includes only downward
        ("compat/win/win32.h", "", []),
        ("compat/seams.h", '#include "compat/win/win32.h"\n', []),
        ("compat/d3dx/d3dx9math.h", '#include "compat/win/win32.h"\n', []),
        ("compat/input/internal.h", '#include "compat/win/win32.h"\n', []),
        ("compat/testing/testing.h", '#include "compat/seams.h"\n#include <compat/input/internal.h>\n', []),
        ("compat/testing/testing.cpp", '#include "testing.h"\n#include "compat/testing/testing.h"\n', []),
        ("app/game.h", '#include "compat/win/win32.h"\n#include "../compat/d3dx/d3dx9math.h"\n', []),
        ("match/match.h", '#include "app/game.h"\n#include <vector>\n#include <SDL.h>\n', []),
        ("match/rules.cpp", '#include "match.h"\n#include <match/match.h>\n#include "../app/game.h"\n', []),
        ("scene/scene.h", '#include "match/match.h"\n#include "../match/match.h"\n', []),
        ("frontend/frontend.h", '#include "scene/scene.h"\n#include <scene/scene.h>\n', []),
        # the hand-offs, one way or another of writing them
        ("compat/d3d/device.cpp", '#include "compat/d3dx/d3dx9math.h"\n#include "../d3dx/d3dx9math.h"\n', []),
        ("compat/win/window.cpp", '#include "compat/input/internal.h"\n#include <compat/input/internal.h>\n', []),
        ("control/step.cpp", '#include "scene/scene.h"\n#include "../scene/scene.h"\n', []),
        ("scene/game_scene.cpp", '#include "frontend/frontend.h"\n#include <frontend/frontend.h>\n', []),
        # a quoted include finds a file beside the includer before the one from the root; an
        # angle-bracket include looks from the root alone
        ("compat/input/match/match.h", "", []),
        ("compat/input/shadowed.cpp", '#include "match/match.h"\n#include <match/match.h>\n',
         [(2, f"match/match.h {up}")]),
        # upward, written from the root, relative to the file and in angle brackets
        ("compat/win/bad.h", '#include "match/match.h"\n', [(1, f"match/match.h {up}")]),
        ("match/up.cpp", '#include "scene/scene.h"\n', [(1, f"scene/scene.h {up}")]),
        ("match/relative_up.cpp", '#include "../scene/scene.h"\n',
         [(1, f'scene/scene.h (written "../scene/scene.h") {up}')]),
        ("compat/d3d/relative_up.cpp", '#include "../../frontend/frontend.h"\n',
         [(1, f'frontend/frontend.h (written "../../frontend/frontend.h") {up}')]),
        ("match/angle_up.cpp", "#include <scene/scene.h>\n", [(1, f"scene/scene.h {up}")]),
        ("compat/sound/angle_up.cpp", "#include<app/game.h>\n", [(1, f"app/game.h {up}")]),
        # a hand-off is the named file alone: another file of the same folder gets no pass
        ("control/other.cpp", '#include "../scene/scene.h"\n', [(1, f'scene/scene.h (written "../scene/scene.h") {up}')]),
        # the test harness, from the game and from the backends
        ("scene/draw.cpp", '#include "compat/testing/testing.h"\n', [(1, f"compat/testing/testing.h, {harness}")]),
        ("platform/pads.cpp", '#include "app/game.h"\n#include <compat/testing/testing.h>\n',
         [(2, f"compat/testing/testing.h, {harness}")]),
        ("app/main.cpp", '#include "app/game.h"\n#include "../compat/testing/testing.h"\n',
         [(2, f'compat/testing/testing.h (written "../compat/testing/testing.h"), {harness}')]),
        ("app/winmain.cpp", '#include "compat/testing/testing.h"\n', [(1, f"compat/testing/testing.h, {harness}")]),
        ("compat/sound/mixer.cpp", '#include "compat/testing/testing.h"\n', [(1, f"compat/testing/testing.h, {harness}")]),
        ("compat/d3dx/mesh.cpp", '#include "../testing/testing.h"\n',
         [(1, f'compat/testing/testing.h (written "../testing/testing.h"), {harness}')]),
        ("compat/seams.cpp", '#include "seams.h"\n#include "testing/testing.h"\n',
         [(2, f'compat/testing/testing.h (written "testing/testing.h"), {harness}')]),
    ]
    with tempfile.TemporaryDirectory() as root:
        for rel, text, _ in cases:
            os.makedirs(os.path.dirname(os.path.join(root, rel)), exist_ok=True)
            with open(os.path.join(root, rel), "w", encoding="utf-8") as fh:
                fh.write(text)
        got = set(check(root))
    want = {f"{rel}:{number}: includes {what}" for rel, _, problems in cases for number, what in problems}
    for p in sorted(want - got):
        print("the layer check missed:", p)
    for p in sorted(got - want):
        print("the layer check wrongly reported:", p)
    return 0 if got == want else 1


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

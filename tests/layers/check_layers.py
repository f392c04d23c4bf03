#!/usr/bin/env python3
"""Checks the include layers: a source file includes project headers only from its own layer or
the layers below it, the game and the backends never include the test harness, and the game
includes no SDL, OpenGL or EGL header of its own (it reaches them only through compat/). The order
and the few allowed hand-offs are those of docs/ARCHITECTURE.md.

With a build folder, the game is every file its compile_commands.json compiles into the targets
game and brickmoor (the target read from the object path after -o, CMakeFiles/<target>.dir/), and
every file of the top folders those lie in: a folder the build adds to the game is judged like the
known ones, and a compiled game source that lies in no layer fails the check.

The includes are the compiler's, not a reading of the text: every source and header of the checked
folders (the names ending in one of SOURCE_SUFFIXES, and every compiled game source) is
preprocessed on its own (g++ -E -dI, with the build's flags from compile_commands.json when a build
folder is given; the last entry of a file listed twice), and each #include directive it runs is
tied to the file the compiler opened for it, from the line markers of the output. Macro includes,
comments before the hash, spliced lines, #include_next, headers of any name and folders reached
through symbolic links are so seen as the compiler sees them. A directive the compiler skips
because its header was already read (include guard, #pragma once) is looked up along the
compiler's own search list. Every path is judged by its real file (symbolic links resolved); of a
file outside the project (a system header) only whether it is SDL's, OpenGL's or EGL's matters,
and only to a game file's own directives. A file that cannot be preprocessed fails the check with
the compiler's message."""
import argparse
import concurrent.futures
import functools
import json
import os
import re
import shlex
import shutil
import subprocess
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
# The game's folders; the build may compile further ones into the game (see Commands).
GAME = ("app", "platform", "assets", "match", "control", "scene", "frontend")
CHECKED = ("compat",) + GAME
# The build targets that make the program; compat and compat_testing are the stand-in.
GAME_TARGETS = ("game", "brickmoor")
# The exit statuses, as the usage text gives them.
CLEAN, PROBLEMS, UNREADABLE, USAGE = 0, 1, 2, 3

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

# SDL's, OpenGL's and EGL's headers (with GLES and the Khronos platform header), known by a folder
# of their real path: SDL2/SDL.h however it was written, GL/gl.h, EGL/egl.h, KHR/khrplatform.h.
GRAPHICS_FOLDER = re.compile(r"SDL\d*|GL|GLES\d*|EGL|KHR")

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


def top_folder(rel):
    return rel.split("/", 1)[0]


def graphics(real):
    """Whether a file outside the project, by its real path, is an SDL, OpenGL or EGL header."""
    return any(GRAPHICS_FOLDER.fullmatch(part) for part in os.path.dirname(real).split(os.sep))


def spelt(written, quoted):
    return f'"{written}"' if quoted else f"<{written}>"


# Files preprocessed on their own; a file of another name that the compiler reaches through an
# include is judged in the translation units that include it.
SOURCE_SUFFIXES = (".h", ".hh", ".hpp", ".hxx", ".inc", ".inl", ".ipp", ".tcc", ".tpp",
                   ".c", ".cc", ".cpp", ".cxx")

# A line marker of the preprocessor's output: # line "file" flags (1 entering a file, 2 back in it).
MARKER = re.compile(r'^# (\d+) "((?:[^"\\]|\\.)*)"((?: \d+)*)\s*$')
# A directive as -dI prints it, macro expanded and on one line.
DIRECTIVE = re.compile(r'^#\s*(include|include_next|import)\s*(?:"([^"]*)"|<([^>]*)>)\s*$')


class PreprocessError(Exception):
    pass


def project_path(root, path):
    """The real file behind path as a project path (root-relative, with slashes), or None when it
    lies outside the project. root is already real."""
    return project_rel(root, os.path.realpath(path))


def project_rel(root, real):
    """project_path of a path already real."""
    rel = os.path.relpath(real, root).replace(os.sep, "/")
    return None if rel == ".." or rel.startswith("../") else rel


def judged(rel, folders):
    return rel is not None and top_folder(rel) in folders


def project_files(root, folders):
    """The sources and headers of the checked folders, by real path, following linked folders once."""
    found, seen_dirs = set(), set()
    for folder in folders:
        for dirpath, dirnames, files in os.walk(os.path.join(root, folder), followlinks=True):
            real = os.path.realpath(dirpath)
            if real in seen_dirs:
                dirnames[:] = []
                continue
            seen_dirs.add(real)
            for name in files:
                rel = project_path(root, os.path.join(dirpath, name))
                if judged(rel, folders) and name.endswith(SOURCE_SUFFIXES) and os.path.isfile(os.path.join(root, rel)):
                    found.add(rel)
    return sorted(found)


def default_command(root):
    """The build's preprocessor flags when no build folder is given (see CMakeLists.txt)."""
    try:
        sdl = shlex.split(subprocess.run(["pkg-config", "--cflags", "sdl2"], capture_output=True,
                                         text=True, check=True).stdout)
    except (OSError, subprocess.CalledProcessError):
        sdl = ["-I/usr/include/SDL2", "-D_REENTRANT"]
    compiler = os.environ.get("CXX") or shutil.which("c++") or "g++"
    return [compiler, "-std=c++17", "-I" + root, "-I/usr/include/stb"] + sdl


def without_output(args, directory, source):
    """A compile command's arguments without its output, dependency file and source."""
    kept, skip = [], False
    for arg in args:
        if skip:
            skip = False
        elif arg in ("-o", "-MF", "-MT", "-MQ"):
            skip = True
        elif arg in ("-c", "-M", "-MM", "-MD", "-MMD", "-MP"):
            pass
        elif not arg.startswith("-") and os.path.realpath(os.path.join(directory, arg)) == source:
            pass
        else:
            kept.append(arg)
    return kept


def target(args):
    """The build target a compile command belongs to, from its object path (CMakeFiles/<target>.dir/
    in CMake's build folders), or None."""
    for option, value in zip(args, args[1:]):
        if option == "-o":
            m = re.search(r"(?:^|/)CMakeFiles/([^/]+)\.dir/", value)
            return m.group(1) if m else None
    return None


class Commands:
    """How the build compiles each file: (arguments without the source, working folder). Headers
    and files the build does not compile get the command of a source of their folder, or of any
    game source, as a C++ translation unit. A file the build lists more than once is compiled as
    its last entry says.

    Also what the build makes the game: game_sources, the project files compiled into the game's
    targets; folders, the folders checked (the known ones and those of the game sources); and
    game_folders, those of the game (all but compat/)."""

    def __init__(self, root, build_dir):
        self.by_file, self.game_sources = {}, set()
        self.folders, self.game_folders = CHECKED, GAME
        if build_dir is None:
            self.fallback = (default_command(root), root)
            return
        path = os.path.join(build_dir, "compile_commands.json")
        try:
            with open(path, encoding="utf-8") as fh:
                entries = json.load(fh)
        except (OSError, ValueError) as e:
            raise PreprocessError(f"cannot read {path}: {e}")
        compiled = []
        for entry in entries:
            directory = entry["directory"]
            source = os.path.realpath(os.path.join(directory, entry["file"]))
            rel = project_path(root, source)
            if rel is None:
                continue
            args = entry["arguments"] if "arguments" in entry else shlex.split(entry["command"])
            if target(args) in GAME_TARGETS:
                self.game_sources.add(rel)
            compiled.append((rel, args, directory, source))
        added = tuple(sorted({top_folder(rel) for rel in self.game_sources} - set(CHECKED)))
        self.folders, self.game_folders = CHECKED + added, GAME + added
        for rel, args, directory, source in compiled:
            if judged(rel, self.folders):
                self.by_file[rel] = (without_output(args, directory, source), directory)
        if not self.by_file:
            raise PreprocessError(f"{path} compiles no file of the checked folders")
        self.fallback = self.by_file[min(self.by_file)]

    def command(self, rel):
        if rel in self.by_file:
            return self.by_file[rel]
        folder = rel.rsplit("/", 1)[0] + "/"
        near = sorted(f for f in self.by_file if f.startswith(folder) and "/" not in f[len(folder):])
        args, directory = self.by_file[near[0]] if near else self.fallback
        return args + ["-x", "c++"], directory


_search_lists = {}


def search_list(args, directory):
    """The compiler's own folders for quoted and for angle-bracket includes."""
    key = (tuple(args), directory)
    if key not in _search_lists:
        run = subprocess.run(args + ["-E", "-v", "-x", "c++", os.devnull], cwd=directory,
                             capture_output=True, text=True, errors="surrogateescape")
        quote, bracket, into = [], [], None
        for line in run.stderr.splitlines():
            if line.startswith('#include "..." search starts here'):
                into = quote
            elif line.startswith("#include <...> search starts here"):
                into = bracket
            elif line.startswith("End of search list"):
                into = None
            elif into is not None and line.startswith(" "):
                into.append(os.path.join(directory, line.strip().split(" (")[0]))
        if not bracket:
            raise PreprocessError("the compiler printed no include search list:\n" + run.stderr)
        _search_lists[key] = (quote, bracket)
    return _search_lists[key]


def unescape(name):
    """A file name of a line marker, which escapes backslashes, quotes and unprintable bytes."""
    return re.sub(r'\\([0-7]{3}|.)',
                  lambda m: chr(int(m.group(1), 8)) if len(m.group(1)) == 3 else m.group(1), name)


class Frame:
    def __init__(self, name, root, directory, folders):
        self.name = name  # the path the compiler opened the file by
        self.real = os.path.realpath(os.path.join(directory, name))
        self.rel = project_rel(root, self.real)
        self.judged = judged(self.rel, folders)
        self.line = 1
        self.pending = None  # (line, kind, quoted, written) of a directive not yet entered


def includes(root, rel, commands):
    """Every include the compiler runs while preprocessing rel on its own, in rel and in the
    project headers it reaches: (includer, line, header as a project path or None outside the
    project, its real path, how it was written)."""
    args, directory = commands.command(rel)
    run = subprocess.run(args + ["-E", "-dI", "-w", os.path.join(root, rel)], cwd=directory,
                         capture_output=True, text=True, errors="surrogateescape")
    if run.returncode != 0:
        raise PreprocessError(f"{rel}: the compiler cannot preprocess it:\n{run.stderr.strip()}")
    found = []

    def settle(frame, main):
        # The directive read no file: its header was read before in this unit, so look it up as
        # the compiler did.
        if frame.pending is None:
            return
        line, kind, quoted, written = frame.pending
        frame.pending = None
        quote, bracket = search_list(args, directory)
        folders = [os.path.dirname(os.path.join(directory, frame.name))] + quote + bracket if quoted else bracket
        if kind == "include_next" and not main:
            chain = quote + bracket if quoted else bracket
            opened = os.path.join(directory, frame.name)
            after = [i for i, d in enumerate(chain) if opened.startswith(d.rstrip("/") + "/")]
            folders = chain[after[0] + 1:] if after else bracket
        for folder in folders:
            candidate = os.path.join(folder, written)
            if os.path.isfile(candidate):
                real = os.path.realpath(candidate)
                found.append((frame.rel, line, project_rel(root, real), real, written, quoted))
                return
        raise PreprocessError(f"{frame.rel}:{line}: cannot find {spelt(written, quoted)} along the compiler's search list")

    frames = []
    for raw in run.stdout.splitlines():
        if raw.startswith("# "):
            m = MARKER.match(raw)
            if m:
                number, name, flags = int(m.group(1)), unescape(m.group(2)), m.group(3).split()
                if not frames:
                    frames.append(Frame(name, root, directory, commands.folders))
                elif "1" in flags:
                    parent = frames[-1]
                    child = Frame(name, root, directory, commands.folders)
                    if parent.pending is not None:
                        line, _, quoted, written = parent.pending
                        parent.pending = None
                        found.append((parent.rel, line, child.rel, child.real, written, quoted))
                    frames.append(child)
                elif "2" in flags and len(frames) > 1:
                    settle(frames.pop(), False)
                frames[-1].line = number
                continue
        top = frames[-1]
        if not top.judged:
            continue  # outside the checked folders only the line markers matter
        d = DIRECTIVE.match(raw) if raw.startswith("#") else None
        if d:
            settle(top, len(frames) == 1)
            quoted = d.group(2) is not None
            top.pending = (top.line, d.group(1), quoted, d.group(2) if quoted else d.group(3))
        top.line += 1
    while frames:
        settle(frames.pop(), not frames)
    return found


def problem(src, number, header, real, written, quoted, game):
    """What is wrong with src's include of header (a project path, None outside the project; real,
    its real path), or None. game: whether src is a file of the game."""
    if header is None:  # outside the project: the game leaves SDL, OpenGL and EGL to compat/
        if game and graphics(real):
            return (f"{src}:{number}: includes {real} (written {spelt(written, quoted)}), an SDL, "
                    "OpenGL or EGL header, which the game reaches only through compat/")
        return None
    named = header if written == header else f"{header} (written {spelt(written, quoted)})"
    theirs, own = layer(header), layer(src)
    if theirs is None:
        return f"{src}:{number}: includes {named}, which no layer holds"
    if header.startswith(TESTING) and (game or kept_from_testing(src)):
        return f"{src}:{number}: includes {named}, which only tests, tools and benchmarks may include"
    if own is not None and theirs > own and not allowed(src, header):
        return f"{src}:{number}: includes {named} from a layer above its own"
    return None


def check(root, build_dir=None):
    """The problems of the tree at root, sorted; raises PreprocessError when a file cannot be read
    as the compiler would."""
    root = os.path.realpath(root)
    commands = Commands(root, build_dir)
    problems = {f"{rel}: compiled into the game, but lies in no layer"
                for rel in commands.game_sources if layer(rel) is None}
    # A compiled game source is read whatever its name ends in.
    files = sorted(set(project_files(root, commands.folders)) |
                   {rel for rel in commands.game_sources if os.path.isfile(os.path.join(root, rel))})
    with concurrent.futures.ProcessPoolExecutor(max_workers=os.cpu_count() or 4) as pool:
        for found in pool.map(functools.partial(includes, root, commands=commands), files, chunksize=4):
            for src, number, header, real, written, quoted in found:
                game = top_folder(src) in commands.game_folders
                p = problem(src, number, header, real, written, quoted, game)
                if p:
                    problems.add(p)

    def by_place(p):  # file:line: ..., or file: ... for a whole file
        m = re.match(r"([^:]*):(\d*)", p)
        return m.group(1), int(m.group(2) or 0), p
    return sorted(problems, key=by_place)


def self_test():
    """The check itself, on small trees: each way an include can go wrong is caught, however the
    compiler is brought to it, while the hand-offs and ordinary downward includes pass."""
    import tempfile
    up = "from a layer above its own"
    harness = "which only tests, tools and benchmarks may include"
    no_layer = "compiled into the game, but lies in no layer"

    scratch_dir = tempfile.TemporaryDirectory()

    def found(written):
        """The real file the compiler takes for <written>, along its own search list."""
        _, bracket = search_list(default_command(scratch_dir.name), scratch_dir.name)
        return next(os.path.realpath(os.path.join(d, written)) for d in bracket
                    if os.path.isfile(os.path.join(d, written)))

    def system(written, spelling=None):
        """A game file's own include of SDL's, OpenGL's or EGL's <written>, as reported."""
        return (f"{found(written)} (written {spelling or '<' + written + '>'}), an SDL, OpenGL or EGL "
                "header, which the game reaches only through compat/")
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
        ("match/match.h", '#include "app/game.h"\n#include <vector>\n', []),
        ("match/rules.cpp", '#include "match.h"\n#include <match/match.h>\n#include "../app/game.h"\n', []),
        ("scene/scene.h", '#include "match/match.h"\n#include "../match/match.h"\n', []),
        ("frontend/frontend.h", '#include "scene/scene.h"\n#include <scene/scene.h>\n', []),
        # the hand-offs, one way or another of writing them
        ("compat/d3d/device.cpp", '#include "compat/d3dx/d3dx9math.h"\n#include "../d3dx/d3dx9math.h"\n', []),
        ("compat/win/window.cpp", '#include "compat/input/internal.h"\n#include <compat/input/internal.h>\n', []),
        ("control/step.cpp", '#include "scene/scene.h"\n#include "../scene/scene.h"\n', []),
        ("scene/game_scene.cpp", '#include "frontend/frontend.h"\n#include <frontend/frontend.h>\n', []),
        # compat/ includes SDL, OpenGL and EGL, and the game reaches SDL through it: only a game
        # file's own directives count
        ("compat/d3d/gl.cpp", "#include <SDL2/SDL_video.h>\n#include <GL/gl.h>\n#include <EGL/egl.h>\n", []),
        ("compat/win/events.h", "#include <SDL.h>\n", []),
        ("platform/events.cpp", '#include "compat/win/events.h"\n', []),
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
        # SDL, OpenGL and EGL straight from the game, however written; the second <SDL.h> and the
        # Khronos header (read by EGL's) are includes of headers already read
        ("match/window.cpp", "#include <SDL.h>\n#include <SDL2/SDL.h>\n#include <SDL_video.h>\n#include <SDL.h>\n",
         [(1, system("SDL.h")), (2, system("SDL2/SDL.h")), (3, system("SDL_video.h")), (4, system("SDL.h"))]),
        ("frontend/draw.h", "#include <EGL/egl.h>\n#include <GL/gl.h>\n#include <KHR/khrplatform.h>\n"
                            "#include <GLES2/gl2.h>\n#include <GL/internal/glcore.h>\n",
         [(1, system("EGL/egl.h")), (2, system("GL/gl.h")), (3, system("KHR/khrplatform.h")),
          (4, system("GLES2/gl2.h")), (5, system("GL/internal/glcore.h"))]),
    ]
    # Spellings the compiler follows however they look, each planted alone in a scratch copy of the
    # passing part of the tree above; each carries into the game what it must not include. (files,
    # links from a new folder to an existing one, the problems it must raise)
    plants = {
        "a macro include": (
            [("match/macro.cpp", '#define UPWARD "scene/scene.h"\n#include UPWARD\n'
                                 "#define HARNESS <compat/testing/testing.h>\n#include HARNESS\n")], [],
            [("match/macro.cpp", 2, f"scene/scene.h {up}"),
             ("match/macro.cpp", 4, f"compat/testing/testing.h, {harness}")]),
        "a comment before the hash": (
            [("platform/comment.cpp", '/* the pads */ #include "compat/testing/testing.h"\n'
                                      '/**/#include "../scene/scene.h"\n')], [],
            [("platform/comment.cpp", 1, f"compat/testing/testing.h, {harness}"),
             ("platform/comment.cpp", 2, f'scene/scene.h (written "../scene/scene.h") {up}')]),
        "a line spliced with a backslash": (
            [("match/splice.cpp", '#include \\\n"compat/testing/testing.h"\n#\\\ninclude <frontend/frontend.h>\n')], [],
            # the compiler places a directive on the line of its name
            [("match/splice.cpp", 1, f"compat/testing/testing.h, {harness}"),
             ("match/splice.cpp", 4, f"frontend/frontend.h {up}")]),
        "#include_next": (
            [("assets/next.cpp", '#include_next "compat/testing/testing.h"\n#include_next <scene/scene.h>\n')], [],
            [("assets/next.cpp", 1, f"compat/testing/testing.h, {harness}"),
             ("assets/next.cpp", 2, f"scene/scene.h {up}")]),
        "headers named .inc and .hpp": (
            [("match/helpers.hpp", '#include "compat/testing/testing.h"\n'),
             ("platform/table.inc", '#include "app/game.h"\n#include "scene/scene.h"\n')], [],
            [("match/helpers.hpp", 1, f"compat/testing/testing.h, {harness}"),
             ("platform/table.inc", 2, f"scene/scene.h {up}")]),
        "folders reached through symbolic links": (
            [("match/link.cpp", '#include "match/up/scene.h"\n'),
             ("platform/link.cpp", '#include "harness/testing.h"\n')],
            [("match/up", "../scene"), ("platform/harness", "../compat/testing")],
            [("match/link.cpp", 1, f'scene/scene.h (written "match/up/scene.h") {up}'),
             ("platform/link.cpp", 1, f'compat/testing/testing.h (written "harness/testing.h"), {harness}')]),
        # The game reaching SDL or OpenGL itself: from a source, from a header (reported once,
        # though every includer of the header reads it), and through a linked folder, judged by
        # the file it leads to.
        "SDL from a game source": (
            [("match/setup.cpp", '#include "match.h"\n#include <SDL2/SDL.h>\n')], [],
            [("match/setup.cpp", 2, system("SDL2/SDL.h"))]),
        "OpenGL from a game header": (
            [("scene/scene.h", '#include "match/match.h"\n#include <GL/gl.h>\n')], [],
            [("scene/scene.h", 2, system("GL/gl.h"))]),
        "SDL through a linked folder": (
            [("platform/video.cpp", '#include "sdl/SDL_video.h"\n')],
            [("platform/sdl", os.path.dirname(found("SDL_video.h")))],
            [("platform/video.cpp", 1, system("SDL_video.h", '"sdl/SDL_video.h"'))]),
        # The compiler reads a guarded header once: a second include of it, here after the
        # hand-off has brought it in, reads nothing and is looked up along the search list.
        "an include of a header already read": (
            [("scene/guarded.h", "#pragma once\n"),
             ("scene/scene.h", '#include "match/match.h"\n#include "scene/guarded.h"\n'),
             ("control/step.cpp", '#include "scene/scene.h"\n#include "../scene/guarded.h"\n')], [],
            [("control/step.cpp", 2, f'scene/guarded.h (written "../scene/guarded.h") {up}')]),
    }

    def plant(root, files, links=()):
        for rel, text in files:
            os.makedirs(os.path.dirname(os.path.join(root, rel)), exist_ok=True)
            with open(os.path.join(root, rel), "w", encoding="utf-8") as fh:
                fh.write(text)
        for link, target in links:
            os.symlink(target, os.path.join(root, link), target_is_directory=True)

    def compare(what, got, want):
        for p in sorted(want - got):
            print(f"{what}: the layer check missed:", p)
        for p in sorted(got - want):
            print(f"{what}: the layer check wrongly reported:", p)
        return got == want

    ok = True
    with scratch_dir as scratch:
        tree = os.path.join(scratch, "tree")
        plant(tree, [(rel, text) for rel, text, _ in cases])
        want = {f"{rel}:{number}: includes {what}" for rel, _, problems in cases for number, what in problems}
        ok &= compare("the small tree", set(check(tree)), want)

        base = os.path.join(scratch, "base")
        plant(base, [(rel, text) for rel, text, problems in cases if not problems])
        ok &= compare("its passing part", set(check(base)), set())

        def check_copy(files, links=(), flags=None, targets=None):
            """Checks a scratch copy of the passing tree with files and links planted. flags and
            targets, by source, make a build folder that compiles each source they name: with the
            default flags and those added, into the target named (its object path in
            CMakeFiles/<target>.dir/, as CMake writes it) or else into an object of no target."""
            copy = os.path.join(scratch, "copy")
            shutil.copytree(base, copy, symlinks=True)
            try:
                plant(copy, files, links)
                build = None
                if flags is not None or targets is not None:
                    flags, targets = flags or {}, targets or {}
                    build = os.path.join(copy, "build")
                    os.makedirs(build)
                    entries = []
                    for rel in sorted(set(flags) | set(targets)):
                        obj = f"CMakeFiles/{targets[rel]}.dir/{rel}.o" if rel in targets else "x.o"
                        extra = [a.format(copy) for a in flags.get(rel, [])]
                        entries.append({"directory": build, "file": f"../{rel}",
                                        "command": shlex.join(default_command(copy) + extra + [
                                            "-MD", "-MT", obj, "-MF", obj + ".d", "-o", obj, "-c", f"../{rel}"])})
                    with open(os.path.join(build, "compile_commands.json"), "w", encoding="utf-8") as fh:
                        json.dump(entries, fh)
                return set(check(copy, build))
            finally:
                shutil.rmtree(copy)

        for what, (files, links, problems) in plants.items():
            want = {f"{rel}:{number}: includes {named}" for rel, number, named in problems}
            ok &= compare(what, check_copy(files, links), want)

        # With a build folder, each file is read with the flags its compile command gives, and a
        # header with those of a source beside it (the first by name), others with the first source's.
        got = check_copy([("platform/pads.cpp", "#include HARNESS\n#include \"scene.h\"\n"),
                          ("platform/other.cpp", '#include "app/game.h"\n'),
                          ("platform/pads.h", "#include <scene.h>\n")],
                         flags={"match/rules.cpp": [],
                                "platform/other.cpp": ["-I{}/scene"],
                                "platform/pads.cpp": ["-I{}/scene", '-DHARNESS="compat/testing/testing.h"']})
        want = {f"platform/pads.cpp:1: includes compat/testing/testing.h, {harness}",
                f'platform/pads.cpp:2: includes scene/scene.h (written "scene.h") {up}',
                f"platform/pads.h:1: includes scene/scene.h (written <scene.h>) {up}"}
        ok &= compare("the build's flags", got, want)

        # The build says what the game is. A folder it compiles into game or brickmoor is judged
        # like the known ones (its headers too, and a source of any name), and each of its
        # compiled sources lies in no layer; a test's source outside the layers is not the game's.
        got = check_copy([("hud/hud.cpp", '#include "compat/testing/testing.h"\n'),
                          ("hud/hud.h", '#include "match/match.h"\n#include <SDL.h>\n'),
                          ("boot/start.c++", '#include "app/game.h"\n#include <GL/gl.h>\n'),
                          ("tests/x.cpp", '#include "compat/testing/testing.h"\n#include <SDL.h>\n')],
                         targets={"match/rules.cpp": "game", "hud/hud.cpp": "game",
                                  "boot/start.c++": "brickmoor", "tests/x.cpp": "test_x"})
        want = {f"hud/hud.cpp: {no_layer}",
                f"hud/hud.cpp:1: includes compat/testing/testing.h, {harness}",
                f"hud/hud.h:2: includes {system('SDL.h')}",
                f"boot/start.c++: {no_layer}",
                f"boot/start.c++:2: includes {system('GL/gl.h')}"}
        ok &= compare("a game folder from the build", got, want)

        # A file the compiler cannot read fails the check with the compiler's own message.
        for rel, text, message in [("scene/broken.cpp", '#include "scene/missing.h"\n', "scene/missing.h"),
                                   ("platform/flagged.h", "#error the pads need their build flag\n",
                                    "the pads need their build flag")]:
            try:
                check_copy([(rel, text)])
                print(f"{rel}: the layer check passed a file the compiler cannot read")
                ok = False
            except PreprocessError as e:
                if rel not in str(e) or message not in str(e):
                    print(f"{rel}: the failure does not give the file and the compiler's message:", e)
                    ok = False

        # The command line, run as ctest and a maintainer run it: a path that is no tree of the
        # project, or a malformed call, is a usage error on stderr, never an empty tree passed as
        # clean. A tree of compat/ alone is still a tree. (arguments, exit status, the stream and a
        # text it must hold, or None for an empty stream)
        missing = os.path.join(scratch, "missing")
        empty = os.path.join(scratch, "empty")
        os.makedirs(empty)
        a_file = os.path.join(base, "match", "match.h")
        compat_only = os.path.join(scratch, "compat_only")
        plant(compat_only, [(rel, text) for rel, text, problems in cases
                            if not problems and rel.startswith("compat/")])
        calls = [
            ([base], CLEAN, "stdout", None),
            ([compat_only], CLEAN, "stdout", None),
            ([tree], PROBLEMS, "stdout", f"compat/win/bad.h:1: includes match/match.h {up}"),
            ([base, "--build", empty], UNREADABLE, "stdout", f"cannot read {empty}/compile_commands.json"),
            (["--help"], CLEAN, "stdout", f"{USAGE} a malformed command line"),
            ([missing], USAGE, "stderr", f"{missing}: no such folder"),
            ([a_file], USAGE, "stderr", f"{a_file}: not a folder"),
            ([empty], USAGE, "stderr", f"{empty}: holds neither compat/ nor any of the game's folders"),
            ([base, "--build"], USAGE, "stderr", "argument --build: expected one argument"),
            ([base, "--build", missing], USAGE, "stderr", f"--build {missing}: no such folder"),
            ([base, "--build", a_file], USAGE, "stderr", f"--build {a_file}: not a folder"),
            ([base, "--bogus"], USAGE, "stderr", "unrecognized arguments: --bogus"),
            ([base, compat_only], USAGE, "stderr", f"unrecognized arguments: {compat_only}"),
        ]
        for args, status, stream, text in calls:
            run = subprocess.run([sys.executable, os.path.abspath(__file__)] + args, capture_output=True,
                                 text=True, timeout=300)
            out = getattr(run, stream)
            wrong = (run.returncode != status or (out != "" if text is None else text not in out)
                     or (status == USAGE and not run.stderr.startswith("usage: ")))
            if wrong:
                print(f"check_layers.py {shlex.join(args)}: wanted exit {status} and "
                      f"{'an empty ' + stream if text is None else repr(text) + ' on ' + stream}"
                      f"{' after the usage' if status == USAGE else ''}; got exit {run.returncode},"
                      f"\nstdout: {run.stdout}\nstderr: {run.stderr}")
                ok = False
    return 0 if ok else 1


class Usage(argparse.ArgumentParser):
    """argparse's parser, but a malformed command line exits with USAGE: its own 2 is taken by a
    file the compiler cannot read."""

    def error(self, message):
        self.print_usage(sys.stderr)
        self.exit(USAGE, f"{self.prog}: error: {message}\n")


def not_a_tree(root):
    """Why root is no tree the check can judge, or None: it must be a folder holding compat/ or one
    of the game's folders. Without this a mistyped path would pass as an empty, clean tree."""
    if not os.path.exists(root):
        return f"{root}: no such folder"
    if not os.path.isdir(root):
        return f"{root}: not a folder"
    if not any(os.path.isdir(os.path.join(root, folder)) for folder in CHECKED):
        return f"{root}: holds neither compat/ nor any of the game's folders ({', '.join(GAME)})"
    return None


def main(args):
    parser = Usage(
        prog=os.path.basename(sys.argv[0]) or "check_layers.py", allow_abbrev=False,
        formatter_class=argparse.RawDescriptionHelpFormatter,
        description="Checks that each file of the tree includes only from its own layer or below\n"
                    "(docs/ARCHITECTURE.md, \"Layer order\").",
        epilog=f"exit status: {CLEAN} no problem, {PROBLEMS} layer problems (printed one a line), "
               f"{UNREADABLE} a file cannot be\npreprocessed or the build's compile_commands.json "
               f"cannot be read, {USAGE} a malformed command line.")
    parser.add_argument("root", nargs="?",
                        help="the source tree to check (default: the one this script lies in)")
    parser.add_argument("--build", metavar="BUILD",
                        help="a build folder: its compile_commands.json gives each file's flags and "
                             "says which files make the game")
    parser.add_argument("--self-test", action="store_true",
                        help="check the check itself on small trees of its own, then exit")
    options = parser.parse_args(args)
    if options.self_test:
        if options.root is not None or options.build is not None:
            parser.error("--self-test takes no tree and no build folder")
        return self_test()
    root = options.root
    if root is None:
        root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
    why = not_a_tree(root)
    if why:
        parser.error(why)
    if options.build is not None and not os.path.isdir(options.build):
        parser.error(f"--build {options.build}: "
                     + ("no such folder" if not os.path.exists(options.build) else "not a folder"))
    try:
        problems = check(root, options.build)
    except PreprocessError as e:
        print(e)
        return UNREADABLE
    for p in problems:
        print(p)
    return PROBLEMS if problems else CLEAN


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))

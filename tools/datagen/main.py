#!/usr/bin/env python3
"""Writes every file of the game's Data folder.

  main.py --out DIR [--check] [--manifest FILE] [--write-manifest FILE] [--png DIR]

Everything is made here from fixed numbers and fixed seeds: each run gives the same bytes."""
import argparse
import hashlib
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.dont_write_bytecode = True

import blueprints  # noqa: E402
import chara  # noqa: E402
import meshbuild  # noqa: E402
import meshes  # noqa: E402
import sounds  # noqa: E402
import textures  # noqa: E402


def generate():
    """[(path below Data, bytes, group, description)] in a fixed order."""
    files = []
    for path, slots, desc in blueprints.all_blueprints():
        files.append((path, blueprints.render(slots, desc), "blueprint", desc))
    for path, mesh, desc in meshes.all_static():
        files.append((path, meshbuild.write_static(mesh), "mesh", desc))
    for path, side, desc in chara.all_models():
        files.append((path, chara.write_model(side), "model", desc))
    for path, fn, size, key, desc in textures.NAMED:
        files.append((path, fn().bmp(), "texture", desc))
    for path, fn, size, desc in textures.IMPLIED:
        files.append((path, fn().bmp(), "texture", desc))
    for path, fn, kind, desc in sounds.SOUNDS:
        files.append((path, fn(), "sound", desc))
    return files


def listing():
    """[(path below Data, group)] of every file, without making the heavy ones."""
    out = [(p, "blueprint") for p, _, _ in blueprints.all_blueprints()]
    out += [(p, "mesh") for p, _, _ in meshes.all_static()]
    out += [(p, "model") for p, _, _ in chara.all_models()]
    out += [(p[0], "texture") for p in textures.NAMED + textures.IMPLIED]
    out += [(p[0], "sound") for p in sounds.SOUNDS]
    return out


def manifest_text(files):
    lines = []
    for path, data, _, _ in sorted(files, key=lambda f: f[0].encode("utf-8")):
        lines.append("%s  %d  %s" % (hashlib.sha256(data).hexdigest(), len(data), path))
    return "\n".join(lines) + "\n"


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--out", help="the Data folder to write")
    ap.add_argument("--check", action="store_true", help="run the self-checks on what was written")
    ap.add_argument("--verify", help="only check this existing Data folder, write nothing")
    ap.add_argument("--checks", help="comma-separated names of the checks to run (default all)")
    ap.add_argument("--manifest", help="compare against this stored manifest")
    ap.add_argument("--write-manifest", help="store the manifest here")
    ap.add_argument("--png", help="also write a PNG of every picture into this folder")
    ap.add_argument("--stamp", help="touch this file when done")
    a = ap.parse_args()
    only = a.checks.split(",") if a.checks else None
    if a.verify:
        import checks
        failures = checks.run_all(a.verify, listing(), only)
        for f in failures:
            sys.stderr.write("CHECK FAILED: %s\n" % f)
        if not failures:
            print("data checks passed: %s" % (a.checks or "all"))
        return 1 if failures else 0
    if not a.out:
        ap.error("--out or --verify is needed")

    files = generate()
    for path, data, _, _ in files:
        full = os.path.join(a.out, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        old = None
        if os.path.exists(full):
            with open(full, "rb") as fh:
                old = fh.read()
        if old != data:
            with open(full, "wb") as fh:
                fh.write(data)
    text = manifest_text(files)
    if a.write_manifest:
        with open(a.write_manifest, "w", encoding="utf-8") as fh:
            fh.write(text)
    status = 0
    if a.manifest:
        with open(a.manifest, encoding="utf-8") as fh:
            want = fh.read()
        if want != text:
            import difflib
            sys.stderr.write("generated data differ from the manifest:\n")
            sys.stderr.writelines(difflib.unified_diff(want.splitlines(True), text.splitlines(True), "stored", "generated"))
            status = 1
    if a.png:
        from canvas import read_bmp, Canvas
        os.makedirs(a.png, exist_ok=True)
        for path, data, group, _ in files:
            if group == "texture":
                w, h, px = read_bmp(data)
                c = Canvas(w, h)
                c.px = px
                name = os.path.basename(path)[:-4] + ".png"
                with open(os.path.join(a.png, name), "wb") as fh:
                    fh.write(c.png())
    if a.check:
        import checks
        failures = checks.run_all(a.out, [(p, g) for p, _, g, _ in files], only)
        for f in failures:
            sys.stderr.write("CHECK FAILED: %s\n" % f)
        if failures:
            status = 1
        else:
            print("all data checks passed (%d files)" % len(files))
    if a.stamp and status == 0:
        with open(a.stamp, "w") as fh:
            fh.write(text)
    return status


if __name__ == "__main__":
    sys.exit(main())

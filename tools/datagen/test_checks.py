#!/usr/bin/env python3
"""The data checks catch broken data: each case damages a copy of good data and expects the
matching check to fail."""
import os
import shutil
import struct
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.dont_write_bytecode = True

import checks  # noqa: E402
import main  # noqa: E402

DATA = None


class DamagedData(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.listing = main.listing()

    def setUp(self):
        self.tmp = tempfile.mkdtemp()
        self.root = os.path.join(self.tmp, "Data")
        shutil.copytree(DATA, self.root)

    def tearDown(self):
        shutil.rmtree(self.tmp)

    def fails(self, check):
        return checks.run_all(self.root, self.listing, [check])

    def edit(self, rel, fn, binary=False):
        path = os.path.join(self.root, rel)
        mode = "b" if binary else ""
        with open(path, "r" + mode, **({} if binary else {"encoding": "utf-8"})) as fh:
            data = fh.read()
        with open(path, "w" + mode, **({} if binary else {"encoding": "utf-8"})) as fh:
            fh.write(fn(data))

    def test_good_data_pass(self):
        for c in checks.CHECKS:
            self.assertEqual(self.fails(c.__name__), [], c.__name__)

    def test_missing_file(self):
        os.remove(os.path.join(self.root, "Texture", "煙.bmp"))
        self.assertTrue(self.fails("check_present"))

    def test_wrong_title_count(self):
        def drop_last(t):
            lines = t.split("\n")
            n = int(lines[0][9:])
            return "\n".join(["PartsNum=%d" % (n - 1)] + lines[1:2 + 9 * (n - 1)]) + "\n"
        self.edit("Object/Start.txt", drop_last)
        self.assertTrue(self.fails("check_blueprints"))

    def test_face_turned_inside_out(self):
        # swap two indices of the first triangle of the box: one face is wound the wrong way
        self.edit("Xfile/BOX_YELLOEW_BIG.x", lambda t: t.replace("3;0,1,2;,", "3;0,2,1;,", 1))
        self.assertTrue(self.fails("check_meshes"))

    def test_stage_with_a_hole(self):
        def drop_face(t):
            head, rest = t.split(" 704;\n", 1)
            first, others = rest.split(",\n", 1)
            return head + " 703;\n" + others
        self.edit("Xfile/Field2.x", drop_face)
        self.assertTrue(self.fails("check_meshes"))

    def test_carry_hands_apart(self):
        # move the side 0 character's first hand frame away from the palm
        # (the first palm offset in the file belongs to Hand_R_A)
        self.edit("Xfile/Chara0Skin0.003_070222.x", lambda t: t.replace(
            "0.000000,-0.160000,0.000000,1.000000;;", "0.500000,-0.160000,0.000000,1.000000;;", 1))
        self.assertTrue(self.fails("check_models"))

    def test_white_texel_in_the_glow(self):
        def whiten(b):
            b = bytearray(b)
            b[54:57] = b"\xff\xff\xff"
            return bytes(b)
        self.edit("Texture/Sprite2.bmp", whiten, binary=True)
        self.assertTrue(self.fails("check_textures"))

    def test_click_at_the_loop_point(self):
        def click(b):
            b = bytearray(b)
            b[-2:] = struct.pack("<h", 30000)
            return bytes(b)
        self.edit("Sound/loop_18.wav", click, binary=True)
        self.assertTrue(self.fails("check_sounds"))


if __name__ == "__main__":
    DATA = sys.argv.pop(1)
    unittest.main()

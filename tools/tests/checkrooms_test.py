"""tools/check-rooms as a developer meets it: run over a scratch copy of the
checkout's sources, it passes on them as they stand and fails on each bad
include planted in them, however the include is spelled."""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
TOOL = os.path.join(ROOT, "tools", "check-rooms")
SOURCES = ("kest", "quillo_full", "bench", "fuzz")

# (file the line goes into, the include, what the report must say)
PLANTED = [
    ("in angle brackets",
     "quillo_full/world/model/xmltext.h", "#include <quillo_full/play/gameplay/gameplay.h>",
     "quillo_full/world/model/xmltext.h:1: quillo_full/world/model includes quillo_full/play"),
    ("spelled relatively, up a room",
     "quillo_full/base/camera/camera.h", '#include "../../world/core/physicstask.h"',
     "quillo_full/base includes quillo_full/world/core"),
    ("inside the world, up a sub-room",
     "quillo_full/world/objects/ropes.h", '#include "quillo_full/world/scripts/scriptedevents.h"',
     "quillo_full/world/objects includes quillo_full/world/scripts"),
    ("inside the world, relatively",
     "quillo_full/world/bridge/graphicsbridge.cpp", '#include "../core/physicstask.h"',
     "quillo_full/world/bridge includes quillo_full/world/core"),
    ("inside the editor, up a sub-room",
     "quillo_full/editor/undo/undoqueue.h", '#include "quillo_full/editor/facade/leveleditor.h"',
     "quillo_full/editor/undo includes quillo_full/editor/facade"),
    ("a private header spelled relatively",
     "quillo_full/play/gameplay/gameplay.cpp", '#include "../../world/core/internal/physicstaskimpl.h"',
     "quillo_full/world/core/internal is private to quillo_full/world"),
    ("a private header from a benchmark, relatively",
     "bench/world_bench.cpp", '#include "../quillo_full/world/core/internal/physicstaskimpl.h"',
     "bench/world_bench.cpp:1: quillo_full/world/core/internal is private"),
]

# (a new file in a folder nothing ranks, what the report must name)
UNRANKED = [
    ("quillo_full/world/extras/extra.h", "quillo_full/world/extras: in no room"),
    ("quillo_full/editor/extras/extra.cpp", "quillo_full/editor/extras: in no room"),
    ("quillo_full/newroom/thing.h", "quillo_full/newroom: in no room"),
]


def copy_sources(into):
    def skip(folder, names):
        return [n for n in names
                if n.startswith("build") or n.startswith(".")
                or (os.path.isfile(os.path.join(folder, n)) and not n.endswith((".h", ".cpp")))]
    for top in SOURCES:
        shutil.copytree(os.path.join(ROOT, top), os.path.join(into, top), ignore=skip)


class CheckRoomsTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.scratch = tempfile.mkdtemp(prefix="checkrooms_")
        copy_sources(cls.scratch)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.scratch, ignore_errors=True)

    def run_tool(self):
        done = subprocess.run([sys.executable, TOOL, "--arrows", self.scratch],
                              capture_output=True, text=True, timeout=120)
        return done.returncode, done.stdout + done.stderr

    def plant(self, path, line):
        """Puts the line first in the file (made, with its folder, if missing);
        gives what puts the copy back."""
        full = os.path.join(self.scratch, path)
        folder = os.path.dirname(full)
        new_folder = not os.path.isdir(folder)
        old = None
        if os.path.exists(full):
            with open(full, encoding="utf-8") as f:
                old = f.read()
        os.makedirs(folder, exist_ok=True)
        with open(full, "w", encoding="utf-8") as f:
            f.write(line + "\n" + (old or ""))

        def restore():
            if old is not None:
                with open(full, "w", encoding="utf-8") as f:
                    f.write(old)
            elif new_folder:
                shutil.rmtree(folder)
            else:
                os.remove(full)
        return restore

    def test_the_sources_as_they_stand_pass_with_the_rooms_ranked_inside(self):
        code, report = self.run_tool()
        self.assertEqual(0, code, report)
        self.assertIn("quillo_full/world:", report)
        self.assertIn("quillo_full/editor:", report)
        self.assertNotIn("UP", report)

    def assert_fails_with(self, path, line, said):
        restore = self.plant(path, line)
        try:
            code, report = self.run_tool()
        finally:
            restore()
        self.assertEqual(1, code, report)
        self.assertIn(said, report)

    def test_each_planted_include_fails_the_run_and_is_named(self):
        for why, path, line, said in PLANTED:
            with self.subTest(why):
                self.assert_fails_with(path, line, said)

    def test_a_folder_nothing_ranks_fails_the_run(self):
        for path, said in UNRANKED:
            with self.subTest(path):
                self.assert_fails_with(path, "// nothing yet", said)


if __name__ == "__main__":
    unittest.main()

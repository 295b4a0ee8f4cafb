"""The nautilus-python extension, loaded under a stand-in for the Nautilus API: which
selections get the entry, its label under each locale (the language pixmerle-batch
itself chooses there), and the program it starts with exactly the selected paths.

Environment: PIXMERLE_NAUTILUS_EXTENSION (the built extension), PIXMERLE_DESKTOP_ENTRY
(the desktop entry, whose MimeType= lists the types the codecs read), PIXMERLE_BATCH (the
built pixmerle-batch).
"""
import importlib.machinery
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile
import time
import types
import unittest
from unittest import mock

CHINESE = "用 Pixmerle 调整大小"
ENGLISH = "Resize with Pixmerle"


class FakeMenuItem:
    def __init__(self, **properties):
        self.properties = properties
        self.handlers = []

    def connect(self, signal, handler):
        self.handlers.append((signal, handler))

    def activate(self):
        for signal, handler in self.handlers:
            if signal == "activate":
                handler(self)


def fake_gi():
    """gi, gi.repository.GObject and gi.repository.Nautilus as far as the extension uses them."""
    gi = types.ModuleType("gi")
    gi.required = {}
    gi.require_version = lambda namespace, version: gi.required.setdefault(namespace, version)
    repository = types.ModuleType("gi.repository")
    gobject = types.ModuleType("gi.repository.GObject")
    gobject.GObject = type("GObject", (), {})
    nautilus = types.ModuleType("gi.repository.Nautilus")
    nautilus.MenuProvider = type("MenuProvider", (), {})
    nautilus.MenuItem = FakeMenuItem
    repository.GObject, repository.Nautilus = gobject, nautilus
    gi.repository = repository
    return {"gi": gi, "gi.repository": repository, "gi.repository.GObject": gobject,
            "gi.repository.Nautilus": nautilus}


def load_extension():
    with mock.patch.dict(sys.modules, fake_gi()):
        loader = importlib.machinery.SourceFileLoader("pixmerle_resize",
                                                      os.environ["PIXMERLE_NAUTILUS_EXTENSION"])
        module = types.ModuleType(loader.name)
        loader.exec_module(module)
        module.loaded_api = sys.modules["gi"].required.get("Nautilus")
    return module


class Location:
    def __init__(self, path):
        self.path = path

    def get_path(self):
        return self.path


class FileInfo:
    """A selected item: its local path (None for one without, as in trash:// or sftp://)."""

    def __init__(self, path, mime_type, directory=False):
        self.location, self.mime_type, self.directory = Location(path), mime_type, directory

    def get_location(self):
        return self.location

    def get_mime_type(self):
        return self.mime_type

    def is_directory(self):
        return self.directory


def image(path="/photos/a.jpg", mime_type="image/jpeg"):
    return FileInfo(path, mime_type)


def folder(path="/photos/album"):
    return FileInfo(path, "inode/directory", directory=True)


def desktop_entry_types():
    for line in pathlib.Path(os.environ["PIXMERLE_DESKTOP_ENTRY"]).read_text().splitlines():
        if line.startswith("MimeType="):
            return {t for t in line.removeprefix("MimeType=").split(";") if t}
    raise AssertionError("the desktop entry has no MimeType=")


class NautilusExtension(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.extension = load_extension()
        # A copy of pixmerle-batch in a folder of its own, so no config.ini beside the built
        # program or in a home chooses its language, and a file that is no picture.
        cls.work = tempfile.TemporaryDirectory()
        cls.addClassCleanup(cls.work.cleanup)
        cls.batch = shutil.copy(os.environ["PIXMERLE_BATCH"], cls.work.name)
        cls.broken = pathlib.Path(cls.work.name, "broken.png")
        cls.broken.write_text("no image here")
        cls.output = os.path.join(cls.work.name, "out")
        os.mkdir(cls.output)

    def programs_label(self, environ):
        """The label in the language pixmerle-batch speaks under `environ` alone."""
        said = subprocess.run([self.batch, "--width", "10", "--output", self.output, str(self.broken)],
                              env=environ, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                              text=True, timeout=30).stdout
        if said.startswith("错误："):
            return CHINESE
        if said.startswith("Error: "):
            return ENGLISH
        raise AssertionError(f"pixmerle-batch said: {said}")

    def items(self, files, environ=None):
        environ = {"LANG": "en_US.UTF-8"} if environ is None else environ
        with mock.patch.dict(os.environ, environ, clear=True):
            return self.extension.PixmerleResizeMenu().get_file_items(files)

    def test_asks_for_the_newest_nautilus_api_and_reads_the_codecs_types(self):
        self.assertEqual(self.extension.loaded_api, "4.0")
        self.assertEqual(set(self.extension.IMAGE_TYPES), desktop_entry_types())

    def test_offers_the_entry_only_when_every_selected_item_is_a_local_picture_or_folder(self):
        cases = {
            "one picture": ([image()], True),
            "one folder": ([folder()], True),
            "pictures and folders": ([image(), image("/p/b.png", "image/png"), folder()], True),
            "every type the codecs read": ([image(f"/p/{n}", t) for n, t in enumerate(sorted(desktop_entry_types()))], True),
            "a text file": ([FileInfo("/p/a.txt", "text/plain")], False),
            "a picture and a text file": ([image(), FileInfo("/p/a.txt", "text/plain")], False),
            "a raw photo, a TIFF kind the program does not read": ([image("/p/a.cr2", "image/x-canon-cr2")], False),
            "a picture without a local path": ([image(path=None)], False),
            "nothing": ([], False),
        }
        for name, (files, offered) in cases.items():
            with self.subTest(name):
                items = self.items(files)
                self.assertEqual(len(items), 1 if offered else 0)

    def test_takes_the_older_api_that_passes_the_window_first(self):
        with mock.patch.dict(os.environ, {"LANG": "en_US.UTF-8"}, clear=True):
            menu = self.extension.PixmerleResizeMenu()
            self.assertEqual(len(menu.get_file_items(object(), [image()])), 1)
            self.assertEqual(menu.get_file_items(object(), [FileInfo("/a.txt", "text/plain")]), [])

    def test_label_is_in_the_language_the_program_chooses(self):
        cases = [
            ({}, CHINESE),
            ({"LANG": ""}, CHINESE),
            ({"LANG": "C"}, CHINESE),
            ({"LANG": "C.UTF-8"}, CHINESE),
            ({"LANG": "POSIX"}, CHINESE),
            ({"LANG": "zh_CN.UTF-8"}, CHINESE),
            ({"LANG": "zh_TW.UTF-8"}, CHINESE),
            ({"LANG": "en_US.UTF-8"}, ENGLISH),
            ({"LANG": "de_DE.UTF-8"}, ENGLISH),
            ({"LANG": "zu_ZA.UTF-8"}, ENGLISH),
            ({"LANG": "zh_CN.UTF-8", "LC_MESSAGES": "fr_FR.UTF-8"}, ENGLISH),
            ({"LANG": "en_US.UTF-8", "LC_MESSAGES": "zh_CN.UTF-8"}, CHINESE),
            ({"LC_MESSAGES": "zh_CN.UTF-8", "LC_ALL": "de_DE.UTF-8"}, ENGLISH),
            ({"LANG": "de_DE.UTF-8", "LC_ALL": "C"}, CHINESE),
            # LANGUAGE's first entry, when not empty, overrides the locale, except under C.
            ({"LANG": "en_US.UTF-8", "LANGUAGE": "zh_CN"}, CHINESE),
            ({"LANG": "zh_CN.UTF-8", "LANGUAGE": "en"}, ENGLISH),
            ({"LANG": "zh_CN.UTF-8", "LANGUAGE": "fr:zh_CN"}, ENGLISH),
            ({"LANG": "en_US.UTF-8", "LANGUAGE": ":zh_CN"}, ENGLISH),
            ({"LANG": "C", "LANGUAGE": "zh_CN"}, CHINESE),
            ({"LANG": "C.UTF-8", "LANGUAGE": "en"}, CHINESE),
            ({"LANGUAGE": "en"}, CHINESE),
        ]
        for environ, label in cases:
            with self.subTest(environ):
                [item] = self.items([image()], environ)
                self.assertEqual(item.properties["label"], label)
                self.assertEqual(self.programs_label(environ), label)

    def test_starts_the_program_with_exactly_the_selected_paths(self):
        with tempfile.TemporaryDirectory() as work:
            work = pathlib.Path(work)
            record = work / "argv"
            fake = work / "bin" / "pixmerle"
            fake.parent.mkdir()
            # Writes its arguments' bytes, each ended by a NUL, then renames the file into place.
            fake.write_text("#!/usr/bin/env python3\n"
                            "import os, sys\n"
                            "target = os.environ['PIXMERLE_ARGV_RECORD']\n"
                            "with open(target + '.part', 'wb') as out:\n"
                            "    out.write(b''.join(os.fsencode(a) + b'\\0' for a in sys.argv[1:]))\n"
                            "os.rename(target + '.part', target)\n")
            fake.chmod(0o755)
            paths = ["/photos/with space.jpg", "/照片/非 ASCII 名字.png", "/photos/-leading dash.gif",
                     "/photos/--.webp", "/photos/it's $HOME \"quoted\".tif", os.fsdecode(b"/photos/\xff\xfe.bmp"),
                     "/photos/album with 空格"]
            files = [image(p) for p in paths[:-1]] + [folder(paths[-1])]
            environ = {"LANG": "en_US.UTF-8", "PATH": f"{fake.parent}:{os.environ['PATH']}",
                       "PIXMERLE_ARGV_RECORD": str(record)}
            [item] = self.items(files, environ)
            with mock.patch.dict(os.environ, environ, clear=True):
                item.activate()
            deadline = time.monotonic() + 30
            while not record.exists() and time.monotonic() < deadline:
                time.sleep(0.02)
            self.assertTrue(record.exists(), "the program was not started")
            self.assertEqual(record.read_bytes().split(b"\0")[:-1], [os.fsencode(p) for p in paths])

    def test_a_missing_program_is_told_not_raised(self):
        [item] = self.items([image()])
        with mock.patch.dict(os.environ, {"PATH": "/nonexistent"}, clear=True), \
                mock.patch("sys.stderr") as stderr:
            item.activate()
        self.assertIn("cannot start pixmerle", "".join(call.args[0] for call in stderr.write.call_args_list))


if __name__ == "__main__":
    unittest.main()

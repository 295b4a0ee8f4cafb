"""The right-click menu files of Dolphin, Nemo and Caja (FileManager-Actions), read with
GLib's key-file parser as those file managers read them: what they offer the entry on,
its label under each language, and the arguments the program gets once the file
manager has put the selected paths into the Exec line its own way and split it again
(GLib's shell parser, as Nemo and caja-actions do).

Environment: PIXMERLE_SERVICE_MENU, PIXMERLE_NEMO_ACTION, PIXMERLE_FILE_MANAGER_ACTION
(the built files), PIXMERLE_DESKTOP_ENTRY (whose MimeType= lists the types the codecs read).
"""
import os
import re
import subprocess
import unittest

import gi

gi.require_version("GLib", "2.0")
from gi.repository import GLib  # noqa: E402

CHINESE = "用 Pixmerle 调整大小"
ENGLISH = "Resize with Pixmerle"
SELECTED = ["/photos/with space.jpg", "/照片/非 ASCII 名字.png", "/photos/-leading dash.gif",
            "/photos/it's $HOME `x` 100%.tif", "/photos/album with 空格"]


def key_file(variable):
    keys = GLib.KeyFile()
    # Every translation kept, so each language can be asked for (a file manager keeps
    # only its own language's).
    keys.load_from_file(os.environ[variable], GLib.KeyFileFlags.KEEP_TRANSLATIONS)
    return keys


def codec_types():
    return set(key_file("PIXMERLE_DESKTOP_ENTRY").get_string_list("Desktop Entry", "MimeType"))


def argv_after(exec_line, token, quoted_paths):
    """The program's argv once `token` in `exec_line` is replaced by the selection."""
    return GLib.shell_parse_argv(exec_line.replace(token, " ".join(quoted_paths), 1))[1]


class MenuFiles(unittest.TestCase):
    def assert_labels(self, keys, group):
        for locale, label in [("zh_CN", CHINESE), ("zh_TW", CHINESE), ("zh", CHINESE),
                              ("en_US", ENGLISH), ("de_DE", ENGLISH), ("C", ENGLISH)]:
            with self.subTest(group=group, locale=locale):
                self.assertEqual(keys.get_locale_string(group, "Name", locale), label)

    def test_dolphin_service_menu(self):
        report = subprocess.run(["desktop-file-validate", os.environ["PIXMERLE_SERVICE_MENU"]],
                                capture_output=True, text=True).stdout
        # A service menu is a KDE type whose MimeType= and Actions= the validator knows
        # only for applications; anything else it says is a fault.
        inherent = re.compile(r'key "(MimeType|Actions)" is present in group "Desktop Entry", but the type is '
                              r'"Service" while this key is only valid for type "Application"')
        faults = [line for line in report.splitlines() if not inherent.search(line)]
        self.assertEqual(faults, [])

        keys = key_file("PIXMERLE_SERVICE_MENU")
        self.assertEqual(keys.get_string("Desktop Entry", "Type"), "Service")
        self.assertEqual(set(keys.get_string_list("Desktop Entry", "MimeType")), codec_types() | {"inode/directory"})
        self.assertEqual(keys.get_string_list("Desktop Entry", "Actions"), ["resize"])
        self.assertEqual(keys.get_string("Desktop Entry", "X-KDE-Protocols"), "file")
        # KIO gives each path of %F as one argument, as for an application's Exec=.
        self.assertEqual(keys.get_string("Desktop Action resize", "Exec"), "pixmerle %F")
        self.assert_labels(keys, "Desktop Action resize")

    def test_nemo_action(self):
        keys = key_file("PIXMERLE_NEMO_ACTION")
        group = "Nemo Action"
        # What Nemo requires before it shows an action at all.
        self.assertLessEqual({"Name", "Exec", "Selection"}, set(keys.get_keys(group)[0]))
        self.assertEqual(keys.get_string(group, "Selection"), "notnone")
        self.assertEqual(keys.get_string_list(group, "Dependencies"), ["pixmerle"])
        # A folder matches "dir"; a file matches one of the types.
        self.assertEqual(keys.get_string_list(group, "Extensions"), ["dir"])
        self.assertEqual(set(keys.get_string_list(group, "Mimetypes")), codec_types())
        self.assert_labels(keys, group)
        # Nemo wraps each path in the quote Quote= names (a double quote or a backslash in
        # a name is left to Nemo's own escaping).
        self.assertEqual(keys.get_string(group, "Quote"), "double")
        quoted = [f'"{path}"' for path in SELECTED]
        self.assertEqual(argv_after(keys.get_string(group, "Exec"), "%F", quoted), ["pixmerle", *SELECTED])

    def test_caja_file_manager_action(self):
        keys = key_file("PIXMERLE_FILE_MANAGER_ACTION")
        self.assertEqual(keys.get_string("Desktop Entry", "Type"), "Action")
        self.assert_labels(keys, "Desktop Entry")
        [profile] = keys.get_string_list("Desktop Entry", "Profiles")
        group = f"X-Action-Profile {profile}"
        self.assertTrue(keys.has_group(group))
        self.assertEqual(set(keys.get_string_list(group, "MimeTypes")), codec_types() | {"inode/directory"})
        self.assertEqual(keys.get_string_list(group, "Schemes"), ["file"])
        # caja-actions quotes each path of %F for the shell.
        quoted = [GLib.shell_quote(path) for path in SELECTED]
        self.assertEqual(argv_after(keys.get_string(group, "Exec"), "%F", quoted), ["pixmerle", *SELECTED])


if __name__ == "__main__":
    unittest.main()

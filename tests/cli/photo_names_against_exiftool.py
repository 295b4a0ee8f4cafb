"""Names from the photo ({date}, {time}, {camera}, {folder}, {n:4}) over every format whose
header carries EXIF, against exiftool's reading of each source.

Each source gets its own DateTimeOriginal, Make and Model from exiftool; one more carries
no EXIF, so its date and time are its file's (set here) and its camera the fallback. The
dry run's JSON must plan exactly the names the run then writes, and each name must be the
one exiftool's values give.

usage: photo_names_against_exiftool.py PIXMERLE_BATCH FIXTURES_DIR
"""

import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

SOURCES = {  # name in the run: fixture
    "a.jpg": "metadata/tagged.jpg", "b.png": "metadata/tagged.png",
    "c.webp": "metadata/tagged.webp", "d.tif": "metadata/tagged.tif",
    "e.heic": "metadata/tagged.heic", "f.gif": "decoders/plain.gif",
}
CAMERAS = {  # Make, Model: the name's {camera}
    "a.jpg": ("Canon", "Canon EOS R5", "Canon_EOS_R5"),
    "b.png": ("NIKON CORPORATION", "NIKON Z 6_2", "NIKON_CORPORATION_NIKON_Z_6_2"),
    "c.webp": ("Apple", "iPhone 15 Pro", "Apple_iPhone_15_Pro"),
    "d.tif": ("FUJIFILM", "X-T5", "FUJIFILM_X-T5"),
    "e.heic": ("  ", "a/b:c*?", "a_b_c"),
}
PATTERN = "{date}_{time}_{camera}_{folder}_{n:4}_{date:%y%j}"
FILE_TIME = time.mktime((2021, 3, 4, 5, 6, 7, 0, 0, -1))  # local time, as the name's


def expected_name(source, index, tags):
    if source in CAMERAS:
        stamp = time.strptime(tags["ExifIFD:DateTimeOriginal"], "%Y:%m:%d %H:%M:%S")
        camera = CAMERAS[source][2]
    else:
        stamp = time.localtime(FILE_TIME)
        camera = "unknown-camera"
    extension = os.path.splitext(source)[1]
    return (time.strftime("%Y-%m-%d_%H-%M-%S", stamp) + f"_{camera}_album_{index:04d}_" +
            time.strftime("%y%j", stamp) + extension)


def main(program, fixtures):
    with tempfile.TemporaryDirectory() as scratch:
        album = os.path.join(scratch, "album")
        os.mkdir(album)
        for number, (name, fixture) in enumerate(SOURCES.items()):
            path = os.path.join(album, name)
            shutil.copy(os.path.join(fixtures, fixture), path)
            if name in CAMERAS:
                make, model, _ = CAMERAS[name]
                subprocess.run(["exiftool", "-q", "-q", "-overwrite_original",
                                f"-ExifIFD:DateTimeOriginal=2024:0{number + 1}:1{number} "
                                f"1{number}:2{number}:3{number}",
                                f"-IFD0:Make={make}", f"-IFD0:Model={model}", path], check=True)
            else:
                os.utime(path, (FILE_TIME, FILE_TIME))
        sources = sorted(SOURCES)
        read = subprocess.run(["exiftool", "-j", "-G1", *(os.path.join(album, s) for s in sources)],
                              check=True, capture_output=True, text=True)
        tags = {os.path.basename(entry["SourceFile"]): entry for entry in json.loads(read.stdout)}
        wanted = {s: expected_name(s, i + 1, tags[s]) for i, s in enumerate(sources)}

        files = [os.path.join(album, s) for s in sources]
        out = os.path.join(scratch, "out")
        plan = subprocess.run([program, "--percent", "50", "--name", PATTERN, "--output", out,
                               "--dry-run", "--json", *files],
                              check=True, capture_output=True, text=True)
        planned = {os.path.basename(line["source"]): os.path.basename(line["output"])
                   for line in map(json.loads, plan.stdout.splitlines()) if "source" in line}
        subprocess.run([program, "--percent", "50", "--quiet", "--name", PATTERN,
                        "--output", out, *files], check=True, stdout=subprocess.DEVNULL)
        written = set(os.listdir(out))

        failures = []
        for source in sources:
            if planned.get(source) != wanted[source]:
                failures.append(f"{source}: planned {planned.get(source)!r}, not {wanted[source]!r}")
        if written != set(wanted.values()):
            failures.append(f"written {sorted(written)}, not {sorted(wanted.values())}")
        if any(not re.fullmatch(r"[\w.-]+", name, re.ASCII) for name in written):
            failures.append(f"a name holds characters a camera's text brought in: {written}")
        for failure in failures:
            print(failure)
        return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))

"""--beside: each output in its source's own folder, read back with Pillow.

A tree of two folders, one output name already taken there by an image (which, being an
image in the tree, is also a source). A pattern that would give a
source's own name, and --beside with --output, are refused before anything is written; the
dry run plans exactly the paths the run then writes; a taken name is left as it was; no
output folder is made anywhere.

usage: beside_sources_against_pillow.py PIXMERLE_BATCH FIXTURES_DIR
"""

import json
import os
import shutil
import subprocess
import sys
import tempfile

from PIL import Image

SOURCES = {"trip/a/x.jpg": "decoders/base420.jpg", "trip/b/y.png": "decoders/rgb8.png",
           "trip/b/z.png": "decoders/rgb8.png"}
TAKEN = "trip/b/y_small.png"


def tree(root):
    return sorted(os.path.relpath(os.path.join(folder, name), root)
                  for folder, _, names in os.walk(root) for name in names)


def main(program, fixtures):
    failures = []
    with tempfile.TemporaryDirectory() as scratch:
        for name, fixture in SOURCES.items():
            os.makedirs(os.path.dirname(os.path.join(scratch, name)), exist_ok=True)
            shutil.copy(os.path.join(fixtures, fixture), os.path.join(scratch, name))
        shutil.copy(os.path.join(fixtures, "decoders/rgb16.png"), os.path.join(scratch, TAKEN))
        with open(os.path.join(scratch, TAKEN), "rb") as f:
            taken_bytes = f.read()
        before = tree(scratch)
        trip = os.path.join(scratch, "trip")

        for refused in (["--beside"], ["--beside", "--name", "{name}.{ext}"],
                        ["--beside", "--name", "{name}_small", "--output", "out"]):
            run = subprocess.run([program, "--percent", "50", *refused, trip], cwd=scratch,
                                 capture_output=True, text=True)
            if run.returncode != 2 or tree(scratch) != before:
                failures.append(f"{refused}: exit {run.returncode}, wrote "
                                f"{sorted(set(tree(scratch)) - set(before))}")

        args = [program, "--percent", "50", "--beside", "--name", "{name}_small", trip]
        plan = subprocess.run([*args, "--dry-run", "--json"], cwd=scratch, check=True,
                              capture_output=True, text=True)
        lines = [json.loads(line) for line in plan.stdout.splitlines()]
        planned = {os.path.relpath(line["output"], scratch) for line in lines
                   if line.get("fate") == "write"}
        skipped = {os.path.relpath(line["output"], scratch) for line in lines
                   if line.get("fate") == "skip-exists"}
        subprocess.run([*args, "--quiet"], cwd=scratch, check=True, stdout=subprocess.DEVNULL)
        written = set(tree(scratch)) - set(before)

        wanted = {"trip/a/x_small.jpg", "trip/b/z_small.png", "trip/b/y_small_small.png"}
        if written != wanted or planned != wanted or skipped != {TAKEN}:
            failures.append(f"written {sorted(written)}, planned {sorted(planned)}, "
                            f"skipped {sorted(skipped)}; wanted {sorted(wanted)}")
        with open(os.path.join(scratch, TAKEN), "rb") as f:
            if f.read() != taken_bytes:
                failures.append(f"{TAKEN} was replaced")
        for output in sorted(written & wanted):
            source = output.replace("_small", "", 1)
            with Image.open(os.path.join(scratch, source)) as s, \
                    Image.open(os.path.join(scratch, output)) as o:
                half = (max(1, s.width // 2), max(1, s.height // 2))
                if o.size != half or o.format != s.format:
                    failures.append(f"{output}: {o.format} {o.size}, not {s.format} {half}")
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))

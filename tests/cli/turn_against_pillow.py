"""--rotate and --flip as pixmerle-batch writes them, against Pillow on the same turns.

Each source carries an EXIF orientation; the reference is Pillow's exif_transpose, then
its own rotation and mirror, then the size rule applied to the turned image (a BICUBIC
resize, or ImageOps.fit for --fill). Every output must reach 40 dB PSNR against its
reference and stay below 20 dB against it turned by 180 degrees, so a turn in the
wrong direction or order fails; the dry run must plan each output's size.
An animated GIF kept as one is turned frame by frame.

usage: turn_against_pillow.py PIXMERLE_BATCH
"""

import json
import math
import os
import subprocess
import sys
import tempfile

from PIL import Image, ImageOps

MIN_PSNR = 40.0
MAX_PSNR_OTHER_WAY = 20.0
T = Image.Transpose
ROTATIONS = {"90": T.ROTATE_270, "180": T.ROTATE_180, "270": T.ROTATE_90}  # Pillow's anticlockwise
FLIPS = {"horizontal": T.FLIP_LEFT_RIGHT, "vertical": T.FLIP_TOP_BOTTOM}


def asymmetric(width, height):
    """Smooth, with a bright corner and a ramp, so each of the eight turns differs."""
    image = Image.new("RGB", (width, height))
    pixels = image.load()
    for y in range(height):
        for x in range(width):
            corner = max(0.0, 1.0 - math.hypot(x, y) / (0.4 * width))
            pixels[x, y] = (int(40 + 200 * corner), int(x * 255 / (width - 1)),
                            int(y * 255 / (height - 1)))
    return image


def psnr(ours, reference):
    a, b = ours.tobytes(), reference.tobytes()
    mse = sum((p - q) ** 2 for p, q in zip(a, b)) / len(a)
    return math.inf if mse == 0 else 10 * math.log10(255 * 255 / mse)


def turned(image, rotate, flip):
    if rotate in ROTATIONS:
        image = image.transpose(ROTATIONS[rotate])
    if flip in FLIPS:
        image = image.transpose(FLIPS[flip])
    return image


def run(program, arguments, out, sources, dry=False):
    command = [program, *arguments, "--quiet", "--output", out, *sources]
    if dry:
        command[1:1] = ["--dry-run", "--json"]
    done = subprocess.run(command, check=True, capture_output=True, text=True)
    return done.stdout


def main(program, scratch):
    source = os.path.join(scratch, "photo.png")
    exif = Image.Exif()
    exif[0x0112] = 6  # shown turned 90 degrees clockwise
    asymmetric(72, 48).save(source, exif=exif)
    upright = ImageOps.exif_transpose(Image.open(source)).convert("RGB")
    failures = []

    cases = [(rotate, flip, rule) for rotate in ("0", "90", "180", "270")
             for flip in ("none", "horizontal", "vertical")
             for rule in (("--width", "30"),)]
    cases += [("90", "vertical", ("--fill", "30x20")), ("270", "none", ("--fill", "20x20"))]
    for index, (rotate, flip, rule) in enumerate(cases):
        label = f"--rotate {rotate} --flip {flip} {' '.join(rule)}"
        out = os.path.join(scratch, f"out{index}")
        arguments = ["--rotate", rotate, "--flip", flip, *rule]
        plan = [json.loads(line) for line in run(program, arguments, out, [source], dry=True)
                .splitlines()]
        run(program, arguments, out, [source])
        ours = Image.open(os.path.join(out, "photo.png")).convert("RGB")
        image = turned(upright, rotate, flip)
        if rule[0] == "--fill":
            size = tuple(int(side) for side in rule[1].split("x"))
            reference = ImageOps.fit(image, size, Image.Resampling.BICUBIC)
        else:
            width = int(rule[1])
            size = (width, image.height * width // image.width)
            reference = image.resize(size, Image.Resampling.BICUBIC)
        if (plan[0].get("width"), plan[0].get("height")) != ours.size:
            failures.append(f"{label}: planned {plan[0]}, written {ours.size}")
        if ours.size != reference.size:
            failures.append(f"{label}: {ours.size} instead of {reference.size}")
            continue
        value = psnr(ours, reference)
        if value < MIN_PSNR:
            failures.append(f"{label}: {value:.1f} dB")
        # A turn the wrong way round, or the mirror before the rotation, is this one turned
        # by 180 degrees.
        if psnr(ours, reference.transpose(T.ROTATE_180)) > MAX_PSNR_OTHER_WAY:
            failures.append(f"{label}: as close to the opposite turn")

    # An animation kept as one: every frame turned, its canvas the turned size.
    animation = os.path.join(scratch, "moving.gif")
    frames = [asymmetric(40, 24).quantize(64), asymmetric(40, 24).transpose(T.FLIP_TOP_BOTTOM)
              .quantize(64)]
    frames[0].save(animation, save_all=True, append_images=frames[1:], duration=100, loop=0)
    out = os.path.join(scratch, "animation")
    run(program, ["--rotate", "90", "--animation", "keep", "--percent", "100"], out, [animation])
    written = Image.open(os.path.join(out, "moving.gif"))
    if written.n_frames != 2 or written.size != (24, 40):
        failures.append(f"animation: {written.n_frames} frames of {written.size}")
    else:
        for number, frame in enumerate(frames):
            written.seek(number)
            reference = frame.convert("RGB").transpose(T.ROTATE_270)
            value = psnr(written.convert("RGB"), reference)
            if value < 30.0:  # the GIF writer's own palette
                failures.append(f"animation frame {number}: {value:.1f} dB")

    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    with tempfile.TemporaryDirectory() as folder:
        sys.exit(main(sys.argv[1], folder))

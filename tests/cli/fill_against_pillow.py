"""Fill and fit as pixmerle-batch writes them, against Pillow on the same windows.

Fill: Pillow's ImageOps.fit with BICUBIC (the centred window of the box's aspect ratio,
redrawn in one resize); fit: a plain BICUBIC resize to the size the fit rule gives. Each
output must reach 45 dB PSNR against Pillow's, and a fill against a window one tenth of
the source off centre must not, so a misplaced window fails.

usage: fill_against_pillow.py PIXMERLE_BATCH
"""

import math
import os
import subprocess
import sys
import tempfile

from PIL import Image, ImageOps

MIN_PSNR = 45.0


def photo_like(width, height):
    """Smooth detail at several scales, as in a photo, with no hard edges."""
    image = Image.new("RGB", (width, height))
    pixels = image.load()
    for y in range(height):
        for x in range(width):
            pixels[x, y] = (
                int(127 + 100 * math.sin(x / 17.0) * math.cos(y / 23.0)),
                int(x * 255 / (width - 1)),
                int(127 + 120 * math.sin((x + 2 * y) / 31.0)),
            )
    return image


def psnr(ours, reference):
    a, b = ours.tobytes(), reference.tobytes()
    mse = sum((p - q) ** 2 for p, q in zip(a, b)) / len(a)
    return math.inf if mse == 0 else 10 * math.log10(255 * 255 / mse)


def run(program, rule, out, sources):
    subprocess.run([program, *rule, "--quiet", "--output", out, *sources], check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def main(program, scratch):
    landscape = os.path.join(scratch, "landscape.png")
    portrait = os.path.join(scratch, "portrait.png")
    photo_like(240, 180).save(landscape)
    photo_like(126, 192).save(portrait)
    failures = []

    def check(label, ours_path, reference, at_least=True):
        ours = Image.open(ours_path).convert("RGB")
        if ours.size != reference.size:
            failures.append(f"{label}: {ours.size} instead of {reference.size}")
            return
        value = psnr(ours, reference)
        if (value >= MIN_PSNR) != at_least:
            failures.append(f"{label}: {value:.1f} dB")

    for box in [(100, 100), (300, 250)]:
        out = os.path.join(scratch, f"fill{box[0]}x{box[1]}")
        run(program, ["--fill", f"{box[0]}x{box[1]}"], out, [landscape, portrait])
        for source in (landscape, portrait):
            name = os.path.basename(source)
            original = Image.open(source)
            fitted = ImageOps.fit(original, box, Image.Resampling.BICUBIC)
            check(f"fill {box} {name}", os.path.join(out, name), fitted)
            off_centre = ImageOps.fit(original, box, Image.Resampling.BICUBIC,
                                      centering=(0.4, 0.4))
            if fitted.tobytes() != off_centre.tobytes():
                check(f"fill {box} {name} off centre", os.path.join(out, name), off_centre,
                      at_least=False)

    out = os.path.join(scratch, "fit")
    run(program, ["--fit", "160x90"], out, [landscape, portrait])
    for source, size in ((landscape, (120, 90)), (portrait, (59, 90))):
        name = os.path.basename(source)
        reference = Image.open(source).resize(size, Image.Resampling.BICUBIC)
        check(f"fit {name}", os.path.join(out, name), reference)

    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    with tempfile.TemporaryDirectory() as folder:
        sys.exit(main(sys.argv[1], folder))

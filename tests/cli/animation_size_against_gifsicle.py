"""Kept GIF animations against `gifsicle --resize`: on a screen-like drawing (flat colours, a
growing text, a moving cursor) and on a still photo-like picture with a moving disc, each
made here with Pillow and halved, pixmerle-batch's file is at most 1.3 times gifsicle's and
at least as faithful: its mean PSNR over the frames against Pillow's own BICUBIC resize of
the composed source frames is no lower than gifsicle's.

usage: animation_size_against_gifsicle.py PIXMERLE_BATCH
"""

import math
import os
import subprocess
import sys
import tempfile

from PIL import Image, ImageChops, ImageDraw, ImageFont, ImageSequence

WIDTH, HEIGHT, FRAMES = 240, 140, 12
# Smoothed text, as on a screen (scripts/bootstrap installs the font).
FONT = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"
MOST_BYTES_RATIO = 1.3


def drawing(i, font):
    image = Image.new("RGB", (WIDTH, HEIGHT), (240, 240, 240))
    draw = ImageDraw.Draw(image)
    draw.rectangle((0, 0, WIDTH, 14), fill=(32, 96, 192))
    for line in range(i // 2 + 1):
        draw.text((8, 20 + 12 * line), f"line {line}: the quick brown fox", fill=(0, 0, 0), font=font)
    x, y = 120 + 5 * i, 100 - 3 * i
    draw.polygon([(x, y), (x + 7, y + 10), (x, y + 12)], fill=(220, 0, 0))
    return image


def photo_like():
    """Smooth detail at several scales, as in a photo, with no hard edges."""
    image = Image.new("RGB", (WIDTH, HEIGHT))
    image.putdata([(int(127 + 100 * math.sin(x / 17.0) * math.cos(y / 23.0)),
                    int(x * 255 / (WIDTH - 1)),
                    int(127 + 120 * math.sin((x + 2 * y) / 31.0)))
                   for y in range(HEIGHT) for x in range(WIDTH)])
    return image


def spot(i, photo):
    image = photo.copy()
    x = 30 + 14 * i
    ImageDraw.Draw(image).ellipse((x, 50, x + 24, 74), fill=(255, 255, 255))
    return image


def frames(path, size=None):
    out = []
    with Image.open(path) as source:
        for frame in ImageSequence.Iterator(source):
            rgb = frame.convert("RGB")
            out.append(rgb.resize(size, Image.BICUBIC) if size else rgb)
    return out


def psnr(a, b):
    histogram = ImageChops.difference(a, b).histogram()
    mse = sum((v % 256) ** 2 * count for v, count in enumerate(histogram)) / (a.width * a.height * 3)
    return 99.0 if mse == 0 else 10 * math.log10(255 * 255 / mse)


def mean_psnr(path, reference):
    values = [psnr(a, b) for a, b in zip(frames(path), reference)]
    return sum(values) / len(values)


def main(program, scratch):
    photo = photo_like()
    font = ImageFont.truetype(FONT, 11)
    made = {"drawing": [drawing(i, font) for i in range(FRAMES)],
            "spot": [spot(i, photo) for i in range(FRAMES)]}
    failures = []
    for name, images in made.items():
        source = os.path.join(scratch, name + ".gif")
        images[0].save(source, save_all=True, append_images=images[1:], duration=40, loop=0)
        ours_dir = os.path.join(scratch, "ours")
        subprocess.run([program, "--animation", "keep", "--percent", "50", "--quiet", "--output",
                        ours_dir, source], check=True, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
        ours = os.path.join(ours_dir, name + ".gif")
        theirs = os.path.join(scratch, name + ".gifsicle.gif")
        subprocess.run(["gifsicle", "--resize", f"{WIDTH // 2}x{HEIGHT // 2}", source, "-o",
                        theirs], check=True, stderr=subprocess.DEVNULL)
        reference = frames(source, (WIDTH // 2, HEIGHT // 2))
        ratio = os.path.getsize(ours) / os.path.getsize(theirs)
        ours_psnr, theirs_psnr = mean_psnr(ours, reference), mean_psnr(theirs, reference)
        print(f"{name}: {os.path.getsize(ours)} bytes, {ratio:.2f} x gifsicle's; "
              f"{ours_psnr:.1f} dB against gifsicle's {theirs_psnr:.1f} dB")
        if ratio > MOST_BYTES_RATIO:
            failures.append(f"{name}: {ratio:.2f} x gifsicle's bytes")
        if ours_psnr < theirs_psnr:
            failures.append(f"{name}: {ours_psnr:.1f} dB, below gifsicle's {theirs_psnr:.1f}")
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    with tempfile.TemporaryDirectory() as scratch:
        sys.exit(main(sys.argv[1], scratch))

"""Animations kept with their transparency, as pixmerle-batch writes them, decoded by Pillow
and held against Pillow's own composition of the source frames resized with BICUBIC.

GIF outputs show a pixel exactly where the reference covers at least half of it (only
pixels whose reference alpha is near that half may fall either way), in colours within
30 dB over the pixels both show. WebP outputs keep the alpha within 40 dB and the colour,
weighted by its alpha, within 30 dB (lossy) or 40 dB (lossless). Without
--keep-transparency every frame is opaque, laid over white, as before. Each output keeps
the source's frame count, delays and loop count. Every kind of animation fixture is
written and decoded by Pillow so, not only by our own reader.

The sources (tests/fixtures/animations) hide pixels that no frame before touched, so an
output that leaves earlier frames in place where they vanish fails.

usage: animation_transparency_against_pillow.py PIXMERLE_BATCH FIXTURES_DIR
"""

import math
import os
import subprocess
import sys
import tempfile

from PIL import Image, ImageSequence

# Reference alphas from which a GIF pixel may be shown or not: rounding in either resampler.
UNDECIDED_ALPHA = range(64, 193)


def composed_frames(path, size=None):
    """Each composed frame as RGBA (resized with BICUBIC to `size`) and its delay."""
    frames = []
    with Image.open(path) as source:
        for frame in ImageSequence.Iterator(source):
            rgba = frame.convert("RGBA")
            if size is not None:
                rgba = rgba.resize(size, Image.BICUBIC)
            frames.append((rgba, frame.info.get("duration", 0)))
    return frames


def plays(path):
    """How many times the animation plays, 0 for ever. Pillow gives a GIF's repeats (its
    NETSCAPE count; none: played once) and a WebP's plays."""
    with Image.open(path) as image:
        loop = image.info.get("loop")
        if image.format == "GIF":
            return 1 if loop is None else 0 if loop == 0 else loop + 1
        return loop


def over_white(rgba):
    white = Image.new("RGBA", rgba.size, (255, 255, 255, 255))
    return Image.alpha_composite(white, rgba)


def psnr(pairs):
    pairs = list(pairs)
    if not pairs:
        return math.inf
    mse = sum((p - q) ** 2 for p, q in pairs) / len(pairs)
    return math.inf if mse == 0 else 10 * math.log10(255 * 255 / mse)


def gif_faults(ours, reference):
    faults = []
    shown_pairs = []
    for (r, g, b, a), (rr, rg, rb, ra) in zip(ours.getdata(), reference.getdata()):
        if a not in (0, 255):
            faults.append(f"alpha {a} in a GIF")
        if (a == 255) != (ra >= 128) and ra not in UNDECIDED_ALPHA:
            faults.append(f"pixel shown {a == 255} where the reference alpha is {ra}")
        if a == 255 and ra >= 128:
            shown_pairs += [(r, rr), (g, rg), (b, rb)]
    if psnr(shown_pairs) < 30:
        faults.append(f"colour {psnr(shown_pairs):.1f} dB")
    return faults[:3]


def webp_faults(ours, reference, least_colour_psnr):
    alpha_pairs, colour_pairs = [], []
    for pixel, expected in zip(ours.getdata(), reference.getdata()):
        alpha_pairs.append((pixel[3], expected[3]))
        for c in range(3):
            colour_pairs.append((pixel[c] * pixel[3] / 255, expected[c] * expected[3] / 255))
    faults = []
    if psnr(alpha_pairs) < 40:
        faults.append(f"alpha {psnr(alpha_pairs):.1f} dB")
    if psnr(colour_pairs) < least_colour_psnr:
        faults.append(f"colour {psnr(colour_pairs):.1f} dB")
    return faults


def opaque_faults(ours, reference, least_psnr):
    if ours.getextrema()[3][0] != 255:
        return ["a transparent pixel, where transparency is not kept"]
    pairs = zip(ours.convert("RGB").tobytes(), over_white(reference).convert("RGB").tobytes())
    value = psnr(pairs)
    return [] if value >= least_psnr else [f"colour over white {value:.1f} dB"]


def main(program, fixtures, scratch):
    # source, output format, transparency kept, least colour PSNR (WebP, or opaque outputs
    # other than 30 dB)
    cases = [
        ("vanishing.gif", "gif", True, None),
        ("disposal_background.gif", "gif", True, None),
        ("vanishing.webp", "gif", True, None),
        ("vanishing.gif", "webp", True, 30),
        ("vanishing.webp", "webp", True, 40),
        ("from_gif.webp", "webp", True, 40),
        ("vanishing.gif", "gif", False, None),
        ("vanishing.webp", "webp", False, None),
        # Every other kind of animation, decoded by Pillow rather than by our own reader.
        ("disposal_none.gif", "gif", False, None),
        ("disposal_previous.gif", "gif", False, None),
        ("local_palettes.gif", "gif", False, None),
        ("many_frames.gif", "gif", False, None),
        # Lossy WebP at the default quality costs a frame this small's sharp edges a few dB.
        ("disposal_background.gif", "webp", False, 25),
        ("lossless.webp", "webp", False, None),
        ("lossy.webp", "gif", False, None),
        ("from_gif.webp", "gif", False, None),
    ]
    failures = []
    for number, (name, extension, kept, least_colour_psnr) in enumerate(cases):
        label = f"{name} to {extension}{' keeping transparency' if kept else ''}"
        out = os.path.join(scratch, str(number))
        command = [program, "--percent", "50", "--animation", "keep", "--format", extension,
                   "--quiet", "--output", out, os.path.join(fixtures, name)]
        if kept:
            command.insert(1, "--keep-transparency")
        subprocess.run(command, check=True, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
        written = os.path.join(out, os.path.splitext(name)[0] + "." + extension)
        ours = composed_frames(written)
        with Image.open(os.path.join(fixtures, name)) as source:
            size = (max(1, source.width // 2), max(1, source.height // 2))
        reference = composed_frames(os.path.join(fixtures, name), size)
        if plays(written) != plays(os.path.join(fixtures, name)):
            failures.append(f"{label}: loop {plays(written)}, not {plays(os.path.join(fixtures, name))}")
        if len(ours) != len(reference):
            failures.append(f"{label}: {len(ours)} frames instead of {len(reference)}")
            continue
        for index, ((frame, delay), (expected, expected_delay)) in enumerate(zip(ours, reference)):
            if frame.size != expected.size:
                failures.append(f"{label}, frame {index}: {frame.size}, not {expected.size}")
                continue
            if delay != expected_delay:
                failures.append(f"{label}, frame {index}: {delay} ms, not {expected_delay}")
            if not kept:
                faults = opaque_faults(frame, expected, least_colour_psnr or 30)
            elif extension == "gif":
                faults = gif_faults(frame, expected)
            else:
                faults = webp_faults(frame, expected, least_colour_psnr)
            failures += [f"{label}, frame {index}: {fault}" for fault in faults]
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    with tempfile.TemporaryDirectory() as scratch:
        sys.exit(main(sys.argv[1], sys.argv[2], scratch))

#!/usr/bin/env python3
"""Times Pillow's BICUBIC resize on the job resample_bench times: a 6000 x 4000 source
reduced to 3000 x 2000 and to 800 x 533, opaque (RGB) and with alpha (RGBA).

Usage: /usr/bin/python3 bench/pillow_resample.py [--repeat N]   (Debian python3-pil)
Prints the best and median wall time of N runs per case, in milliseconds.
"""
import argparse
import os
import statistics
import time

from PIL import Image


def photo_sized_source(mode):
    # Smooth gradients with noise on top, like the C++ benchmark's source.
    width, height = 6000, 4000
    noise = Image.frombytes("L", (width, height), os.urandom(width * height)).point(lambda v: v & 31)
    gradient = Image.linear_gradient("L").resize((width, height))
    bands = [Image.blend(gradient, noise, 0.2) for _ in range(3)]
    if mode == "RGBA":
        bands.append(Image.new("L", (width, height), 192))
    return Image.merge(mode, bands)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--repeat", type=int, default=10)
    args = parser.parse_args()
    for mode in ("RGB", "RGBA"):
        source = photo_sized_source(mode)
        for size in ((3000, 2000), (800, 533)):
            source.resize(size, Image.BICUBIC)  # warm up
            times = []
            for _ in range(args.repeat):
                start = time.perf_counter()
                source.resize(size, Image.BICUBIC)
                times.append((time.perf_counter() - start) * 1000)
            print(f"pillow BICUBIC {mode:4} 6000x4000 -> {size[0]}x{size[1]}: "
                  f"best {min(times):.1f} ms, median {statistics.median(times):.1f} ms")


if __name__ == "__main__":
    main()

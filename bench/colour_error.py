#!/usr/bin/env python3
# Usage: colour_error.py SOURCE OUTPUT  (a profiled source and pixmerle-batch's 100 % output of it)
# Colour error of pixmerle's output against Pillow's ImageCms (Little CMS) transform of the
# same file: mean and largest per-channel difference in 8-bit levels.
import io, sys
from PIL import Image, ImageChops, ImageCms, ImageStat
source, ours = sys.argv[1], sys.argv[2]
image = Image.open(source); image.load()
profile = ImageCms.ImageCmsProfile(io.BytesIO(image.info["icc_profile"]))
truth = ImageCms.profileToProfile(image.convert("RGB"), profile, ImageCms.createProfile("sRGB"),
    renderingIntent=ImageCms.Intent.RELATIVE_COLORIMETRIC, outputMode="RGB",
    flags=ImageCms.FLAGS["BLACKPOINTCOMPENSATION"])
for label, candidate in [("as decoded, untransformed", image.convert("RGB")),
                         ("pixmerle", Image.open(ours).convert("RGB"))]:
    d = ImageChops.difference(candidate, truth)
    mean = sum(ImageStat.Stat(d).mean) / 3
    worst = max(hi for lo, hi in d.getextrema())
    print(f"{label}: mean {mean:.3f} levels, largest {worst}")

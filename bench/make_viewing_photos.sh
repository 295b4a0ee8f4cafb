#!/usr/bin/env bash
# Makes the 20 MP benchmark photos in folder $1: one photo-like picture (ImageMagick's
# plasma fractal, blurred a little and with fine noise, 5472 x 3648 as a 20 MP camera
# writes), as a JPEG untagged, tagged with EXIF orientation 6 (exiftool), and tagged with
# the test Display P3 profile; and a P3-tagged PNG of half the size, for comparing colour
# against Pillow's ImageCms (bench/colour_error.py).
set -euo pipefail
out=${1:?usage: make_viewing_photos.sh FOLDER}
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$out"
convert -seed 7 -size 5472x3648 plasma:fractal -blur 0x2 -attenuate 0.3 +noise Gaussian \
  -quality 90 "$out/photo.jpg"
cp "$out/photo.jpg" "$out/photo_rotated.jpg"
exiftool -q -overwrite_original -n -Orientation=6 "$out/photo_rotated.jpg"
cp "$out/photo.jpg" "$out/photo_p3.jpg"
exiftool -q -overwrite_original "-ICC_Profile<=$here/../tests/fixtures/colour/display_p3.icc" "$out/photo_p3.jpg"
convert "$out/photo.jpg" -resize 50% -strip "$out/photo_half.png"
/usr/bin/python3 -c "
from PIL import Image
Image.open('$out/photo_half.png').save('$out/photo_p3.png', icc_profile=open('$here/../tests/fixtures/colour/display_p3.icc','rb').read())"
rm "$out/photo_half.png"

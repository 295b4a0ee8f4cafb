#!/usr/bin/env bash
# Times the JPEG writer against `cjpeg -quality 90 -dct float` on the same 3000 x 2000
# pixels and checks that both give the same bytes. Files go to /dev/shm when there is one,
# so neither side waits for a disk.
#   bench/cjpeg_compare.sh BUILD_DIR     (a build with -DPIXMERLE_BENCH=ON)
set -euo pipefail

build_dir=${1:?usage: $0 BUILD_DIR}
bench="$build_dir/bench/writers_bench"
parent=/dev/shm
[[ -d $parent && -w $parent ]] || parent=${TMPDIR:-/tmp}
work=$(mktemp -d -p "$parent")
trap 'rm -rf "$work"' EXIT

"$bench" --write-ppm "$work/in.ppm"
# cjpeg as a whole process: reading the PPM, encoding, writing the file.
hyperfine --warmup 2 --runs 20 -N -n cjpeg "cjpeg -quality 90 -dct float -outfile $work/cjpeg.jpg $work/in.ppm"
# The writer alone: encoding the raster and publishing the file.
"$bench" --encode-jpeg "$work/in.ppm" "$work/ours.jpg" 20
echo "sizes: cjpeg $(stat -c %s "$work/cjpeg.jpg") bytes, JPGSaveToFile $(stat -c %s "$work/ours.jpg") bytes"
if cmp -s "$work/cjpeg.jpg" "$work/ours.jpg"; then echo "files identical"; else echo "files differ"; fi

#!/usr/bin/env bash
# A list of many tiny images handed over with --files-from: pixmerle-batch's wall time,
# time per file and peak memory beside vipsthumbnail's (libvips-tools) on the same files,
# one run each. The files are hard links to a few 32x24 JPEGs (a file system allows only
# so many links to one file).
#   bench/long_list.sh PIXMERLE_BATCH [COUNT [FOLDER]]     (default 200000, a temporary folder)
set -euo pipefail
batch=$(realpath "$1")
count=${2:-200000}
work=${3:-$(mktemp -d)}
mkdir -p "$work/src"
convert -size 32x24 gradient:red-blue "$work/tiny.jpg"
per_original=50000
for ((k = 0; k * per_original < count; k++)); do cp "$work/tiny.jpg" "$work/tiny$k.jpg"; done
python3 - "$work" "$count" "$per_original" <<'PY'
import os, sys
work, count, per = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
with open(f"{work}/list.txt", "w") as listed:
    for i in range(count):
        name = f"{work}/src/{i:07d}.jpg"
        if not os.path.exists(name):
            os.link(f"{work}/tiny{i // per}.jpg", name)
        listed.write(name + "\n")
PY
measure() {  # label, files, command...
  local label=$1 files=$2
  shift 2
  /usr/bin/time -f "%e %M" -o "$work/time.txt" "$@" >/dev/null 2>&1
  read -r seconds peak_kb <"$work/time.txt"
  printf '%-34s %8.1f s  %7.3f ms/file  peak %7.1f MB\n' "$label" "$seconds" \
    "$(echo "$seconds * 1000 / $files" | bc -l)" "$(echo "$peak_kb / 1024" | bc -l)"
}
rm -rf "$work/one" "$work/out" "$work/vips"
mkdir -p "$work/vips"
head -1 "$work/list.txt" >"$work/one.txt"
measure "pixmerle-batch, one file" 1 "$batch" --width 16 --quiet --output "$work/one" --files-from "$work/one.txt"
measure "pixmerle-batch --files-from" "$count" "$batch" --width 16 --quiet --output "$work/out" --files-from "$work/list.txt"
measure "vipsthumbnail (xargs)" "$count" sh -c "xargs -a '$work/list.txt' vipsthumbnail --size 16 -o '$work/vips/%s.jpg'"
echo "outputs: $(ls "$work/out" | wc -l) and $(ls "$work/vips" | wc -l) in $work"

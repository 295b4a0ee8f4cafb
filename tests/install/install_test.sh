#!/usr/bin/env bash
# Installs the build into a temporary prefix as a user would, runs the installed
# pixmerle-batch and checks every installed file of the desktop program with the tools
# the desktops use. Arguments: build folder, application id, a small PNG.
set -euo pipefail
shopt -s nullglob
build=$1 app_id=$2 sample=$3

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

cmake --install "$build" --prefix "$prefix" >"$work/install.log" || {
  cat "$work/install.log" >&2
  exit 1
}

desktop=$prefix/share/applications/$app_id.desktop
metainfo=$prefix/share/metainfo/$app_id.metainfo.xml
icons=$prefix/share/icons/hicolor
service_menu=$prefix/share/kio/servicemenus/$app_id.resize.desktop
nemo_action=$prefix/share/nemo/actions/$app_id.resize.nemo_action
file_manager_action=$prefix/share/file-manager/actions/$app_id.resize.desktop
nautilus_extension=$prefix/share/nautilus-python/extensions/pixmerle_resize.py
menus=("$service_menu" "$nemo_action" "$file_manager_action" "$nautilus_extension")
for file in bin/pixmerle bin/pixmerle-batch "${desktop#"$prefix/"}" "${metainfo#"$prefix/"}" \
  "share/icons/hicolor/scalable/apps/$app_id.svg" share/man/man1/pixmerle.1.gz \
  share/man/man1/pixmerle-batch.1.gz share/locale/en/LC_MESSAGES/pixmerle.mo \
  "${menus[@]#"$prefix/"}"; do
  [[ -f $prefix/$file ]] || fail "not installed: $file"
done
[[ -x $prefix/bin/pixmerle && -x $prefix/bin/pixmerle-batch ]] || fail "programs not executable"
((failures == 0)) || exit 1

# A PNG's width and height from its header.
png_size() { od -An -tu1 -j16 -N8 "$1" | awk '{printf "%dx%d", $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8}'; }

# Each PNG icon is drawn at the size its folder names.
png_icons=0
for icon in "$icons"/*x*/apps/"$app_id".png; do
  size=$(basename "$(dirname "$(dirname "$icon")")")
  [[ $(png_size "$icon") == "$size" ]] || fail "icon $size is $(png_size "$icon")"
  png_icons=$((png_icons + 1))
done
((png_icons >= 4)) || fail "only $png_icons PNG icons installed"

# The installed command line works on its own, away from the build folder.
mkdir "$work/out"
"$prefix/bin/pixmerle-batch" --width 10 --output "$work/out" --quiet "$sample" >"$work/batch.log" ||
  fail "pixmerle-batch failed: $(cat "$work/batch.log")"
out=$work/out/$(basename "$sample")
if [[ -f $out ]]; then
  [[ $(png_size "$out") == 10x6 ]] || fail "pixmerle-batch wrote $(png_size "$out"), not 10x6"
else
  fail "pixmerle-batch wrote nothing"
fi

# Its English under an English locale, Chinese under C, whatever locales are installed.
broken=$work/broken.png
echo "no image here" >"$broken"
english=$(LC_ALL= LC_MESSAGES= LANGUAGE= LANG=en_US.UTF-8 "$prefix/bin/pixmerle-batch" --width 10 \
  --output "$work/out" "$broken" 2>&1) && fail "pixmerle-batch took a broken image"
[[ $english == "Error: $broken: "* ]] || fail "pixmerle-batch under en_US.UTF-8 said: $english"
chinese=$(LC_ALL= LC_MESSAGES= LANGUAGE= LANG=C "$prefix/bin/pixmerle-batch" --width 10 \
  --output "$work/out" "$broken" 2>&1) && fail "pixmerle-batch took a broken image"
[[ $chinese == "错误：$broken: "* ]] || fail "pixmerle-batch under C said: $chinese"

# The desktop entry: valid, and naming what is installed.
report=$(desktop-file-validate "$desktop" 2>&1) || fail "desktop-file-validate: $report"
[[ -z $report ]] || fail "desktop-file-validate: $report"
exec_program=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop" | sort -u)
[[ $exec_program == pixmerle ]] || fail "Exec= runs '$exec_program'"
[[ $(sed -n 's/^Icon=//p' "$desktop") == "$app_id" ]] || fail "Icon= is not $app_id"
grep -q "^Actions=resize;" "$desktop" && grep -q '^Name=Resize with Pixmerle$' "$desktop" ||
  fail "no resize action"

# The right-click menus: no placeholder left, each running pixmerle on the selection and
# offered on JPEGs, the service menu valid but for the keys the validator knows only for
# applications, and the Nautilus extension parsed by the system's Python (the one
# nautilus-python embeds).
for menu in "$desktop" "$metainfo" "${menus[@]}"; do
  ! grep -n '@[A-Z_]*@' "$menu" || fail "$(basename "$menu") keeps a placeholder"
done
report=$(desktop-file-validate "$service_menu" 2>&1 | grep -v 'but the type is "Service" while this key is only valid for type "Application"') ||
  true
[[ -z $report ]] || fail "desktop-file-validate (service menu): $report"
for menu in "$service_menu" "$nemo_action" "$file_manager_action"; do
  grep -q '^Exec=pixmerle %F$' "$menu" || fail "$(basename "$menu") does not run pixmerle %F"
  grep -qiE '^mimetypes?=(.*;)?image/jpeg;' "$menu" || fail "$(basename "$menu") is not offered on a JPEG"
done
/usr/bin/python3 -B -c 'import ast, sys; ast.parse(open(sys.argv[1]).read(), sys.argv[1])' "$nautilus_extension" ||
  fail "the Nautilus extension does not parse"

# The metainfo: valid offline, and pointing at the installed desktop entry.
report=$(appstreamcli validate --no-net --no-color "$metainfo" 2>&1) || fail "appstreamcli: $report"
grep -q "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" "$metainfo" ||
  fail "metainfo does not launch $app_id.desktop"

# Every manual page renders without a warning.
for page in "$prefix"/share/man/man1/*.1.gz; do
  name=$(basename "$page" .1.gz)
  text=$(MANWIDTH=80 man --warnings -l "$page" 2>"$work/man.err") || fail "man -l $name failed"
  [[ ! -s $work/man.err ]] || fail "man -l $name: $(cat "$work/man.err")"
  grep -q "^NAME" <<<"$text" && grep -q "$name" <<<"$text" || fail "man page $name has no NAME"
done

((failures == 0)) || exit 1
echo "installed and checked: $(cd "$prefix" && find . -type f | wc -l) files"

#!/usr/bin/env bash
# The installed game: cmake --install into a temporary prefix, then the
# installed program plays a level from another folder with no assets path
# given, finding its assets beside itself; without them it stops and names
# where it looked.
#   install_and_play.sh BUILD_DIR
set -euo pipefail
build=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
prefix=$tmp/prefix
cmake --install "$build" --prefix "$prefix" >"$tmp/install.log"
fail() { echo "FAIL: $*"; exit 1; }
for f in bin/bramblequay share/bramblequay/assets/Levels/catalogue.json share/applications/bramblequay.desktop \
         share/icons/hicolor/192x192/apps/bramblequay.png share/icons/hicolor/512x512/apps/bramblequay.png; do
  [ -e "$prefix/$f" ] || fail "the install has no $f"
done
grep -qx 'Exec=bramblequay' "$prefix/share/applications/bramblequay.desktop" || fail "the desktop entry starts no bramblequay"
grep -qx 'Icon=bramblequay' "$prefix/share/applications/bramblequay.desktop" || fail "the desktop entry has not the game's icon"
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$prefix/share/applications/bramblequay.desktop" || fail "the desktop entry is not valid"
fi

mkdir "$tmp/elsewhere"
cd "$tmp/elsewhere"
unset BQ_ASSETS_DIR
"$prefix/bin/bramblequay" --headless --autoplay --levels 1 --seed 1 --data-dir "$tmp/data" >"$tmp/play.out" 2>"$tmp/play.err" ||
  fail "the installed program did not play: $(tail -n 3 "$tmp/play.err")"
grep -q '^level' "$tmp/play.out" || fail "the installed program finished no level: $(head -n 3 "$tmp/play.out")"

# Its assets are its own: gone, the program says where it looked for them.
mv "$prefix/share/bramblequay/assets" "$tmp/moved"
if "$prefix/bin/bramblequay" --headless --autoplay --levels 1 --data-dir "$tmp/data2" >/dev/null 2>"$tmp/gone.err"; then
  fail "the installed program played without its assets"
fi
grep -q "$prefix/bin/assets" "$tmp/gone.err" || fail "the message names no folder beside the program: $(cat "$tmp/gone.err")"
echo "installed into a temporary prefix and played a level from there"

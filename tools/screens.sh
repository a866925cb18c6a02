#!/usr/bin/env bash
# A screens tour: plays every script in tools/screens/ headless, gathers their screenshots under
# OUT/<group>/ and composes one contact sheet per group (OUT/<group>.png). The group is the part
# of a script's name before the first "_" (battle_kill.script -> battle). Not a test.
#
#   bash tools/screens.sh [OUT] [--window-size WxH] [--only PATTERN]
#
# OUT defaults to build/screens. --window-size is passed to every script (a narrower screen);
# --only plays the scripts whose name contains PATTERN.
set -euo pipefail
cd "$(dirname "$0")/.."

out=build/screens
size=""
only=""
while [ $# -gt 0 ]; do
  case "$1" in
    --window-size) size="$2"; shift 2 ;;
    --only) only="$2"; shift 2 ;;
    *) out="$1"; shift ;;
  esac
done

if [ ! -x build/brackenhold ]; then
  bash tools/install-deps.sh
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build build -j "$(nproc)" --target brackenhold >/dev/null

if ! command -v montage >/dev/null; then
  sudo_cmd=""
  if [ "$(id -u)" -ne 0 ]; then sudo_cmd="sudo"; fi
  echo "installing imagemagick for the contact sheets"
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq --no-install-recommends imagemagick >/dev/null
fi

rm -rf "$out"
mkdir -p "$out/work"
extra=()
if [ -n "$size" ]; then extra=(--window-size "$size"); fi

failed=0
for script in tools/screens/*.script; do
  name=$(basename "$script" .script)
  case "$name" in *"$only"*) ;; *) continue ;; esac
  group=${name%%_*}
  work="$out/work/$name"
  if ! ./build/brackenhold --headless --seed 1 --fresh-data-dir --data-dir "$work" "${extra[@]}" \
       --script "$script" >"$out/work/$name.log" 2>&1; then
    echo "screens: $name failed (see $out/work/$name.log)"
    failed=1
  fi
  mkdir -p "$out/$group"
  for shot in "$work"/screenshots/*.png; do
    [ -e "$shot" ] || continue
    cp "$shot" "$out/$group/$name-$(basename "$shot")"
  done
done

for dir in "$out"/*/; do
  group=$(basename "$dir")
  [ "$group" = work ] && continue
  ls "$dir"/*.png >/dev/null 2>&1 || continue
  montage -label '%t' -font build/assets/fonts/NotoSans-Bold.ttf -pointsize 14 -geometry 320x568+6+6 -tile 4x -background '#202020' -fill white \
    "$dir"/*.png "$out/$group.png"
  echo "screens: $out/$group.png ($(ls "$dir"/*.png | wc -l) shots)"
done
exit $failed

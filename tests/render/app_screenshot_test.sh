#!/usr/bin/env bash
# The executable opens its window (under a private X server), draws the lookdev scene and writes
# the last frame as a PNG of the window's size; headless it refuses to capture.
# Exit 77 (skipped) where no X server can be started.
set -u
app="$1"
command -v xvfb-run >/dev/null || { echo "SKIP: xvfb-run is not installed"; exit 77; }
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

if "$app" --headless --frames 2 --scene lookdev --screenshot "$dir/h.png" --data-dir "$dir" \
    >/dev/null 2>&1; then
  echo "FAIL: --headless --screenshot was accepted"; exit 1
fi

xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp -noreset" \
  "$app" --scene lookdev --frames 20 --screenshot "$dir/shot.png" --data-dir "$dir/data"
rc=$?
[ $rc -eq 0 ] || { echo "FAIL: the game exited with $rc"; exit 1; }
[ -s "$dir/shot.png" ] || { echo "FAIL: no PNG written"; exit 1; }
# PNG signature, then the IHDR width and height as big-endian 32-bit numbers.
sig=$(od -An -tx1 -N8 "$dir/shot.png" | tr -d ' \n')
[ "$sig" = "89504e470d0a1a0a" ] || { echo "FAIL: not a PNG ($sig)"; exit 1; }
size=$(od -An -tu1 -j16 -N8 "$dir/shot.png" | awk '{print ($1*16777216+$2*65536+$3*256+$4) "x" ($5*16777216+$6*65536+$7*256+$8)}')
[ "$size" = "540x960" ] || { echo "FAIL: picture is $size, not 540x960"; exit 1; }
echo "ok: $size"

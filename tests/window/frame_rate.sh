#!/usr/bin/env bash
# frame_rate.sh BRAMBLEQUAY: the window's frame rate under Xvfb (Mesa's
# software renderer) at 540x960 on 2 cores, for the first 1,800 frames of
# every level of the rotation (the bot playing), one line per level.
set -euo pipefail
bin=$1
command -v xvfb-run >/dev/null || { echo "xvfb-run is missing (Debian package xvfb)"; exit 77; }
cores=0,1
command -v taskset >/dev/null || cores=
for level in $(seq 0 12); do
  tmp=$(mktemp -d)
  out=$(${cores:+taskset -c $cores} xvfb-run -a -s "-screen 0 1280x1024x24" "$bin" --autoplay --test-level "$level" \
        --frames 1800 --data-dir "$tmp" 2>/dev/null | grep '^frame time:' || true)
  rm -rf "$tmp"
  printf 'window_fps_level_%-26s %s\n' "$((level + 1))" "$(echo "$out" | awk '{print $(NF-1)}')"
done

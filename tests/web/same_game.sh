#!/usr/bin/env bash
# The same game on both targets: the native program and the web build's
# headless game under Node play the 13-level rotation with the bot; their
# per-level lines and digests must be equal. When they are not, both run
# again printing a digest of the world after every frame, and the first frame
# whose worlds differ is named.
#   same_game.sh NATIVE_BINARY NODE_SCRIPT [SEED]
set -euo pipefail
native=$1 web=$2 seed=${3:-1}
assets="$(cd "$(dirname "$0")/../.." && pwd)/assets"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
play() {  # name, program..., then flags
  local name=$1; shift
  mkdir -p "$tmp/$name-data"
  BQ_ASSETS_DIR=$assets "$@" --headless --autoplay --levels 13 --seed "$seed" --digest \
    --data-dir "$tmp/$name-data" ${frames:-} >"$tmp/$name.out" 2>"$tmp/$name.err" ||
    { echo "FAIL: the $name run failed: $(tail -n 3 "$tmp/$name.err")"; exit 1; }
}
play native "$native"
play web node "$web"
if cmp -s "$tmp/native.out" "$tmp/web.out"; then
  echo "same game: $(grep -c '^level' "$tmp/native.out") levels, $(grep '^digest ' "$tmp/native.out") on both (seed $seed)"
  exit 0
fi
echo "FAIL: the web build's run differs from the native one (seed $seed):"
diff "$tmp/native.out" "$tmp/web.out" | head -n 10 || true
frames=--frame-digests
play native "$native"
play web node "$web"
first=$(diff <(grep '^frame ' "$tmp/native.out") <(grep '^frame ' "$tmp/web.out") | grep -m1 '^<' || true)
if [ -n "$first" ]; then
  echo "the worlds first differ after ${first#< }"
else
  echo "every frame's world is the same: the difference is in the counters or the save file"
fi
exit 1

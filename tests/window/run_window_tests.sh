#!/usr/bin/env bash
# The window tests, under Xvfb with Mesa's software renderer.
#   run_window_tests.sh BRAMBLEQUAY PNG_CHECK CASE
# CASE: play      the first level being played: its colours, the HUD, a varied image; the
#                 headless run's digest
#       complete  the level-complete screen, shown when the run ends after the level
#       click     a mouse click (SDL events) on "next" loads the next level
#       save      a click on "save picture" keeps the picture as a PNG in pictures/; where it
#                 cannot be kept, one line and the game goes on
#       mute      a click on the sound switch keeps the choice in settings.json; no audio
#                 device (as under Xvfb) is no error and no message
#       looks     the looks bought in the shop on the window: the night board's ground and
#                 the violet character, where the default meadow green is gone
#       nodisplay without a display: one line pointing at --headless, exit code 2
#       layout    every level at 9:16, 9:19.5 and 16:9 while playing: boxes, bin and
#                 picture in frame and clear of the interface, no overlapping texts
#       white     a finished picture's white beads drawn white
#       text      the gallery's and the menu's texts, drawn once as sprites and then laid from them,
#                 look as when drawn afresh each frame (BQ_TEXT_SPRITES=0)
#       realtime  a level played at the clock's pace, where frames equal to the one shown
#                 are not drawn: the headless run's digest, and the last frame in the picture
# Exits 77 (skipped) when xvfb-run is missing.
set -euo pipefail
bin=$1 check=$2 case=$3
command -v xvfb-run >/dev/null || { echo "xvfb-run is missing (Debian package xvfb): skipped"; exit 77; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
run() { xvfb-run -a -s "-screen 0 1280x1024x24" "$bin" --data-dir "$tmp/data" "$@"; }
fail() { echo "FAIL: $*"; exit 1; }
# A two-level catalogue: "First" (red and blue, its grid rows given as printf text), then "Second".
two_levels() {
  mkdir -p "$tmp/assets/Levels"
  printf "name First\ngroup R 220 40 40 red\ngroup B 40 90 220 blue\ngrid\n$1\n" >"$tmp/assets/Levels/First.txt"
  printf 'name Second\ngroup Y 240 200 40 yellow\ngrid\nYY\n' >"$tmp/assets/Levels/Second.txt"
  printf '{"beedMaps": [{"name": "First", "order": 0}, {"name": "Second", "order": 1}]}\n' \
    >"$tmp/assets/Levels/catalogue.json"
}

case $case in
  play)
    # --frames draws every simulation frame, so frame 600 is the same picture on every run.
    run --autoplay --frames 600 --digest --screenshot "$tmp/play.png" >"$tmp/out" || fail "the run failed"
    grep -q "^frame time: .* ms average, .* fps$" "$tmp/out" || fail "no frame time line: $(cat "$tmp/out")"
    # The window steps the same simulation as a headless run: the same digest.
    "$bin" --headless --autoplay --frames 600 --digest --data-dir "$tmp/headless" >"$tmp/hout" || fail "headless run failed"
    want=$(grep "^digest [0-9a-f]\{16\}$" "$tmp/hout") || fail "no digest headless: $(cat "$tmp/hout")"
    grep -qx "$want" "$tmp/out" || fail "the window's digest is not the headless one ($want): $(cat "$tmp/out")"
    # At a phone's size as well (a Pixel 7's page): headless frames by the size it is given.
    xvfb-run -a -s "-screen 0 1000x1800x24" "$bin" --data-dir "$tmp/tall" --size 824x1678 --autoplay --frames 600 \
      --digest >"$tmp/tout" || fail "the tall window run failed"
    "$bin" --headless --size 824x1678 --autoplay --frames 600 --digest --data-dir "$tmp/htall" >"$tmp/htout" ||
      fail "tall headless run failed"
    tall=$(grep "^digest [0-9a-f]\{16\}$" "$tmp/htout") || fail "no digest headless: $(cat "$tmp/htout")"
    [ "$tall" != "$want" ] || fail "headless at 824x1678 gave the digest of 540x960"
    grep -qx "$tall" "$tmp/tout" || fail "the tall window's digest is not the headless one ($tall): $(cat "$tmp/tout")"
    # Mushroom's groups: cap 220 40 40 (beads already on the picture), spots 255 255 255 and
    # stem 222 184 135 (their boxes); the level label and the coin counter in the top bar.
    "$check" "$tmp/play.png" \
      has:220,40,40,40,100,0.2,0.1,0.9,0.42 \
      has:222,184,135,40,100,0,0.4,1,0.7 \
      has:255,255,255,25,100,0,0.4,1,0.7 \
      bright:230,150,0.3,0,0.7,0.07 \
      bright:230,100,0.75,0,1,0.07 \
      varied:20
    ;;
  complete)
    run --autoplay --levels 1 --frames 6000 --screenshot "$tmp/complete.png" >"$tmp/out" || fail "the run failed"
    grep -q "^level 1 complete: Mushroom" "$tmp/out" || fail "level 1 was not completed: $(cat "$tmp/out")"
    # The title in white; side by side in the footer the blue "save picture" button (40 90 170)
    # and the green "next" button (30 130 60) with its white label; the bright picture.
    "$check" "$tmp/complete.png" \
      bright:235,800,0.05,0.1,0.95,0.3 \
      has:40,90,170,25,5000,0.05,0.85,0.47,0.97 \
      has:30,130,60,25,5000,0.53,0.85,0.95,0.97 \
      bright:235,150,0.6,0.9,0.88,0.97 \
      varied:20
    ;;
  click)
    two_levels 'RB\nBR'
    # The bot plays both levels but presses "next" only after the coins are counted, and the
    # level's line is printed then; the test click comes sooner, and the line of a level left
    # early follows the reload. So level 1's line after the click says the click loaded level 2.
    BQ_ASSETS_DIR="$tmp/assets" BQ_TEST_CLICK=NextButton \
      run --autoplay --levels 2 --frames 6000 >"$tmp/out" 2>&1 || fail "the run failed: $(cat "$tmp/out")"
    grep -q "test click on NextButton" "$tmp/out" || fail "no click was made: $(cat "$tmp/out")"
    grep -q "^level 2 complete: Second" "$tmp/out" || fail "the next level was not played: $(cat "$tmp/out")"
    grep -A100 "test click on NextButton" "$tmp/out" | grep -q "^level 1 complete: First" ||
      fail "the bot, not the click, left level 1: $(cat "$tmp/out")"
    ;;
  save)
    two_levels 'RRBB\nRBBR\nBBRR'
    # A click on "save picture" (during the replay, which it ends) keeps the finished picture in
    # pictures/ under the level's name, and one line says where.
    BQ_ASSETS_DIR="$tmp/assets" BQ_TEST_CLICK=SavePictureButton \
      run --autoplay --levels 1 --frames 6000 >"$tmp/out" 2>&1 || fail "the run failed: $(cat "$tmp/out")"
    grep -q "test click on SavePictureButton" "$tmp/out" || fail "no click was made: $(cat "$tmp/out")"
    [ "$(grep -c "^picture saved: $tmp/data/pictures/First-1.png$" "$tmp/out")" -eq 1 ] ||
      fail "no line saying where the picture went: $(cat "$tmp/out")"
    # The picture: both colours of the level.
    "$check" "$tmp/data/pictures/First-1.png" \
      has:220,40,40,45,400 \
      has:40,90,220,45,400 \
      varied:20 || fail "the saved picture is not the level's"
    # Where pictures/ cannot be made (a file of that name), one line says why and play goes on.
    mkdir -p "$tmp/blocked"
    : >"$tmp/blocked/pictures"
    BQ_ASSETS_DIR="$tmp/assets" BQ_TEST_CLICK=SavePictureButton \
      xvfb-run -a -s "-screen 0 1280x1024x24" "$bin" --data-dir "$tmp/blocked" --autoplay --levels 2 --frames 6000 \
      >"$tmp/out" 2>&1 || fail "the run failed: $(cat "$tmp/out")"
    [ "$(grep -c "picture not saved" "$tmp/out")" -eq 1 ] || fail "expected one line: $(cat "$tmp/out")"
    grep -q "^level 2 complete: Second" "$tmp/out" || fail "the game did not go on: $(cat "$tmp/out")"
    ;;
  mute)
    BQ_TEST_CLICK=MuteButton run --frames 120 >"$tmp/out" 2>"$tmp/err" || fail "the run failed: $(cat "$tmp/err")"
    grep -q "test click on MuteButton" "$tmp/err" || fail "no click was made: $(cat "$tmp/err")"
    [ "$(cat "$tmp/data/settings.json")" = '{"muted":true,"shapes":false}' ] || fail "not muted: $(cat "$tmp/data/settings.json")"
    if grep -v "test click on MuteButton" "$tmp/err" | grep -q .; then fail "unexpected messages: $(cat "$tmp/err")"; fi
    ;;
  looks)
    mkdir -p "$tmp/data"
    printf '{"level":0,"coins":10,"colorIndex":4,"charactertId":2,"unlockedCharacters":[2]}' >"$tmp/data/bramblequay.dat"
    printf '{"muted":true,"shapes":false,"beadStyle":2,"theme":3,"ownedColours":[4],"ownedBeadStyles":[2],"ownedThemes":[3]}' \
      >"$tmp/data/settings.json"
    run --frames 30 --screenshot "$tmp/looks.png" >"$tmp/out" 2>&1 || fail "the run failed: $(cat "$tmp/out")"
    # The night ground 44 58 96 (lit and shaded, so a wide tolerance) around the picture, and no
    # meadow green 126 196 120 left; the violet body 130 80 200 on the character.
    "$check" "$tmp/looks.png" \
      has:44,58,96,30,5000,0,0.25,1,0.75 \
      has:130,80,200,40,20,0,0.25,1,0.75
    if "$check" "$tmp/looks.png" has:126,196,120,25,500,0,0.25,1,0.75 >/dev/null 2>&1; then fail "the meadow is still shown"; fi
    ;;
  layout)
    # Frame 200: playing, the camera settled after the menu. One shape per job,
    # each in a data folder of its own (one game plays in a folder at a time).
    shape() {
      local size=$1 failed=0
      for level in $(seq 0 12); do
        if ! BQ_LAYOUT_CHECK=1 xvfb-run -a -s "-screen 0 1280x1024x24" "$bin" --data-dir "$tmp/data-$size" \
            --size "$size" --autoplay --test-level "$level" --frames 200 \
            >"$tmp/out-$size-$level" 2>&1; then
          echo "level $level at $size: the run failed"; failed=1
        elif ! grep -q "^layout: ok$" "$tmp/out-$size-$level"; then
          echo "level $level at $size:"; grep "^layout:" "$tmp/out-$size-$level"; failed=1
        fi
      done
      return $failed
    }
    pids=()
    for size in 540x960 444x962 1280x720; do shape "$size" & pids+=($!); done
    failed=0
    for p in "${pids[@]}"; do wait "$p" || failed=1; done
    [ "$failed" -eq 0 ] || fail "the layout hides something"
    ;;
  text)
    for screen in menu gallery; do
      click=""
      [ "$screen" = gallery ] && click=GalleryButton
      for sprites in 1 0; do
        BQ_TEST_CLICK=$click BQ_TEXT_SPRITES=$sprites run --size 540x960 --frames 60 \
          --screenshot "$tmp/$screen-$sprites.png" >/dev/null 2>&1 || fail "the $screen run failed"
      done
      # Outline copies land on whole pixels from the text's own origin in a sprite, from
      # the screen's in a direct draw: a pixel's worth of outline may differ, no more.
      "$check" "$tmp/$screen-1.png" "like:$tmp/$screen-0.png,40,0.002" || fail "the $screen's texts drawn from sprites differ"
    done
    ;;
  white)
    # A picture mostly of white beads, finished: each bead's top as white as its colour, on a
    # board dark enough to show it (not the grey of a lit white).
    mkdir -p "$tmp/assets/Levels"
    printf 'name Snow\ngroup W 255 255 255 white\ngroup B 40 90 220 blue\ngrid\nWWWWWW\nWBWWBW\nWWWWWW\nWBBBBW\nWWWWWW\n' \
      >"$tmp/assets/Levels/Snow.txt"
    printf '{"beedMaps": [{"name": "Snow", "order": 0}]}\n' >"$tmp/assets/Levels/catalogue.json"
    BQ_ASSETS_DIR="$tmp/assets" run --autoplay --levels 1 --frames 6000 --screenshot "$tmp/white.png" >"$tmp/out" ||
      fail "the run failed: $(cat "$tmp/out")"
    grep -q "^level 1 complete: Snow" "$tmp/out" || fail "the picture was not finished: $(cat "$tmp/out")"
    "$check" "$tmp/white.png" has:255,255,255,5,400,0.05,0.3,0.95,0.8
    ;;
  realtime)
    two_levels 'RB\nBR'
    # No --frames: the window keeps real time and skips frames that would show nothing new
    # (the menu, the complete screen after its replay). The world must not notice, and the
    # screenshot, taken after such frames, must still be the complete screen.
    BQ_ASSETS_DIR="$tmp/assets" run --autoplay --levels 1 --digest --screenshot "$tmp/realtime.png" >"$tmp/out" ||
      fail "the run failed"
    BQ_ASSETS_DIR="$tmp/assets" "$bin" --headless --autoplay --levels 1 --digest --data-dir "$tmp/headless" \
      >"$tmp/hout" || fail "headless run failed"
    want=$(grep "^digest [0-9a-f]\{16\}$" "$tmp/hout") || fail "no digest headless: $(cat "$tmp/hout")"
    grep -qx "$want" "$tmp/out" || fail "the window's digest is not the headless one ($want): $(cat "$tmp/out")"
    # The level's two colours on the picture, and the green "next" button of the complete screen.
    "$check" "$tmp/realtime.png" \
      has:220,40,40,45,400 \
      has:40,90,220,45,400 \
      has:30,130,60,25,2000,0.53,0.85,0.95,0.97 \
      varied:20
    ;;
  nodisplay)
    code=0
    env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "$bin" --data-dir "$tmp/data" --frames 5 \
      >"$tmp/out" 2>"$tmp/err" || code=$?
    [ "$code" -eq 2 ] || fail "exit code $code, expected 2"
    [ "$(wc -l <"$tmp/err")" -eq 1 ] || fail "expected one line: $(cat "$tmp/err")"
    grep -q -- "--headless" "$tmp/err" && grep -q "xvfb-run" "$tmp/err" || fail "unhelpful message: $(cat "$tmp/err")"
    ;;
  *)
    echo "unknown case $case"; exit 2 ;;
esac
echo "ok: $case"

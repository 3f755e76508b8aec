#!/bin/sh
# Renders the online screens' pictures as moments of real races (seven autopilot cars on a game
# track, seen from the chase camera), four at a time:
#   render_online.sh DRIVE TO_JPG SOURCE_DIR OUT_DIR
# Each row: picture name, track scene, the drivers' seed (so a build repeats the same moment), race
# time of the shot in seconds, size. A race that fails leaves no picture (the screen then falls
# back) and is named on stderr.
DRIVE=$1 TO_JPG=$2 src=$3 out=$4
export DRIVE TO_JPG
mkdir -p "$out" || exit 1
export SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-offscreen} SDL_AUDIODRIVER=dummy
cd "$src" || exit 1
# The connect screen behind its tint: the pack along the beach of the south sea track.
# The card "Eröffnen": the grid under the start arch, waiting for the lights.
# The card "Mitspielen": a pack through the desert canyon, to slot into.
# The lobby behind its veil: a calm stretch of the mountain pass, the pack under the peaks.
printf '%s\n' \
  "online_start scenes/tracks/suedsee 2 3 1920x1080" \
  "online_eroeffnen scenes/tracks/bauernhof 1 0.2 960x540" \
  "online_mitspielen scenes/tracks/wueste 2 3 960x540" \
  "online_warteraum scenes/tracks/bergpass 1 2.5 1920x1080" |
xargs -P 4 -L 1 sh -c '
  name=$1 track=$2 seed=$3 at=$4 size=$5 dir=$0
  shot="$dir/$name.tmp"
  if "$DRIVE" "$track" --watch --seed="$seed" --screenshot="$shot.png" --screenshot-at="$at" --size="$size" \
       >"$dir/$name.log" 2>&1 && "$TO_JPG" "$shot-$at.png" "$dir/$name.jpg" 2>>"$dir/$name.log"; then
    rm -f "$dir/$name.log"
  else
    echo "Bild $name ($track) misslang:" >&2; cat "$dir/$name.log" >&2; rm -f "$dir/$name.log"
  fi
  rm -f "$shot-$at.png"' "$out"
exit 0

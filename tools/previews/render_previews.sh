#!/bin/sh
# Renders the track select's preview pictures from the real scene files, four at a time:
#   render_previews.sh SNAPSHOT PREVIEW_LIST SOURCE_DIR OUT_DIR
# A scene that fails to build leaves no picture (the screen then shows none) and is named on stderr;
# a scene that draws nothing yet (exit 4) still gets its plain picture.
snapshot=$1 list=$2 src=$3 out=$4
mkdir -p "$out" || exit 1
export SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-offscreen} SDL_AUDIODRIVER=dummy
cd "$src" || exit 1
"$list" | xargs -P 4 -n 2 sh -c '
  "$0" --file="$3" --out="$1/$2.tmp.png" --size=480x270 --frames=2 >/dev/null 2>"$1/$2.log"
  code=$?
  if [ $code -eq 0 ] || [ $code -eq 4 ]; then mv "$1/$2.tmp.png" "$1/$2.png"; rm -f "$1/$2.log"
  else echo "Vorschau $2 ($3) misslang:" >&2; cat "$1/$2.log" >&2; rm -f "$1/$2.tmp.png"; fi' "$snapshot" "$out"
exit 0

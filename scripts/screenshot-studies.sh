#!/usr/bin/env bash
# Takes screenshots of the study windows under a virtual X server, as a user
# sees them, at the scale given: the Characteristics window with a slit die
# and a power-law melt, its Analysis tab, the Sweep window's chart after a
# run, and the user guide.
#
#   scripts/screenshot-studies.sh [BUILD_DIR] [OUT_DIR] [SCALE]
#
# Writes OUT_DIR/characteristics.png, analysis.png, sweep-table.png, sweep.png
# and guide.png
# (default OUT_DIR: BUILD_DIR/screenshots, SCALE 1; with 2 the names end in
# -2x). The screen is 1366 x 768 at scale 1, twice that at 2. The program
# runs in a temporary directory, removed afterwards.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$here/build}" && pwd)
out=${2:-$build/screenshots}
scale=${3:-1}
mkdir -p "$out"
out=$(cd "$out" && pwd)

for tool in xvfb-run xdotool import; do
  command -v "$tool" >/dev/null || { echo "screenshot: $tool is missing (scripts/install-deps.sh installs it)"; exit 1; }
done
[ -x "$build/bin/morvane" ] || { echo "screenshot: $build/bin/morvane is not built"; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cat >"$work/study.json" <<'JSON'
{
  "format": "morvane-design",
  "version": 1,
  "inputs": {
    "barrel-diameter": 9.0, "channel-depth": 0.3, "screw-pitch": 9.0, "flight-width": 0.9,
    "length-ratio": 20.0, "viscosity": 2000.0, "density": 1.0, "screw-speed": 50.0,
    "pressure-difference": 100.0
  },
  "dies": ["slit:width=4,height=0.15,length=2"],
  "study": {"sweep": "channel-depth=0.25,0.3,0.35;screw-speed=10:100:10"},
  "melt": {"model": "power-law", "consistency": 20000, "flow-index": 0.45, "melt-temperature": 210,
           "reference-temperature": 200, "temperature-sensitivity": 0.01, "flight-clearance": 0.02}
}
JSON

suffix=""
[ "$scale" = 1 ] || suffix="-${scale}x"
export MORVANE_BIN="$build/bin/morvane" OUT="$out" WORK="$work" SUFFIX="$suffix" QT_SCALE_FACTOR="$scale" SCALE="$scale"
width=$((1366 * scale))
height=$((768 * scale))
timeout 180 xvfb-run -a -s "-screen 0 ${width}x${height}x24" bash -euo pipefail -c '
  cd "$WORK"
  "$MORVANE_BIN" & pid=$!
  trap "kill $pid 2>/dev/null || true" EXIT
  main=$(timeout 20 xdotool search --sync --onlyvisible --name "^Morvane\$" | head -1)
  sleep 1
  xdotool windowfocus --sync "$main"
  xdotool key --clearmodifiers ctrl+o
  dialog=$(timeout 20 xdotool search --sync --onlyvisible --name "^Open design\$" | head -1)
  sleep 1
  xdotool windowfocus --sync "$dialog"
  xdotool type --delay 20 "$WORK/study.json"
  xdotool key --clearmodifiers Return
  sleep 1
  xdotool windowfocus --sync "$main"
  xdotool key --clearmodifiers ctrl+k
  chart=$(timeout 20 xdotool search --sync --onlyvisible --name "^Characteristics\$" | head -1)
  sleep 2
  import -window "$chart" "$OUT/characteristics$SUFFIX.png"
  # The Analysis tab: Ctrl+Tab from the tabs.
  xdotool windowfocus --sync "$chart"
  xdotool key --clearmodifiers ctrl+Tab
  sleep 2
  import -window "$chart" "$OUT/analysis$SUFFIX.png"
  xdotool windowfocus --sync "$main"
  xdotool key --clearmodifiers alt+s
  sleep 0.5
  xdotool key --clearmodifiers w
  sweep=$(timeout 20 xdotool search --sync --onlyvisible --name "^Sweep\$" | head -1)
  sleep 1
  # Run (its button, by its place in the window), then the Chart tab.
  xdotool mousemove --window "$sweep" $((51 * SCALE)) $((206 * SCALE)) click 1
  sleep 3
  import -window "$sweep" "$OUT/sweep-table$SUFFIX.png"
  xdotool mousemove --window "$sweep" $((94 * SCALE)) $((257 * SCALE)) click 1
  sleep 1
  import -window "$sweep" "$OUT/sweep$SUFFIX.png"
  xdotool windowfocus --sync "$main"
  xdotool key --clearmodifiers F1
  guide=$(timeout 20 xdotool search --sync --onlyvisible --name "^Morvane user guide\$" | head -1)
  sleep 1
  import -window "$guide" "$OUT/guide$SUFFIX.png"
  xdotool windowfocus --sync "$main"
  xdotool key --clearmodifiers alt+c
  for _ in $(seq 50); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
'
echo "screenshots in $out: characteristics$suffix.png analysis$suffix.png sweep-table$suffix.png sweep$suffix.png guide$suffix.png"

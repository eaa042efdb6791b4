#!/usr/bin/env bash
# Takes screenshots of the desktop program under a virtual X server: the main
# window, the completion dialog after one run with the initial inputs, the
# main window once more with the new report in its file list, and the
# Characteristics window with one die.
#
#   scripts/screenshot.sh [BUILD_DIR] [OUT_DIR]
#   scripts/screenshot.sh profile [BUILD_DIR] [OUT_DIR]
#
# Writes OUT_DIR/main-window.png, OUT_DIR/finish-dialog.png,
# OUT_DIR/main-window-after-run.png and OUT_DIR/characteristics.png (default
# OUT_DIR: BUILD_DIR/screenshots); docs/characteristics.png comes from
# scripts/screenshot-studies.sh.
# The program runs in a temporary directory with two subfolders and a file,
# removed afterwards.
#
# SCALE=2 in the environment takes the same pictures at twice the size (Qt's
# scale factor, a screen twice as large), each name ending in -2x.
#
# "profile" instead takes OUT_DIR/profile.png (docs/profile.png): the Screw
# profile window over a design opened with File > Open design: a feed zone
# of 6 turns at 0.8 cm, a compression zone of 6 turns from 0.8 to 0.3 cm and
# a metering zone of 8 turns at 0.3 cm under a barrel at 200 degC with a heat
# transfer of 500 W/(m2 K), a power-law melt (its consistency at 200 degC)
# entering at 190 degC and a capillary die: the README's worked example.
#
# "profile-melting" takes OUT_DIR/profile-melting.png (docs/profile-melting.png):
# the same design fed with pellets that melt (the README's melting example,
# its illustrative melting data in the design file), the solid bed drawn
# under the chart.
#
# "profile-feed" takes OUT_DIR/profile-feed.png (docs/profile-feed.png): the
# pellets of "profile-melting" with their friction on the barrel (0.3) and
# the screw (0.25) and a flight clearance of 0.2 mm, so that the feed
# section's plug is modelled: its figures in the summary and the solids'
# pressure on the chart (the README's feed example), the inputs scrolled to
# the feed's fields.
set -euo pipefail
mode=all
if [ "${1:-}" = profile ] || [ "${1:-}" = profile-melting ] || [ "${1:-}" = profile-feed ]; then
  mode=$1
  shift
fi
here=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$here/build}" && pwd)
out=${2:-$build/screenshots}
mkdir -p "$out"
out=$(cd "$out" && pwd)

for tool in xvfb-run xdotool import; do
  command -v "$tool" >/dev/null || { echo "screenshot: $tool is missing (scripts/install-deps.sh installs it)"; exit 1; }
done
[ -x "$build/bin/morvane" ] || { echo "screenshot: $build/bin/morvane is not built"; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/project-a" "$work/project-b"
echo "notes" >"$work/notes.txt"

export MORVANE_BIN="$build/bin/morvane" OUT="$out" WORK="$work"
scale=${SCALE:-1}
case $scale in 1) suffix="" ;; 2) suffix=-2x ;; *) echo "screenshot: SCALE is 1 or 2" >&2; exit 2 ;; esac
export SCALE=$scale SUFFIX=$suffix QT_SCALE_FACTOR=$scale

if [ "$mode" != all ]; then
  cat >"$work/extruder.json" <<'JSON'
{
  "format": "morvane-design",
  "version": 1,
  "inputs": {
    "barrel-diameter": 9.0,
    "channel-depth": 0.3,
    "screw-pitch": 9.0,
    "flight-width": 0.9,
    "length-ratio": 20.0,
    "viscosity": 2000.0,
    "density": 1.0,
    "screw-speed": 50.0,
    "pressure-difference": 100.0
  },
  "dies": ["capillary:radius=0.15,length=3"],
  "study": {},
  "melt": {"model": "power-law", "consistency": 20000, "flow-index": 0.45, "melt-temperature": 190,
           "reference-temperature": 200, "temperature-sensitivity": 0.01},
  "screw": {
    "zones": [
      {"turns": 6, "depth_in": 0.8, "depth_out": 0.8},
      {"turns": 6, "depth_in": 0.8, "depth_out": 0.3},
      {"turns": 8, "depth_in": 0.3, "depth_out": 0.3}
    ],
    "barrel_temperature": 200,
    "heat_transfer": 500
  }
}
JSON
  name=profile
  if [ "$mode" = profile-melting ] || [ "$mode" = profile-feed ]; then
    name=$mode
    python3 - "$work/extruder.json" "$mode" <<'PY'
import json, sys
design = json.load(open(sys.argv[1]))
design["screw"]["melting"] = {"melting_point": 110, "solid_density": 0.5, "solid_temperature": 25,
                              "heat_of_fusion": 130, "solid_heat_capacity": 2.3, "melt_conductivity": 0.25}
if sys.argv[2] == "profile-feed":
    design["screw"]["feed"] = "pellets"
    design["screw"]["conveying"] = {"friction_barrel": 0.3, "friction_screw": 0.25}
    design["melt"]["flight-clearance"] = 0.02
json.dump(design, open(sys.argv[1], "w"), indent=2)
PY
  fi
  name=$name$suffix
  export NAME=$name
  timeout 120 xvfb-run -a -s "-screen 0 $((1280 * scale))x$((1000 * scale))x24" bash -euo pipefail -c '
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
    xdotool type --delay 20 "$WORK/extruder.json"
    xdotool key --clearmodifiers Return
    sleep 1
    xdotool windowfocus --sync "$main"
    xdotool key --clearmodifiers alt+s
    sleep 0.5
    xdotool key --clearmodifiers p
    profile=$(timeout 20 xdotool search --sync --onlyvisible --name "^Screw profile\$" | head -1)
    sleep 3   # the profile is computed on a worker thread
    # The feed'"'"'s fields are at the foot of the inputs: scroll them into view.
    if [ "${NAME%-2x}" = profile-feed ]; then
      xdotool mousemove --window "$profile" $((200 * SCALE)) $((400 * SCALE))
      for _ in $(seq 12); do xdotool click 5; done
      sleep 0.5
    fi
    import -window "$profile" "$OUT/$NAME.png"
    xdotool windowfocus --sync "$main"
    xdotool key --clearmodifiers alt+c
    for _ in $(seq 50); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
  '
  cp "$out/$name.png" "$here/docs/$name.png"
  echo "screenshot: $out/$name.png, copied to docs/$name.png"
  exit 0
fi

timeout 120 xvfb-run -a -s "-screen 0 $((1024 * scale))x$((768 * scale))x24" bash -euo pipefail -c '
  cd "$WORK"
  "$MORVANE_BIN" & pid=$!
  trap "kill $pid 2>/dev/null || true" EXIT
  main=$(timeout 20 xdotool search --sync --onlyvisible --name "^Morvane\$" | head -1)
  sleep 1   # let the first paint finish
  import -window "$main" "$OUT/main-window$SUFFIX.png"
  xdotool windowfocus --sync "$main"
  xdotool key --clearmodifiers Return
  finish=$(timeout 20 xdotool search --sync --onlyvisible --name "^Finsh\$" | head -1)
  sleep 1
  import -window "$finish" "$OUT/finish-dialog$SUFFIX.png"
  import -window root "$OUT/screen$SUFFIX.png"
  xdotool windowfocus --sync "$finish"
  xdotool key --clearmodifiers Return
  sleep 1
  import -window "$main" "$OUT/main-window-after-run$SUFFIX.png"
  # The Characteristics window (Ctrl+K) with one die added (its Add button,
  # by its place in the window), so that the operating points show.
  xdotool windowfocus --sync "$main"
  xdotool key --clearmodifiers ctrl+k
  chart=$(timeout 20 xdotool search --sync --onlyvisible --name "^Characteristics\$" | head -1)
  sleep 1
  xdotool mousemove --window "$chart" $((${ADD_DIE_X:-715} * SCALE)) $((${ADD_DIE_Y:-263} * SCALE)) click 1
  sleep 1
  import -window "$chart" "$OUT/characteristics$SUFFIX.png"
  xdotool windowfocus --sync "$main"
  xdotool key --clearmodifiers alt+c
  for _ in $(seq 50); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
'
echo "screenshots in $out: main-window$suffix.png finish-dialog$suffix.png main-window-after-run$suffix.png characteristics$suffix.png screen$suffix.png"

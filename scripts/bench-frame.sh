#!/usr/bin/env bash
# The desktop program's first frame against a minimal Qt Widgets window (part
# of make bench): morvane-map-timer starts the two programs in turns under one
# virtual X server and takes the time from each start until its window is
# mapped; prints the medians and their ratio (goal: at most 1.15). A second
# round does the same against the minimal window with one label, the floor
# for any window that shows text.
# BUILD_DIR chooses another build directory (default build/); FRAME_RUNS the
# number of starts of each program (default 60). Skipped, with the reason,
# where the desktop program is not built or xvfb-run is missing.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build}
runs=${FRAME_RUNS:-60}
bin=$build/bin

echo "== First frame: morvane against a minimal Qt window, $runs starts each (time until the window is mapped)"
if ! grep -q '^MORVANE_BUILD_UI:BOOL=ON' "$build/CMakeCache.txt" 2>/dev/null; then
  echo "skipped: the desktop program is not built in $build (MORVANE_BUILD_UI is OFF)"
  exit 0
fi
if ! command -v xvfb-run >/dev/null; then
  echo "skipped: xvfb-run is missing (scripts/install-deps.sh installs it)"
  exit 0
fi
cmake --build "$build" --target morvane morvane_studies morvane-minimal-window morvane-label-window morvane-map-timer >/dev/null

work=$(mktemp -d "${TMPDIR:-/tmp}/morvane-frame-XXXXXX")
trap 'rm -rf "$work"' EXIT
# Both start in the same folder, with a few entries for the file controls.
mkdir "$work/project-a" "$work/project-b"
echo "notes" >"$work/notes.txt"
timer=$(realpath "$bin/morvane-map-timer")
program=$(realpath "$bin/morvane")
floor=$(realpath "$bin/morvane-minimal-window")
label=$(realpath "$bin/morvane-label-window")
(cd "$work" && timeout 900 xvfb-run -a -s "-screen 0 1024x768x24" "$timer" "$runs" "$program" "$floor") |
  tee "$work/frame.log"
ratio=$(sed -n 's/^ratio //p' "$work/frame.log")
if [ -n "$ratio" ]; then
  verdict=$(python3 -c "import sys; print('goal met' if float(sys.argv[1]) <= 1.15 else 'GOAL MISSED')" "$ratio")
else
  ratio="not measured (the timer's output is above)"
  verdict="GOAL MISSED"
fi
echo "== The same against the minimal window with one label ($runs starts each)"
(cd "$work" && timeout 900 xvfb-run -a -s "-screen 0 1024x768x24" "$timer" "$runs" "$program" "$label") |
  tee "$work/label.log"
labelRatio=$(sed -n 's/^ratio //p' "$work/label.log")
labelRatio=${labelRatio:-"not measured (the timer's output is above)"}
echo "morvane / minimal Qt window, time to the mapped window (medians): $ratio  (goal <= 1.15: $verdict)"
echo "morvane / minimal Qt window with one label: $labelRatio"

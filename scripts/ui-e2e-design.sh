#!/usr/bin/env bash
# End-to-end test of a design's round trip in the desktop program, under a
# virtual X server:
#
#   scripts/ui-e2e-design.sh [BUILD_DIR]     (default: build)
#
# Starts BUILD_DIR/bin/morvane in a fresh directory with settings of its own,
# opens a design with Ctrl+O (typing its path into the file chooser), types a
# new barrel diameter and a new channel depth, undoes the depth with Ctrl+Z,
# saves with Ctrl+S and closes with Alt+C. The title must name the design and
# mark it modified while it is, and the file must hold the new diameter, the
# old depth and everything else as it was. Every wait is bounded; the whole
# test is cut off after E2E_TIMEOUT seconds (default 120). Exit 77 (skipped)
# when xvfb-run or xdotool is missing.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$here/build}" && pwd)

for tool in xvfb-run xdotool python3; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIPPED: $tool is not installed (scripts/install-deps.sh installs it)"
    exit 77
  fi
done
[ -x "$build/bin/morvane" ] || { echo "FAIL: $build/bin/morvane is not built"; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/gui" "$work/config"
cat >"$work/gui/design.json" <<'JSON'
{
  "format": "morvane-design",
  "version": 1,
  "inputs": {
    "barrel-diameter": 6.5,
    "channel-depth": 0.35,
    "screw-pitch": 6.5,
    "flight-width": 0.65,
    "length-ratio": 20.0,
    "viscosity": 2000.0,
    "density": 1.0,
    "screw-speed": 50.0,
    "pressure-difference": 80.0
  },
  "dies": ["capillary:radius=0.2,length=2"]
}
JSON

export LC_ALL=C.UTF-8 LANG=C.UTF-8
unset LC_NUMERIC LANGUAGE
# The program's remembered settings (recent designs, all nine inputs) start empty.
export XDG_CONFIG_HOME="$work/config"
export MORVANE_BIN="$build/bin/morvane" GUI_DIR="$work/gui"
status=0
timeout "${E2E_TIMEOUT:-120}" xvfb-run -a -s "-screen 0 1024x768x24" bash -euo pipefail -c '
  cd "$GUI_DIR"
  "$MORVANE_BIN" & pid=$!
  trap "kill $pid 2>/dev/null || true" EXIT
  find_window() { timeout 20 xdotool search --sync --onlyvisible --name "$1" | head -1; }
  # Waits (bounded) until the main window carries `title`.
  wait_title() {
    for _ in $(seq 100); do
      [ "$(xdotool getwindowname "$main")" = "$1" ] && return 0
      sleep 0.1
    done
    echo "FAIL: the title is \"$(xdotool getwindowname "$main")\", not \"$1\""
    exit 1
  }

  main=$(find_window "^Morvane\$") || { echo "FAIL: the main window did not appear"; exit 1; }
  xdotool windowfocus --sync "$main"
  xdotool key --clearmodifiers ctrl+o
  chooser=$(find_window "^Open design\$") || { echo "FAIL: Ctrl+O did not ask for a design"; exit 1; }
  xdotool windowfocus --sync "$chooser"
  xdotool type --delay 15 "$GUI_DIR/design.json"
  xdotool key --clearmodifiers Return
  wait_title "design.json - Morvane"

  # Edit1 has the focus: a new diameter, then a new depth in Edit2.
  xdotool windowfocus --sync "$main"
  xdotool key --clearmodifiers ctrl+a
  xdotool type --delay 15 "7.5"
  wait_title "design.json* - Morvane"
  xdotool key --clearmodifiers Tab ctrl+a
  xdotool type --delay 15 "0.4"
  xdotool key --clearmodifiers ctrl+z
  xdotool key --clearmodifiers ctrl+s
  wait_title "design.json - Morvane"

  xdotool key --clearmodifiers alt+c
  for _ in $(seq 100); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
  if kill -0 $pid 2>/dev/null; then echo "FAIL: Alt+C did not close the program"; exit 1; fi
  wait $pid || { echo "FAIL: the program ended with status $?"; exit 1; }
' || status=$?
if [ $status -ne 0 ]; then
  echo "FAIL: the desktop session ended with status $status"
  exit 1
fi

python3 - "$work/gui/design.json" <<'PY'
import json, sys
design = json.load(open(sys.argv[1]))
expected = {"barrel-diameter": 7.5, "channel-depth": 0.35, "screw-pitch": 6.5, "flight-width": 0.65,
            "length-ratio": 20.0, "viscosity": 2000.0, "density": 1.0, "screw-speed": 50.0,
            "pressure-difference": 80.0}
if design["inputs"] != expected:
    sys.exit("FAIL: the saved inputs are %s, not %s" % (design["inputs"], expected))
if design.get("dies") != ["capillary:radius=0.2,length=2"]:
    sys.exit("FAIL: the saved dies are %s" % design.get("dies"))
PY
echo "PASS: a design opened, edited, the edit undone and saved holds what was kept"

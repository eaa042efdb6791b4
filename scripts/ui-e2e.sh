#!/usr/bin/env bash
# End-to-end test of the desktop program under a virtual X server.
#
#   scripts/ui-e2e.sh [BUILD_DIR]     (default: build)
#
# Starts BUILD_DIR/bin/morvane in a fresh directory, types new values into
# the input fields with xdotool (Tab walks Edit1..Edit5, then Edit9), presses
# Enter, closes the "Finsh" dialog with Enter, opens the Characteristics window
# with Ctrl+K and takes its picture (BUILD_DIR/screenshots/e2e-characteristics.png),
# closes the program with Alt+C, then
# checks that the report is byte for byte what morvane-cli writes for the
# same inputs. Every wait is bounded; the whole test is cut off after
# E2E_TIMEOUT seconds (default 120). Exit 77 (skipped) when xvfb-run,
# xdotool or ImageMagick is missing.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$here/build}" && pwd)

for tool in xvfb-run xdotool import identify; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIPPED: $tool is not installed (scripts/install-deps.sh installs it)"
    exit 77
  fi
done
for program in morvane morvane-cli; do
  [ -x "$build/bin/$program" ] || { echo "FAIL: $build/bin/$program is not built"; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/gui" "$work/cli"

# Both programs read the decimal separator from the locale: give them the same.
export LC_ALL=C.UTF-8 LANG=C.UTF-8
unset LC_NUMERIC LANGUAGE

# New texts for the enabled fields, in tab order: Edit1..Edit5, Edit9.
texts=("8.5" "0.3" "8.0" "0.85" "12.5" "120")
cli_options=(--barrel-diameter 8.5 --channel-depth 0.3 --screw-pitch 8.0 --flight-width 0.85
             --length-ratio 12.5 --pressure-difference 120)

mkdir -p "$build/screenshots"
export MORVANE_BIN="$build/bin/morvane" GUI_DIR="$work/gui" TEXTS="${texts[*]}"
export SHOT="$build/screenshots/e2e-characteristics.png"
status=0
timeout "${E2E_TIMEOUT:-120}" xvfb-run -a -s "-screen 0 1024x768x24" bash -euo pipefail -c '
  cd "$GUI_DIR"
  "$MORVANE_BIN" & pid=$!
  trap "kill $pid 2>/dev/null || true" EXIT
  find_window() { timeout 20 xdotool search --sync --onlyvisible --name "$1" | head -1; }

  main=$(find_window "^Morvane\$") || { echo "FAIL: the main window did not appear"; exit 1; }
  xdotool windowfocus --sync "$main"
  # Edit1 has the focus at start; each text replaces the whole field.
  first=1
  for text in $TEXTS; do
    [ $first -eq 1 ] || xdotool key --clearmodifiers Tab
    first=0
    xdotool key --clearmodifiers ctrl+a
    xdotool type --delay 15 "$text"
  done
  xdotool key --clearmodifiers Return

  finish=$(find_window "^Finsh\$") || { echo "FAIL: the completion dialog did not appear"; exit 1; }
  xdotool windowfocus --sync "$finish"
  xdotool key --clearmodifiers Return
  for _ in $(seq 100); do
    [ -z "$(xdotool search --onlyvisible --name "^Finsh\$" 2>/dev/null)" ] && break
    sleep 0.1
  done
  [ -z "$(xdotool search --onlyvisible --name "^Finsh\$" 2>/dev/null)" ] || { echo "FAIL: Enter did not close the dialog"; exit 1; }

  # Ctrl+K opens the Characteristics window; its picture goes to SHOT.
  xdotool windowfocus --sync "$main"
  xdotool key --clearmodifiers ctrl+k
  chart=$(find_window "^Characteristics\$") || { echo "FAIL: Ctrl+K did not open the Characteristics window"; exit 1; }
  # Taken again until the chart has been painted (a busy machine is slow to paint).
  colours=0
  for _ in $(seq 20); do
    sleep 0.5
    import -window "$chart" "$SHOT"
    colours=$(identify -format "%k" "$SHOT")
    [ "$colours" -gt 50 ] && break
  done
  [ "$colours" -gt 50 ] || { echo "FAIL: the Characteristics window looks empty ($colours colours)"; exit 1; }

  # Alt+C closes the program, the Characteristics window with it.
  xdotool windowfocus --sync "$main"
  xdotool key --clearmodifiers alt+c
  for _ in $(seq 100); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
  if kill -0 $pid 2>/dev/null; then echo "FAIL: Alt+C did not close the program"; exit 1; fi
  wait $pid || { echo "FAIL: the program ended with status $?"; exit 1; }
' || status=$?
if [ $status -ne 0 ]; then
  echo "FAIL: the desktop session ended with status $status"
  exit 1
fi

(cd "$work/cli" && "$build/bin/morvane-cli" "${cli_options[@]}" >/dev/null)

files=$(cd "$work/gui" && ls -A)
if [ "$files" != "result.txt" ]; then
  echo "FAIL: the program's folder holds \"$files\" instead of result.txt alone"
  exit 1
fi
if ! cmp "$work/gui/result.txt" "$work/cli/result.txt"; then
  diff <(od -c "$work/gui/result.txt") <(od -c "$work/cli/result.txt") | head -20 || true
  echo "FAIL: the window's report differs from the command line's"
  exit 1
fi
echo "PASS: typed inputs give the command line's report ($(wc -c <"$work/gui/result.txt") bytes)"

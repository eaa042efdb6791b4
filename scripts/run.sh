#!/usr/bin/env bash
# Starts the desktop program; on a machine without a display, says so and
# runs the default calculation with the command line instead.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  if [ -x "$here/build/bin/morvane" ]; then exec "$here/build/bin/morvane"; fi
  echo "The desktop program was not built (Qt 6 missing?); running the command line instead."
else
  echo "No display here (neither DISPLAY nor WAYLAND_DISPLAY is set), so the window cannot open."
  echo "Running the default calculation with morvane-cli instead; the report goes to $(pwd)/result.txt."
fi
exec "$here/build/bin/morvane-cli"

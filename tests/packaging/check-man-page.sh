#!/usr/bin/env bash
# A man page formats with no warning from man and groff (all of groff's
# warnings on), and each PATTERN (grep -E) matches a line of the formatted
# page: the sections a reader looks for, what must be described.
#   check-man-page.sh PAGE [PATTERN...]
set -euo pipefail
page=$1
shift
warnings=$(MANWIDTH=80 man --warnings=all -E UTF-8 -l "$page" 2>&1 >/dev/null)
if [ -n "$warnings" ]; then
  printf '%s\n' "$warnings"
  exit 1
fi
text=$(MANWIDTH=80 man -E UTF-8 -l "$page" 2>/dev/null)
status=0
for pattern in "$@"; do
  grep -qE -- "$pattern" <<<"$text" || { echo "no line matches: $pattern"; status=1; }
done
exit $status

#!/usr/bin/env bash
# The man page formats with no warning from man and groff (all of groff's
# warnings on), and has the sections a reader looks for.
set -euo pipefail
page=$1
warnings=$(MANWIDTH=80 man --warnings=all -E UTF-8 -l "$page" 2>&1 >/dev/null)
if [ -n "$warnings" ]; then
  printf '%s\n' "$warnings"
  exit 1
fi
text=$(MANWIDTH=80 man -E UTF-8 -l "$page" 2>/dev/null)
for section in NAME SYNOPSIS DESCRIPTION OPTIONS SUBCOMMANDS "EXIT STATUS"; do
  grep -q "^$section\$" <<<"$text" || { echo "no section $section"; exit 1; }
done
# Each subcommand has its section, and an option of the studies is there.
for heading in "morvane-cli run" "morvane-cli point" "morvane-cli sweep" "morvane-cli profile"; do
  grep -q "^   $heading\$" <<<"$text" || { echo "no section for $heading"; exit 1; }
done
grep -q -- "--units legacy|si|us" <<<"$text" || { echo "no --units"; exit 1; }

#!/usr/bin/env bash
# Runs a checker and fails when it fails or says anything at all: a hint or a
# warning is a finding too.
set -uo pipefail
output=$("$@" 2>&1)
status=$?
if [ $status -ne 0 ] || [ -n "$output" ]; then
  printf '%s\n' "$output"
  echo "$1: status $status" >&2
  exit 1
fi

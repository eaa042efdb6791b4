#!/usr/bin/env bash
# Style and static checks over the project's own C++ (model, report, cli, ui,
# tests, bench, fuzz); generated code, third-party code and build trees are
# never looked at. Fails on
#   - any difference from .clang-format,
#   - any clang-tidy finding (.clang-tidy), using build/compile_commands.json
#     (and build-fuzz/compile_commands.json for fuzz/ when it exists),
#   - any cppcheck warning, performance or portability finding.
# BUILD_DIR chooses another build directory for the compilation database.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build}
dirs=(model report run melt screw study design cli ui tools tests bench fuzz)
status=0

mapfile -t sources < <(git ls-files -- "${dirs[@]}" | grep -E '\.(cpp|h)$')

echo "== clang-format (${#sources[@]} files)"
unformatted=()
for f in "${sources[@]}"; do
  if ! clang-format --dry-run --Werror "$f" >/dev/null 2>&1; then unformatted+=("$f"); fi
done
if [ ${#unformatted[@]} -gt 0 ]; then
  printf 'not formatted: %s\n' "${unformatted[@]}"
  echo "fix with: clang-format -i <file>"
  status=1
fi

echo "== layering"
# Each layer includes only itself and the layers below it; Qt stays in the window.
declare -A allowed=(
  [model]="model"
  [report]="model report"
  [run]="model report run"
  [melt]="model melt"
  [screw]="model melt screw"
  [study]="model melt screw study"
  [design]="model melt screw study design"
  [cli]="model report run melt screw study design cli"
  [ui]="model report run melt screw study design ui"
)
for layer in "${!allowed[@]}"; do
  [ -d "$layer" ] || continue
  while IFS=: read -r file line text; do
    target=$(sed -E 's/^#include "([^/"]+)\/.*/\1/' <<<"$text")
    if [[ " ${allowed[$layer]} " != *" $target "* ]]; then
      echo "$file:$line: $layer must not include $target ($text)"
      status=1
    fi
  done < <(git grep -n -E '^#include "[^/"]+/' -- "$layer" | grep -v '"Morvane' || true)
  if [ "$layer" != ui ] && git grep -n -E '^#include <Q' -- "$layer"; then
    echo "$layer must not include Qt"
    status=1
  fi
done

if [ ! -f "$build/compile_commands.json" ]; then
  cmake --preset release >/dev/null
fi

# A database with every unity-build file (cli/ is built as one translation
# unit) replaced by the sources it includes, each with the same command, so
# that clang-tidy and cppcheck see every file of the project on its own.
expanded_db=$(mktemp -d)
python3 - "$build/compile_commands.json" "$expanded_db/compile_commands.json" <<'PY'
import json, re, sys
entries = []
for e in json.load(open(sys.argv[1])):
    if "/Unity/unity_" not in e["file"]:
        entries.append(e)
        continue
    for source in re.findall(r'#include "([^"]+)"', open(e["file"]).read()):
        entry = dict(e)
        entry["file"] = source
        if "command" in entry:
            entry["command"] = entry["command"].replace(e["file"], source)
        if "arguments" in entry:
            entry["arguments"] = [source if a == e["file"] else a for a in entry["arguments"]]
        entries.append(entry)
json.dump(entries, open(sys.argv[2], "w"))
PY
build_db=$expanded_db

# The translation units of one database that belong to the project.
units() {
  python3 - "$1" "$PWD" "${dirs[@]}" <<'PY'
import json, os, sys
db, root, dirs = sys.argv[1], sys.argv[2], sys.argv[3:]
seen = set()
for entry in json.load(open(db)):
    path = os.path.relpath(os.path.join(entry["directory"], entry["file"]), root)
    if path.split(os.sep)[0] in dirs and path not in seen:
        seen.add(path)
        print(path)
PY
}

echo "== clang-tidy"
tidy_log=$(mktemp)
trap 'rm -f "$tidy_log"; rm -rf "$expanded_db"' EXIT
run_tidy() {
  local db=$1
  shift
  [ $# -eq 0 ] && return 0
  # One file per process, two at a time; only findings are printed.
  printf '%s\n' "$@" | xargs -P 2 -n 1 clang-tidy -p "$db" --quiet 2>/dev/null | grep -E "^[^ ].*(warning|error):" -A3 >>"$tidy_log" || true
}
mapfile -t main_units < <(units "$build_db/compile_commands.json" | grep -v '^fuzz/')
run_tidy "$build_db" "${main_units[@]}"
if [ -f build-fuzz/compile_commands.json ]; then
  mapfile -t fuzz_units < <(units build-fuzz/compile_commands.json | grep '^fuzz/')
  run_tidy build-fuzz "${fuzz_units[@]}"
fi
if [ -s "$tidy_log" ]; then
  cat "$tidy_log"
  status=1
fi

echo "== cppcheck"
# Project sources only: a compilation database cut down to the project's own
# translation units, so that generated code (moc) and system headers are left out.
project_db=$(mktemp -d)
trap 'rm -f "$tidy_log"; rm -rf "$project_db" "$expanded_db"' EXIT
python3 - "$build_db/compile_commands.json" "$PWD" "$project_db/compile_commands.json" "${dirs[@]}" <<'PY'
import json, os, sys
db, root, out, dirs = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4:]
keep = [e for e in json.load(open(db))
        if os.path.relpath(os.path.join(e["directory"], e["file"]), root).split(os.sep)[0] in dirs]
json.dump(keep, open(out, "w"))
PY
if ! cppcheck --project="$project_db/compile_commands.json" --quiet --error-exitcode=1 -j 2 \
  --enable=warning,performance,portability --inline-suppr --std=c++20 \
  --library=googletest --library=qt --library=posix \
  --suppress=missingIncludeSystem --suppress='*:/usr/*' --suppress='*:*_autogen/*'; then
  status=1
fi

if [ $status -eq 0 ]; then echo "style checks passed"; else echo "style checks failed" >&2; fi
exit $status

#!/usr/bin/env bash
# Benchmarks (make bench): builds the release preset's benchmark programs,
# runs them, and prints at the end
#   - the whole run's median over the I/O floor's (goal: at most 1.25),
#   - the instructions of one whole calculation under callgrind (goal: at most 25,000),
#   - one morvane-cli process against a minimal writer of the same bytes, by
#     hyperfine (goal: at most 1.5), and whether morvane-cli links a GUI library,
#   - a one-thread sweep's cost per design over the single evaluation's (CPU
#     time, goal: at most 1.15), a sweep on 2 threads against 1 (goal: at least
#     1.8 times as fast), the same for a power-law melt's sweep (goal: at
#     least 1.8), and the maximum resident set of a 10^7-row sweep
#     formatted as CSV to /dev/null (goal: at most 50 MiB),
#   - one power-law evaluation of a design (goal: at most 20 us) and its ratio
#     to the Newtonian evaluation (goal: at most 5),
#   - the desktop program's first frame against a minimal Qt window
#     (scripts/bench-frame.sh, goal: at most 1.15),
#   - the characteristic chart's redraw for 5 lines x 200 points (goal: one 16 ms frame),
#   - one march of pressure and temperature along a three-zone screw with a
#     power-law melt (goal: at most 2 ms),
#   - a die-matched profile of that screw (goal: at most 30 ms) and a sweep of
#     such profiles on 2 threads against 1 (goal: at least 1.8 times as fast).
# BUILD_DIR chooses another build directory (default build/); REPETITIONS the
# number of repetitions of the disk benchmarks (default 15).
#
# Under pipefail a reader that stops early (head, grep -q) kills its writer
# with SIGPIPE and the pipeline fails, ending the script half-way: a tool's
# output is written to a file first and then read whole, by one program.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build}
repetitions=${REPETITIONS:-15}
bin=$build/bin

if [ "$build" = build ]; then
  cmake --preset release >/dev/null
fi
cmake --build "$build" --target morvane-bench morvane-one-calculation morvane-minimal-writer morvane-cli \
  morvane-study-bench morvane-sweep-rss
cmake --build "$build" --target morvane-bench-melt morvane-bench-screw morvane-bench-profile

work=$(mktemp -d "${TMPDIR:-/tmp}/morvane-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT

echo "== Steps, formatting and the whole calculation"
"$bin/morvane-bench" --benchmark_filter='^BM_(Read|Calc|Format|WholeCalculation)'

echo
echo "== Whole run against the I/O floor, $repetitions repetitions, same directory ($work)"
MORVANE_BENCH_DIR=$work "$bin/morvane-bench" --benchmark_filter='^BM_(WholeRun|Floor)' \
  --benchmark_repetitions="$repetitions" --benchmark_enable_random_interleaving=true \
  --benchmark_report_aggregates_only=true --benchmark_out="$work/disk.json" --benchmark_out_format=json

echo
echo "== One whole calculation under callgrind"
valgrind --tool=callgrind --collect-atstart=no --callgrind-out-file="$work/callgrind.out" \
  "$bin/morvane-one-calculation" >/dev/null 2>"$work/callgrind.log"
instructions=$(awk '/Collected : [0-9]+/ { count = $NF } END { print count }' "$work/callgrind.log")
if [ -z "$instructions" ]; then
  echo "callgrind counted no instructions; its log:"
  cat "$work/callgrind.log"
fi
# The totals and the first lines after them: the annotation goes to a file,
# then awk reads it to the end (no early reader to break the pipe).
if callgrind_annotate "$work/callgrind.out" >"$work/annotate.txt" 2>"$work/annotate.log"; then
  awk '/PROGRAM TOTALS/ { shown = 1 } shown && printed < 12 { print; ++printed }' "$work/annotate.txt"
else
  echo "callgrind_annotate failed (the count above stands):"
  cat "$work/annotate.log"
fi

echo
echo "== One morvane-cli process against a minimal writer (hyperfine)"
cli=$(realpath "$bin/morvane-cli")
minimal=$(realpath "$bin/morvane-minimal-writer")
(cd "$work" && hyperfine -N --warmup 20 --min-runs 300 --export-json "$work/hyperfine.json" \
  "$cli" "$minimal" >"$work/hyperfine.log" 2>&1) || { cat "$work/hyperfine.log"; exit 1; }
grep -E "Time|Benchmark" "$work/hyperfine.log" || true  # the medians come from the JSON below
gui=$(ldd "$cli" | grep -ciE 'libQt|libX11|libxcb|libwayland|libgtk|libGL|libEGL' || true)

echo
echo "== Sweeps against the single evaluation, 1 and 2 threads; a power-law melt's sweep"
"$bin/morvane-study-bench" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
  --benchmark_out="$work/study.json" --benchmark_out_format=json

echo
echo "== A 10^7-row sweep formatted as CSV to /dev/null"
"$bin/morvane-sweep-rss" | tee "$work/rss.txt"
rss=$(awk '/^max RSS: [0-9]+/ { kib = $3 } END { print kib }' "$work/rss.txt")

python3 - "$work/disk.json" "$work/hyperfine.json" "$instructions" "$gui" "$work/study.json" "$rss" <<'PY'
import json, sys
disk = json.load(open(sys.argv[1]))
median = {b["run_name"]: b["real_time"] for b in disk["benchmarks"] if b.get("aggregate_name") == "median"}
run = median["BM_WholeRun/real_time"]
floor = median["BM_Floor/real_time"]
hf = {r["command"]: r for r in json.load(open(sys.argv[2]))["results"]}
cli, minimal = [r["median"] for r in hf.values()]
gui = int(sys.argv[4])
def verdict(ok): return "goal met" if ok else "GOAL MISSED"
print()
print("== Summary")
print(f"whole run / I/O floor (medians): {run/1000:.1f} us / {floor/1000:.1f} us = {run/floor:.2f}  (goal <= 1.25: {verdict(run/floor <= 1.25)})")
if sys.argv[3]:
    instructions = int(sys.argv[3])
    print(f"instructions of one whole calculation: {instructions}  (goal <= 25000: {verdict(instructions <= 25000)})")
else:
    print("instructions of one whole calculation: not measured (callgrind's log is shown above)  (GOAL MISSED)")
print(f"morvane-cli / minimal writer (hyperfine medians): {cli*1e3:.3f} ms / {minimal*1e3:.3f} ms = {cli/minimal:.2f}  (goal <= 1.5: {verdict(cli/minimal <= 1.5)})")
print(f"GUI libraries linked by morvane-cli: {gui}  ({verdict(gui == 0)})")
scale = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}
study = {b["run_name"]: b for b in json.load(open(sys.argv[5]))["benchmarks"] if b.get("aggregate_name") == "median"}
single = study["BM_SingleEvaluation"]
single_cpu = single["cpu_time"] * scale[single["time_unit"]]
def sweep(threads, key):
    b = study[f"BM_Sweep/{threads}/real_time"]
    return b[key] * scale[b["time_unit"]] / b["rows"]
per_row = sweep(1, "cpu_time")
speedup = sweep(1, "real_time") / sweep(2, "real_time")
def melt_sweep(threads):
    b = study[f"BM_PowerLawSweep/{threads}/real_time"]
    return b["real_time"] * scale[b["time_unit"]] / b["rows"]
melt_speedup = melt_sweep(1) / melt_sweep(2)
print(f"one-thread sweep per design / single evaluation (CPU medians): {per_row*1e6:.3f} us / {single_cpu*1e6:.3f} us = {per_row/single_cpu:.3f}  (goal <= 1.15: {verdict(per_row/single_cpu <= 1.15)})")
print(f"sweep on 2 threads against 1 (real-time medians): {speedup:.2f} times as fast  (goal >= 1.8: {verdict(speedup >= 1.8)})")
print(f"power-law sweep (die, clearance, melt columns) on 2 threads against 1 (real-time medians): {melt_sweep(1)*1e6:.1f} us / {melt_sweep(2)*1e6:.1f} us a row = {melt_speedup:.2f} times as fast  (goal >= 1.8: {verdict(melt_speedup >= 1.8)})")
if sys.argv[6]:
    rss_mib = int(sys.argv[6]) / 1024
    print(f"max RSS of a 10^7-row CSV sweep: {rss_mib:.1f} MiB  (goal <= 50: {verdict(rss_mib <= 50)})")
else:
    print("max RSS of a 10^7-row CSV sweep: not measured (its output is shown above)  (GOAL MISSED)")
PY

echo
echo "== Real melts: one power-law evaluation against the Newtonian one"
"$bin/morvane-bench-melt" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
  --benchmark_out="$work/melt.json" --benchmark_out_format=json
python3 - "$work/melt.json" <<'PY'
import json, sys
runs = json.load(open(sys.argv[1]))["benchmarks"]
median = {b["run_name"]: b["cpu_time"] for b in runs if b.get("aggregate_name") == "median"}
power, newtonian = median["BM_PowerLawEvaluation"], median["BM_NewtonianEvaluation"]
def verdict(ok): return "goal met" if ok else "GOAL MISSED"
print(f"power-law evaluation: {power/1000:.2f} us  (goal <= 20 us: {verdict(power <= 20000)})")
print(f"power-law / Newtonian evaluation (CPU medians): {power/1000:.2f} us / {newtonian/1000:.2f} us = {power/newtonian:.2f}  (goal <= 5: {verdict(power/newtonian <= 5)})")
PY

echo
echo "== The screw along its length: one march of a three-zone screw"
"$bin/morvane-bench-screw" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
  --benchmark_out="$work/screw.json" --benchmark_out_format=json
python3 - "$work/screw.json" <<'PY'
import json, sys
runs = json.load(open(sys.argv[1]))["benchmarks"]
# CPU medians in milliseconds (the benchmark's unit).
median = {b["run_name"]: b["cpu_time"] for b in runs if b.get("aggregate_name") == "median"}
def verdict(ok): return "goal met" if ok else "GOAL MISSED"
power = median.get("BM_MarchPowerLaw")
if power is None:
    print("three-zone march, power-law melt: not measured (GOAL MISSED)")
else:
    print(f"three-zone march, power-law melt: {power:.2f} ms  (goal <= 2 ms: {verdict(power <= 2)})")
PY

echo
echo "== Profiles: a die-matched profile, a profile with melting, and a sweep of them on 1 and 2 threads"
"$bin/morvane-bench-profile" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
  --benchmark_out="$work/profile.json" --benchmark_out_format=json
python3 - "$work/profile.json" <<'PY'
import json, sys
runs = json.load(open(sys.argv[1]))["benchmarks"]
median = {b["run_name"]: b for b in runs if b.get("aggregate_name") == "median"}
def verdict(ok): return "goal met" if ok else "GOAL MISSED"
matched = median["BM_DieMatchedProfile"]["cpu_time"]
print(f"die-matched profile: {matched:.2f} ms  (goal <= 30 ms: {verdict(matched <= 30)})")
melting = median["BM_MeltingProfile"]["cpu_time"]
print(f"three-zone profile with melting, power-law melt: {melting:.2f} ms  (goal <= 5 ms: {verdict(melting <= 5)})")
one = median["BM_ProfileSweep/1/real_time"]["real_time"]
two = median["BM_ProfileSweep/2/real_time"]["real_time"]
print(f"profile sweep, 1 thread / 2 threads (wall medians): {one:.1f} ms / {two:.1f} ms = {one/two:.2f}  (goal >= 1.8: {verdict(one/two >= 1.8)})")
PY

echo
BUILD_DIR=$build scripts/bench-frame.sh

echo
# The characteristic chart's redraw (5 lines x 200 points) against one frame,
# when the desktop program is part of the build.
if cmake --build "$build" --target morvane-ui-bench >/dev/null 2>&1; then
  "$bin/morvane-ui-bench" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
    --benchmark_out="$work/chart.json" --benchmark_out_format=json >/dev/null 2>"$work/chart.log"
  python3 - "$work/chart.json" <<'PY'
import json, sys
runs = {b["aggregate_name"]: b for b in json.load(open(sys.argv[1]))["benchmarks"] if b.get("aggregate_name")}
cpu, real = runs["median"]["cpu_time"], runs["median"]["real_time"]
verdict = "goal met" if cpu <= 16 else "GOAL MISSED"
print(f"chart redraw, 5 lines x 200 points (median): {cpu:.1f} ms of processor time, {real:.1f} ms elapsed"
      f"  (frame budget 16 ms: {verdict})")
PY
else
  echo "chart redraw: skipped (the desktop program is not built here)"
fi

#!/usr/bin/env bash
# libFuzzer targets: build them with the fuzz preset, then
#   scripts/fuzz.sh replay        run every committed corpus file once (CI)
#   scripts/fuzz.sh run SECONDS   fuzz each target in turn for SECONDS, one job each;
#                                 new inputs go to build-fuzz/corpus/<target>,
#                                 findings to build-fuzz/artifacts/
set -euo pipefail
cd "$(dirname "$0")/.."

targets=(number_text format_fixed run power_law screw melting materials rheometer_csv)
mode=${1:-replay}

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz

case "$mode" in
  replay)
    for t in "${targets[@]}"; do
      echo "== replay fuzz_$t ($(ls fuzz/corpus/$t | wc -l) inputs)"
      log=build-fuzz/replay_$t.log
      if ! build-fuzz/bin/fuzz_$t -runs=0 fuzz/corpus/$t >"$log" 2>&1; then
        cat "$log"
        echo "fuzz_$t failed on a committed input" >&2
        exit 1
      fi
      grep -E "INITED|Done" "$log" || true
    done
    echo "fuzz corpora replayed without a finding"
    ;;
  run)
    seconds=${2:?usage: scripts/fuzz.sh run SECONDS}
    mkdir -p build-fuzz/artifacts
    for t in "${targets[@]}"; do
      mkdir -p build-fuzz/corpus/$t
      echo "== fuzz_$t for ${seconds}s"
      build-fuzz/bin/fuzz_$t -max_total_time="$seconds" -print_final_stats=1 \
        -artifact_prefix=build-fuzz/artifacts/$t- build-fuzz/corpus/$t fuzz/corpus/$t \
        2>&1 | tee build-fuzz/fuzz_$t.log | grep -E "stat::number_of_executed_units|Done|ERROR|SUMMARY" || true
    done
    ;;
  *)
    echo "usage: scripts/fuzz.sh replay | run SECONDS" >&2
    exit 2
    ;;
esac

#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in build-fuzz and runs each for a fixed time (20 s, or
# FUZZ_SECONDS) on a fresh copy of its seed corpus in fuzz/corpus/<target>/. A crashing input is
# kept in build-fuzz/run/<target>/crashes/. Prints the totals as "# pass N" and "# fail N" (the
# form scripts/test.sh counts) and a closing "N passed, N failed" line, one count per target;
# exits non-zero when the build fails or any target crashes.
set -uo pipefail
cd "$(dirname "$0")/.."

seconds=${FUZZ_SECONDS:-20}
targets=(puzzle_fuzz draft_fuzz)

if ! CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DLEXORA_FUZZ=ON -DLEXORA_TESTS=OFF \
       -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null ||
   ! cmake --build build-fuzz --target "${targets[@]}"; then
  echo "fuzz build failed"
  echo "# pass 0"
  echo "# fail ${#targets[@]}"
  echo "0 passed, ${#targets[@]} failed"
  exit 1
fi

passed=0
failed=0
for t in "${targets[@]}"; do
  run=build-fuzz/run/$t
  rm -rf "$run"
  mkdir -p "$run/corpus" "$run/crashes"
  cp fuzz/corpus/"$t"/* "$run/corpus/"
  echo "=== $t: ${seconds}s"
  if build-fuzz/fuzz/"$t" -max_total_time="$seconds" -timeout=10 -dict=fuzz/json.dict \
       -artifact_prefix="$run/crashes/" -print_final_stats=1 "$run/corpus" >"$run/log" 2>&1; then
    grep -E '^stat::number_of_executed_units|^Done' "$run/log"
    echo "$t: passed"
    passed=$((passed + 1))
  else
    tail -n 40 "$run/log"
    echo "crashing inputs: $(ls "$run/crashes")"
    echo "$t: failed"
    failed=$((failed + 1))
  fi
done

echo "# pass $passed"
echo "# fail $failed"
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]

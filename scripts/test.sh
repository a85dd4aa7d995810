#!/usr/bin/env bash
# Installs what is missing, builds Lexora for Linux and Windows, and runs every test group:
# C++ unit tests, page logic tests, whole-program tests against the real binary, browser tests,
# the slow group (idle shutdown, LibreOffice, Wine) and a short fuzzing run. Prints a closing
# "N passed, N failed" line and exits non-zero on any failure.
set -uo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh || { echo "install failed"; exit 1; }
scripts/build.sh || { echo "build failed"; exit 1; }
cmake -S . -B build-windows -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake >/dev/null &&
  cmake --build build-windows || { echo "Windows build failed"; exit 1; }

export LEXORA_BIN=build/lexora LEXORA_EXE=build-windows/Lexora.exe
mkdir -p tests/artifacts
passed=0
failed=0
broken=()
logs=$(mktemp -d)

# Runs one group, shows its output, and adds its counts (from GoogleTest's or node's closing
# lines) to the totals. A group that fails without counted failures still counts as one failure.
group() {
  local name=$1
  shift
  echo "=== $name"
  local log="$logs/$name.log"
  "$@" 2>&1 | tee "$log"
  local rc=${PIPESTATUS[0]}
  local p f
  p=$(grep -hoE '^\[  PASSED  \] [0-9]+|^# pass [0-9]+' "$log" | grep -oE '[0-9]+' | awk '{s+=$1} END {print s+0}')
  f=$(grep -hoE '^\[  FAILED  \] [0-9]+ tests?,|^# fail [0-9]+' "$log" | grep -oE '[0-9]+' | awk '{s+=$1} END {print s+0}')
  p=${p:-0}
  f=${f:-0}
  if [ "$rc" -ne 0 ] && [ "$f" -eq 0 ]; then f=1; fi
  passed=$((passed + p))
  failed=$((failed + f))
  if [ "$rc" -ne 0 ]; then broken+=("$name"); fi
}

# Each whole-program test file runs in a network namespace of its own: the program always
# listens on 127.0.0.1:47821.
node_files_in_netns() {
  local rc=0
  for f in "$@"; do
    [ -e "$f" ] || continue
    scripts/netns.sh node --test --test-reporter=tap "$f" || rc=1
  done
  return $rc
}

group unit build/lexora_tests --gtest_filter='-Slow*:*.Slow*' --gtest_brief=1
group page node --test --test-reporter=tap tests/page/
group program node_files_in_netns tests/program/*.test.js
group browser node_files_in_netns tests/browser/*.test.js
group slow-unit build/lexora_tests --gtest_filter='Slow*:*.Slow*' --gtest_brief=1
group slow-program node_files_in_netns tests/slow/*.test.js
if [ -x scripts/fuzz.sh ]; then group fuzz scripts/fuzz.sh; fi

echo
if [ ${#broken[@]} -gt 0 ]; then echo "Failing groups: ${broken[*]}"; fi
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ] && [ ${#broken[@]} -eq 0 ]

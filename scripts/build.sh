#!/usr/bin/env bash
# Builds the Linux program (build/lexora) and the unit tests.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build

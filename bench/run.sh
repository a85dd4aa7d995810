#!/usr/bin/env bash
# Runs every benchmark and prints its figures (medians). Needs a built tree (scripts/build.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
export LEXORA_BIN=${LEXORA_BIN:-build/lexora}
echo "== start-up";   scripts/netns.sh build/bench/startup_bench "$LEXORA_BIN" 31
echo "== service";    scripts/netns.sh node bench/service.bench.js
echo "== puzzle";     build/bench/puzzle_bench
echo "== word";       build/bench/docx_bench
echo "== layout";     node bench/layout.bench.js
echo "== page";       scripts/netns.sh node bench/page.bench.js
if [ -f bench/pdf.bench.js ]; then echo "== pdf"; scripts/netns.sh node bench/pdf.bench.js; fi

#!/usr/bin/env bash
# Installs what building and testing Lexora needs and is missing: Debian packages (apt-get) and
# the pinned browser test tools (npm ci). Safe to run again; installs nothing that is present.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  # build
  cmake ninja-build g++ pkg-config libboost-dev zlib1g-dev libgtest-dev
  # Windows cross-build and smoke test
  g++-mingw-w64-x86-64-posix libz-mingw-w64-dev wine wine64 icoutils binutils-mingw-w64-x86-64
  # browser tests (Node.js itself is added below when the machine has none)
  chromium
  # fonts for sheets and PDFs
  culmus fonts-dejavu-core
  # reading the Word and PDF output as a reader would
  libreoffice-writer-nogui poppler-utils unzip python3
  # colour emoji on the make and reshuffle buttons
  fonts-noto-color-emoji
  # fuzzing
  clang libclang-rt-14-dev
  # tests run the program in a private network namespace
  iproute2 util-linux
)

# Node.js may come from elsewhere than Debian (with its own npm): only the commands count.
if ! command -v node >/dev/null || ! command -v npm >/dev/null; then packages+=(nodejs npm); fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends \
    "${missing[@]}" >/dev/null
fi

# Browser test tools, exactly as locked.
if [ ! -d node_modules/playwright-core ] || [ package-lock.json -nt node_modules/.package-lock.json ]; then
  npm ci --no-audit --no-fund >/dev/null
fi

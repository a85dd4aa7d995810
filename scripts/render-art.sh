#!/usr/bin/env bash
# Renders the artwork drawn in assets/art/ into the pictures that the build
# embeds: assets/emblem.png (192 x 192 RGBA PNG), assets/logo.webp
# (800 x 762 WebP with alpha) and assets/icons/emblem-*.png (the program
# icon's images). The rendered files are committed; run this by hand after
# changing a drawing:  bash scripts/render-art.sh
set -euo pipefail

cd "$(dirname "$0")/.."

# rsvg-convert comes from librsvg2-bin, cwebp and webpinfo from webp,
# optipng from optipng (all Debian packages).
need=()
command -v rsvg-convert >/dev/null || need+=(librsvg2-bin)
command -v cwebp >/dev/null || need+=(webp)
command -v webpinfo >/dev/null || need+=(webp)
command -v optipng >/dev/null || need+=(optipng)
if [ ${#need[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  for try in 1 2 3 4 5 6 7 8 9 10; do
    # Another install may hold the dpkg lock: wait for it and try again.
    if $sudo apt-get -o DPkg::Lock::Timeout=60 install -y "${need[@]}"; then
      break
    fi
    [ "$try" -lt 10 ] || { echo "could not install ${need[*]}" >&2; exit 1; }
    [ "$try" -ne 2 ] || $sudo apt-get -o DPkg::Lock::Timeout=60 update || true
    sleep 10
  done
fi

art=assets/art
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# optipng keeps 8-bit RGBA (colour type 6): no colour type, bit depth or
# palette reductions, only better compression and no metadata.
png() { # svg size out
  rsvg-convert --format=png --width="$2" --height="$2" "$1" --output="$3"
  optipng -quiet -o7 -nx -strip all "$3"
}

png "$art/emblem.svg" 192 assets/emblem.png

mkdir -p assets/icons
for size in 256 64 48 32; do
  png "$art/emblem.svg" "$size" "assets/icons/emblem-$size.png"
done
# The smallest icons use the simplified drawing, which stays crisp there.
for size in 24 16; do
  png "$art/emblem-small.svg" "$size" "assets/icons/emblem-$size.png"
done

rsvg-convert --format=png --width=800 --height=762 "$art/logo.svg" --output="$tmp/logo.png"
cwebp -quiet -q 88 -alpha_q 100 -m 6 -sharp_yuv -metadata none "$tmp/logo.png" -o assets/logo.webp

webpinfo -quiet assets/logo.webp
ls -l assets/emblem.png assets/logo.webp assets/icons/emblem-*.png

#!/usr/bin/env bash
# Draws the client's icon, a white "Z" on a rounded square of the brand blue #2f6df6, and writes it
# as PNG in every size the desktop entry and the window need (assets/icons/). The mark is drawn from
# shapes, not from a font, so the output does not depend on the fonts installed; date and time
# chunks are left out so that a rebuild gives the same files.
# Needs ImageMagick 6 (`convert`). Run: assets/make-icons.sh
set -euo pipefail
cd "$(dirname "$0")"
mkdir -p icons

master=$(mktemp --suffix=.png)
trap 'rm -f "$master"' EXIT

# 1024×1024 master: rounded square inset by 64 px, corner radius 200; the Z as one polygon
# (top bar, diagonal, bottom bar), 106 px strokes.
convert -size 1024x1024 xc:none \
  -fill '#2f6df6' -draw 'roundrectangle 64,64 959,959 200,200' \
  -fill white -draw 'polygon 300,290 724,290 724,396 440,628 724,628 724,734 300,734 300,628 584,396 300,396' \
  "png32:$master"

write() { # size file
  convert "$master" -filter Lanczos -resize "$1x$1" -strip \
    -define png:exclude-chunks=date,time -define png:color-type=6 "png32:icons/$2"
}

for s in 16 24 32 48 64 128 256 512; do
  write "$s" "${s}x${s}.png"
done
write 256 "128x128@2x.png"

#!/usr/bin/env bash
# Renders the icon's PNG sizes from talveros.svg (the window icon uses 48 px, the about box and the
# desktop 256 px). Needs rsvg-convert (Debian: librsvg2-bin). Run it after changing the SVG and
# commit the PNGs with it.
set -euo pipefail
cd "$(dirname "$0")"
if ! command -v rsvg-convert >/dev/null; then
    echo "render_icons.sh: rsvg-convert is missing (apt-get install librsvg2-bin)" >&2
    exit 1
fi
for size in 48 256; do
    rsvg-convert --width "$size" --height "$size" --keep-aspect-ratio talveros.svg -o "talveros-$size.png"
done

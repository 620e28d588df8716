#!/usr/bin/env bash
# Regenerates the shipped bitmap fonts from the DejaVu faces (fonts-dejavu-core).
# Usage: tools/bmfont/make_fonts.sh [build folder]   (default build/dev, built with the bmfont target)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${1:-$root/build/dev}
cmake --build "$build" --target bmfont -j4 >/dev/null
dejavu=/usr/share/fonts/truetype/dejavu
out=$root/resources/res/fonts
mkdir -p "$out"
# Titles and numbers: bold, in the text colour.
"$build/tools/bmfont/bmfont" "$dejavu/DejaVuSans-Bold.ttf" 40 3D2C1E "$out/bmf_title"
# On coloured buttons and banners: bold white with a dark accent edge.
"$build/tools/bmfont/bmfont" "$dejavu/DejaVuSans-Bold.ttf" 32 FFFFFF "$out/bmf_white" --outline 2 073B4C

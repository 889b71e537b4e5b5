#!/usr/bin/env bash
# Writes the fonts the game ships (assets/fonts/) from Debian's DejaVu Sans, cut down to the
# characters the game can draw: its own texts are plain ASCII; the catalogue's game names
# may bring Western European letters, dashes, quotes and the euro sign.
# Needs fonts-dejavu-core and python3-fonttools, both in tools/install-deps.sh.
set -euo pipefail
cd "$(dirname "$0")/../.."
out=assets/fonts
mkdir -p "$out"
unicodes="U+0020-007E,U+00A0-017F,U+2010-2027,U+2030-203A,U+20AC,U+2122,U+FFFD"
for face in DejaVuSans DejaVuSans-Bold; do
  /usr/bin/python3 -m fontTools.subset "/usr/share/fonts/truetype/dejavu/$face.ttf" --unicodes="$unicodes" \
    --layout-features='kern,liga' --no-hinting --desubroutinize \
    --output-file="$out/$face.ttf"
done
cp /usr/share/doc/fonts-dejavu-core/copyright "$out/LICENSE-DejaVu.txt"
ls -l "$out"

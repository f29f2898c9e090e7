#!/usr/bin/env bash
# The page's glyph file is exactly what zot_fontbits makes of the font it
# came from (Debian's fonts-pc): a changed tool or a hand-edited file shows.
#   glyphs_match.sh ZOT_FONTBITS GLYPHS.bin WORK_DIR
# Exit 77 (skipped) where the font is not installed.
set -euo pipefail
font=/usr/share/fonts/pc/Px_IBM_VGA9.ttf
[ -f "$font" ] || { echo "skipped: $font is not installed (Debian's fonts-pc)"; exit 77; }
"$1" "$font" 100 "$3/zot_vga_9x16.made.bin"
cmp "$2" "$3/zot_vga_9x16.made.bin"

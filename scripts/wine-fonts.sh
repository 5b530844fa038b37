#!/usr/bin/env bash
# The fonts of a Windows operator's dialogs, put into the Wine prefix $WINEPREFIX (made, its
# server running): scripts/windows.sh lays out and pictures the windows with them, and
# scripts/windows-bench.sh measures with them.
#
# scripts/wine-fonts.sh WINE64
set -euo pipefail
wine64=$1
fonts=$WINEPREFIX/drive_c/windows/Fonts
# A CJK font, so that the panel's Japanese texts and its wave dash have glyphs. Wine draws
# captions and menus (the version entry of the system menu, the version dialog's title) in MS Shell
# Dlg, that is Tahoma, which has no Japanese glyphs: Tahoma is linked to it, as a Japanese Windows
# links Tahoma to its own Japanese font.
cp /usr/share/fonts/opentype/ipafont-gothic/ipag.ttf "$fonts/"
"$wine64" reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink' \
    /v Tahoma /t REG_MULTI_SZ /d 'ipag.ttf,IPAGothic' /f >/dev/null 2>&1
# Wine's sans font, with Tahoma's metrics: what Windows draws dialogs with, so that the windows
# are laid out and pictured as Windows shows them rather than in a fallback font.
cp /usr/share/wine/fonts/tahoma.ttf /usr/share/wine/fonts/tahomabd.ttf "$fonts/"
fonts_key='HKLM\Software\Microsoft\Windows NT\CurrentVersion\Fonts'
"$wine64" reg add "$fonts_key" /v "Tahoma (TrueType)" /t REG_SZ /d tahoma.ttf /f >/dev/null
"$wine64" reg add "$fonts_key" /v "Tahoma Bold (TrueType)" /t REG_SZ /d tahomabd.ttf /f >/dev/null

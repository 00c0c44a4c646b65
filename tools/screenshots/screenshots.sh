#!/usr/bin/env bash
# Writes one PNG per page per skin (graphite-sky.png, bone-midi.png, ...) of the built Standalone's real window into
# a folder, on a virtual screen of its own at 1920x1080: the content only, without the Standalone's title bar.
# Usage: tools/screenshots/screenshots.sh <folder> [Standalone executable, default the Release build's]
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
out=${1:?usage: screenshots.sh <folder> [Standalone executable]}
app=${2:-$root/build/TORVIK_artefacts/Release/Standalone/TORVIK}
# shellcheck source=SCRIPTDIR/../window-test/window-lib.sh
source "$root/tools/window-test/window-lib.sh"

for tool in Xvfb xdotool xwininfo import convert identify; do
    command -v "$tool" >/dev/null 2>&1 || { echo "$tool is missing: run scripts/install-deps.sh" >&2; exit 1; }
done
[ -x "$app" ] || { echo "No Standalone at $app: build it first (scripts/build.sh)" >&2; exit 1; }

mkdir -p "$out"
trap wl_cleanup EXIT
wl_start_display
wl_make_home

for s in "${!WL_SKIN_NAMES[@]}"; do
    skin=${WL_SKIN_FILES[$s]}
    wl_set_skin_file "${WL_SKIN_NAMES[$s]}"
    wl_start_app "$app"
    wl_shot "$out/.window.png"
    wl_find_content "$out/.window.png"
    content="${WL_CW}x${WL_CH}+${WL_CX}+${WL_CY}"
    for i in "${!WL_TAB_NAMES[@]}"; do
        wl_click_tab "$i"
        wl_shot "$out/.window.png"
        convert "$out/.window.png" -crop "$content" +repage "$out/$skin-${WL_TAB_FILES[$i]}.png"
        echo "$out/$skin-${WL_TAB_FILES[$i]}.png"
    done
    wl_close_app 10
    [ "$WL_EXIT_CODE" = 0 ] || echo "warning: the Standalone ended with exit code $WL_EXIT_CODE" >&2
done
rm -f "$out/.window.png"

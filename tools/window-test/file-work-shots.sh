#!/usr/bin/env bash
# Installs a pack of 1,000 patches and exports 1,000 user patches as a pack from the built Standalone's real window,
# as a person would (the file menu, the framework's file dialog), on a virtual screen of its own with every core kept
# busy at the lowest priority, in both skins. While each job runs it checks, from screenshots, that the status line
# shows the job's count and that the SKY page keeps moving, and writes the shots and the status line's contrast.
# Usage: tools/window-test/file-work-shots.sh <folder> [Standalone executable, default the Release build's]
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
out=${1:?usage: file-work-shots.sh <folder> [Standalone executable]}
app=${2:-$root/build/TORVIK_artefacts/Release/Standalone/TORVIK}
# shellcheck source=SCRIPTDIR/window-lib.sh
source "$root/tools/window-test/window-lib.sh"
wl_require "$app" Xvfb xdotool xwininfo import convert identify compare python3

mkdir -p "$out"
trap wl_cleanup EXIT
wl_start_display

# The status line and the SKY page's moving sky, in design pixels.
STATUS=(54 751 1292 22)
SKY=(54 118 1292 448)

# A home holding 1,000 user presets and a pack file of 1,000 patches where the file dialogs start.
make_home() {
    wl_make_home
    python3 - "$WL_HOME" <<'EOF'
import json, os, sys
home = sys.argv[1]
presets = os.path.join(home, ".config", "TORVIK", "Presets")
os.makedirs(presets, exist_ok=True)
for i in range(1, 1001):
    with open(os.path.join(presets, "Sketch %d.torvikpreset" % i), "w") as f:
        f.write('<SORVANE name="Sketch %d"><PARAM id="gravity" value="%f"/></SORVANE>' % (i, (i % 100) / 100.0))
pack = {"format": "wendmark-pack", "version": 1, "product": "TORVIK", "pack": {"name": "Thousand", "author": "Tester"},
        "patches": [{"name": "Pad %d" % i, "parameters": {"gravity": (i % 100) / 100.0, "moonOn": "On"}}
                    for i in range(1000)]}
with open(os.path.join(home, "Thousand.json"), "w") as f:
    json.dump(pack, f, indent=2)
EOF
}

# Whether the pack's folder is in place and no install is under way.
pack_installed() {
    local presets="$WL_HOME/.config/TORVIK/Presets"
    test -d "$presets/Thousand" && ! compgen -G "$presets/.installing-*" >/dev/null
}

# Presses Return in the newest dialog (it takes what it offers).
answer_dialog() {
    sleep 1.5
    xdotool key Return
}

# Takes shots of the window until the status line shows text and the page moved between two shots in a row, for at
# most 30 s; keeps the shot with the count as $1.png and prints the status line's contrast. A job that ends (the
# command after the name succeeds) before any count showed took less than the half second after which the editor
# shows one: that is said, and is no failure.
watch_job() {
    local name=$1 previous="" shot tries moved=0 counted=0 ended=0
    shift
    for ((tries = 0; tries < 150; ++tries)); do
        shot="$out/.shot-$tries.png"
        wl_shot "$shot"
        convert "$shot" -crop "$(wl_design_rect "${STATUS[@]}")" +repage "$out/.status-$tries.png"
        convert "$shot" -crop "$(wl_design_rect "${SKY[@]}")" +repage "$out/.sky-$tries.png"
        if [ "$(wl_spread "$out/.status-$tries.png" | awk '{ print ($1 > 0.05) }')" = 1 ] && [ $counted = 0 ]; then
            counted=1
            cp "$shot" "$out/$name.png"
            cp "$out/.status-$tries.png" "$out/$name-status.png"
        fi
        if [ -n "$previous" ] && [ $counted = 1 ] &&
            [ "$(wl_rmse "$out/.sky-$previous.png" "$out/.sky-$tries.png" | awk '{ print ($1 > 0.0005) }')" = 1 ]; then
            moved=1
        fi
        previous=$tries
        [ $counted = 1 ] && [ $moved = 1 ] && break
        if [ $counted = 0 ] && "$@"; then
            ended=1
            break
        fi
        sleep 0.2
    done
    rm -f "$out"/.shot-*.png "$out"/.status-*.png "$out"/.sky-*.png
    if [ $ended = 1 ]; then
        wl_log "$name: the job ended before a count was due"
        return 0
    fi
    wl_log "$name: count shown $counted, sky moved while it showed $moved"
    [ $counted = 1 ] && contrast "$out/$name-status.png"
}

# The contrast ratio between the status line's text (its pixels farthest from the background) and its background
# (the most common colour), by the relative luminance of WCAG 2.
contrast() {
    convert "$1" -depth 8 txt:- | python3 -c '
import re, sys, collections
pixels = [tuple(int(float(v)) for v in m.groups()) for m in
          (re.match(r"^\d+,\d+: *\(([\d.]+),([\d.]+),([\d.]+)", line) for line in sys.stdin) if m]
def lum(c):
    def ch(v):
        v = v / 255.0
        return v / 12.92 if v <= 0.03928 else ((v + 0.055) / 1.055) ** 2.4
    r, g, b = (ch(v) for v in c)
    return 0.2126 * r + 0.7152 * g + 0.0722 * b
background = collections.Counter(pixels).most_common(1)[0][0]
lb = lum(background)
ink = max(pixels, key=lambda c: abs(lum(c) - lb))
hi, lo = max(lum(ink), lb), min(lum(ink), lb)
print("status line: text %s on %s, contrast %.2f:1" % (ink, background, (hi + 0.05) / (lo + 0.05)))'
}

for s in "${!WL_SKIN_NAMES[@]}"; do
    skin=${WL_SKIN_FILES[$s]}
    make_home
    wl_set_skin_file "${WL_SKIN_NAMES[$s]}"
    wl_start_app "$app"
    wl_shot "$out/.window.png"
    wl_find_content "$out/.window.png"
    wl_click_tab 1
    wl_start_load

    before=$(wl_shown_windows)
    wl_menu_item 2                     # Import a patch or a pack...
    wl_choose_first_file "$before"
    watch_job "$skin-installing" pack_installed
    wl_wait_until 60 pack_installed || wl_fail "the pack was not installed"
    sleep 2
    wl_shot "$out/$skin-installed.png"

    wl_menu_item 3                     # Export your patches as a pack...
    answer_dialog                   # the manifest, as offered
    answer_dialog                   # the file, as offered
    watch_job "$skin-exporting" test -f "$WL_HOME/My TORVIK patches.json"
    wl_wait_until 60 test -f "$WL_HOME/My TORVIK patches.json" || wl_fail "no export found where the dialog offered it"
    sleep 2
    wl_shot "$out/$skin-exported.png"

    wl_stop_load
    wl_close_app 10
    rm -rf "$WL_HOME"
    WL_HOME=""
done
rm -f "$out/.window.png"

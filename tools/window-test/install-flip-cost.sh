#!/usr/bin/env bash
# Measures whether using the window slows long file work: the built Standalone on a virtual screen of its own installs
# a pack of 1,024 patches chosen in its file dialog, once left alone and once while the page tabs are clicked one
# after another the whole time, and so on for a number of rounds. Prints each install's seconds (from the dialog's
# choice to the pack's folder in place) and the worker thread's CPU seconds. A manual tool; the figures depend on the
# machine. Usage: install-flip-cost.sh <Standalone executable> [rounds, default 2]
set -euo pipefail

app=${1:?usage: install-flip-cost.sh <Standalone executable> [rounds]}
rounds=${2:-2}
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=SCRIPTDIR/window-lib.sh
source "$here/window-lib.sh"
wl_require "$app" Xvfb xdotool xwininfo import convert identify python3

trap wl_cleanup EXIT
wl_start_display
wl_make_home
python3 - "$WL_HOME" <<'EOF'
import json, os, sys
pack = {"format": "wendmark-pack", "version": 1, "product": "TORVIK", "pack": {"name": "Thousand", "author": "Tester"},
        "patches": [{"name": "Pad %d" % i, "parameters": {"gravity": (i % 100) / 100.0, "moonOn": "On"}}
                    for i in range(1024)]}
with open(os.path.join(sys.argv[1], "Thousand.json"), "w") as f:
    json.dump(pack, f, indent=2)
EOF
presets="$WL_HOME/.config/TORVIK/Presets"

wl_start_app "$app"
shot=$(mktemp "${TMPDIR:-/tmp}/torvik-flip.XXXXXX.png")
wl_shot "$shot"
wl_find_content "$shot"
rm -f "$shot"

installed() {
    [ -d "$presets/Thousand" ] && ! compgen -G "$presets/.installing-*" >/dev/null
}

# The CPU seconds so far of the process's threads other than the message thread and the framework's timer (the file
# worker; the window's threads mostly sleep).
worker_cpu() {
    local task sum=0
    for task in /proc/"$WL_APP_PID"/task/*; do
        [ "${task##*/}" = "$WL_APP_PID" ] && continue
        [ "$(cat "$task/comm" 2>/dev/null)" = "JUCE Timer" ] && continue
        sum=$((sum + $(awk '{ print $14 + $15 }' "$task/stat" 2>/dev/null || echo 0)))
    done
    awk -v t="$sum" 'BEGIN { printf "%.2f\n", t / 100 }'
}

# install <flip: 0 or 1>: one install; prints its seconds and the worker's CPU seconds.
install() {
    local flip=$1 windows start cpu_before tab=0 wx wy
    rm -rf "${presets:?}/Thousand"
    windows=$(wl_shown_windows)
    wl_menu_item 2
    cpu_before=$(worker_cpu)
    start=$EPOCHREALTIME
    wl_choose_first_file "$windows"
    while ! installed; do
        if [ "$flip" = 1 ]; then
            read -r wx wy < <(wl_to_window "$(wl_tab_x $tab)" "$WL_TAB_Y")
            wl_press "$wx" "$wy" "$WL_WINDOW"
            tab=$(((tab + 1) % 5))
            sleep 0.4
        else
            sleep 0.05
        fi
    done
    awk -v s="$start" -v n="$EPOCHREALTIME" -v f="$flip" -v a="$cpu_before" -v b="$(worker_cpu)" \
        'BEGIN { printf "%s: %.1f s, worker CPU %.2f s\n", f ? "flipping pages" : "alone         ", n - s, b - a }'
    wl_click_tab 0
}

for ((r = 0; r < rounds; ++r)); do
    install 0
    install 1
done
wl_close_app 20

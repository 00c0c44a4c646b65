#!/usr/bin/env bash
# Measures what the open editor costs at rest in a real window: the built Standalone on a virtual screen of its own,
# with no audio output (so no render runs) and hints off, every page visited once, then each page shown in turn and
# the process's CPU time (user + system) taken over a stretch of seconds. Prints one line per page: its name and the
# share of a core. Usage: rest-cost.sh <Standalone executable> [skin 0 GRAPHITE | 1 BONE] [seconds per page]
set -euo pipefail

app=${1:?usage: rest-cost.sh <Standalone executable> [skin index] [seconds]}
skin=${2:-0}
seconds=${3:-8}
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=SCRIPTDIR/window-lib.sh
source "$here/window-lib.sh"

trap wl_cleanup EXIT
wl_start_display
wl_make_home
wl_set_skin_file "${WL_SKIN_NAMES[$skin]}"
printf 'off\n' > "$WL_HOME/.config/TORVIK/hints.txt"

wl_start_app "$app"
shot=$(mktemp "${TMPDIR:-/tmp}/torvik-rest.XXXXXX.png")
wl_shot "$shot"
wl_find_content "$shot"
rm -f "$shot"

# The process's CPU time in clock ticks.
cpu_ticks() {
    awk '{ print $14 + $15 }' "/proc/$WL_APP_PID/stat"
}

for i in "${!WL_TAB_NAMES[@]}"; do
    wl_click_tab "$i"
done
ticks_per_second=$(getconf CLK_TCK)
for i in "${!WL_TAB_NAMES[@]}"; do
    wl_click_tab "$i" 2
    before=$(cpu_ticks)
    start=$(date +%s.%N)
    sleep "$seconds"
    after=$(cpu_ticks)
    end=$(date +%s.%N)
    awk -v n="${WL_TAB_NAMES[$i]}" -v a="$before" -v b="$after" -v s="$start" -v e="$end" -v t="$ticks_per_second" \
        'BEGIN { printf "%-10s %.3f\n", n, (b - a) / t / (e - s) }'
done

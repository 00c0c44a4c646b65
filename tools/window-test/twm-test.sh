#!/usr/bin/env bash
# Runs the built Standalone under twm on a virtual screen of its own: a window manager that frames the window with a
# title bar of its own although the window asks for none, and says nothing of that frame (no _NET_FRAME_EXTENTS).
# Three times the focus leaves the window and comes back (the pointer goes out to the desktop and back, and a click,
# which moves a pixel and back as a hand's does, lands on the window's own title bar): the window must stay where it
# was, and a click on a tab at the place it had before must light that tab. Then the window is dragged by its own title
# bar, and must move by exactly the drag. It is closed by one click on its close button while it is not the active
# window, and started twice more: each time it must open where it was closed, the place saved in its settings file the
# window's own.
# Usage: twm-test.sh <Standalone executable> <folder for the screenshots>
set -Eeuo pipefail

app=${1:?usage: twm-test.sh <Standalone executable> <screenshot folder>}
shots=${2:?usage: twm-test.sh <Standalone executable> <screenshot folder>}
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=SCRIPTDIR/window-lib.sh
source "$here/window-lib.sh"
trap 'wl_step_failed $? $LINENO "$BASH_COMMAND"' ERR

wl_require "$app" Xvfb xdotool xwininfo import convert twm

rm -rf "$shots"
mkdir -p "$shots"
finish() {
    wl_stop_app_if_running
    wl_cleanup
}
wl_stop_app_if_running() {
    if [ -n "$WL_APP_PID" ] && kill -0 "$WL_APP_PID" 2>/dev/null; then
        kill "$WL_APP_PID" 2>/dev/null || true
        wait "$WL_APP_PID" 2>/dev/null || true
    fi
    WL_APP_PID=""
}
trap finish EXIT

failures=0
check() {
    wl_check "$@"
}

# framed: whether twm has put the window into a frame of its own (its parent is no longer the screen's root).
framed() {
    local parent
    parent=$(xwininfo -children -id "$WL_WINDOW" 2>/dev/null | sed -n 's/^ *Parent window id: \(0x[0-9a-f]*\).*/\1/p')
    [ -n "$parent" ] && ! xwininfo -children -id "$WL_WINDOW" | grep -q 'Parent window id: .*(the root window)'
}

# place: the window's place on the screen, "x y".
place() {
    local x y
    read -r x y _ _ < <(wl_window_area "$WL_WINDOW")
    echo "$x $y"
}

# at <"x y">: whether the window is there now.
at() {
    [ "$(place)" = "$1" ]
}

# moved_from <"x y">: whether the window is somewhere else now.
moved_from() {
    ! at "$1"
}

# stays_at <"x y">: whether the window is there and stays there for two seconds (a window that moves does so at once).
stays_at() {
    at "$1" && ! wl_wait_until 2 moved_from "$1"
}

# saved_place: the window's place in the settings file, "x y".
saved_place() {
    local file="$WL_HOME/.config/TORVIK.settings"
    echo "$(sed -n 's/.*<VALUE name="windowX" val="\([-0-9]*\)".*/\1/p' "$file") $(
        sed -n 's/.*<VALUE name="windowY" val="\([-0-9]*\)".*/\1/p' "$file")"
}

# close_dim: whether the title bar's close button is drawn dim (its mark, in the skin's text colour, at 60 % over the
# skin's base: some 158 of 236 red in GRAPHITE, the skin this test runs in), as it is once the window knows it is not
# the active one.
close_dim() {
    local w red
    wl_shot "$shots/close-button.png"
    w=$(identify -format %w "$shots/close-button.png")
    red=$(convert "$shots/close-button.png" -crop "30x$((WL_CY - 6))+$((w - 34))+3" +repage \
        -format '%[fx:round(maxima.r*255)]' info:)
    [ "$red" -lt 200 ]
}

# start: starts the Standalone in twm's frame; fails when twm did not frame it within 30 s.
start() {
    wl_start_app "$app" "$shots/standalone-$1.log"
    wl_wait_until 30 framed || { wl_fail "twm did not frame the window within 30 s"; return 1; }
    wl_shot "$shots/$1.png"
    wl_find_content "$shots/$1.png"
}

# title_click: a click on the window's own title bar, in its middle, whose pointer moves two pixels and back between
# the press and the release as a hand's may (the window follows the pointer there and back).
title_click() {
    local x y w
    read -r x y w _ < <(wl_window_area "$WL_WINDOW")
    x=$((x + w / 2)) y=$((y + WL_CY / 2))
    xdotool mousemove "$x" "$y" mousedown 1 mousemove $((x + 2)) $((y + 1)) sleep 0.2 mousemove "$x" "$y" sleep 0.2 \
        mouseup 1
}

# tab_lit <tab> <reference picture>: takes a screenshot and succeeds once the tab's area differs from the reference.
tab_lit() {
    wl_shot "$shots/after-click.png"
    convert "$shots/after-click.png" -crop "$(wl_design_rect $((54 + 260 * $1)) 778 250 42)" +repage \
        "$shots/tab-after.png"
    awk "BEGIN { exit !($(wl_rmse "$2" "$shots/tab-after.png") > 0.05) }"
}

wl_start_display
wl_start_twm "$shots/twm.log"
wl_make_home

# --- Focus changes and the clicks after them --------------------------------------------------------------------
start first
check "twm runs" kill -0 "$WL_TWM_PID"
before=$(place)
wl_log "the window is at $before in twm's frame"
for round in 1 2 3; do
    tab=$((round % 5))
    # Where the tab is on the screen before the focus changes, near the top of the tab (the window moved down by
    # twm's title bar put the place above it).
    read -r tx ty _ _ < <(wl_design_to_screen $((54 + 260 * tab + 125)) 784 1 1)
    wl_shot "$shots/round-$round.png"
    convert "$shots/round-$round.png" -crop "$(wl_design_rect $((54 + 260 * tab)) 778 250 42)" +repage \
        "$shots/tab-before-$round.png"

    xdotool mousemove 5 5
    sleep 0.3
    title_click
    sleep 0.3
    wl_press "$tx" "$ty"
    xdotool mousemove 5 5
    check "round $round: the click after the focus change lit the tab there (${WL_TAB_NAMES[$tab]})" \
        wl_wait_until 10 tab_lit "$tab" "$shots/tab-before-$round.png"
    check "round $round: the window stayed at $before" stays_at "$before"
    wl_log "round $round: the window is at $(place)"
done

# --- A drag by its own title bar moves it by the drag -------------------------------------------------------------
read -r x y w _ < <(wl_window_area "$WL_WINDOW")
gx=$((x + w / 2)) gy=$((y + WL_CY / 2))
xdotool mousemove "$gx" "$gy" mousedown 1 mousemove $((gx + 20)) $((gy + 20)) sleep 0.2 \
    mousemove $((gx + 60)) $((gy + 40)) sleep 0.2 mouseup 1
xdotool mousemove 5 5
expected="$((x + 60)) $((y + 40))"
check "a drag by (60, 40) moved the window from $x $y to $expected" wl_wait_until 10 at "$expected"
wl_log "after the drag the window is at $(place)"
before=$(place)

# --- One click on the close button of a window that is not the active one closes it --------------------------------
# The pointer leaves for the desktop, which takes the focus, and comes back at once to click: the click reaches the
# window before twm's focus may. (The framework turns the title bar's buttons off while the window is not active:
# then the window woke to the click in time or not, by the order its events came in, and one click in two was lost.)
xdotool mousemove 5 5
check "the close button is drawn dim once the window is not the active one" wl_wait_until 10 close_dim
wl_close_app 30 || wl_stop_app_if_running
check "one click on the close button of the window that is not the active one ended the Standalone with exit code 0 (${WL_EXIT_CODE})" \
    test "$WL_EXIT_CODE" = 0
check "the place saved is the window's ($(saved_place), the window was at $before)" test "$(saved_place)" = "$before"

# --- The place survives the next starts --------------------------------------------------------------------------
for again in 2 3; do
    start "start-$again"
    check "start $again: the window opened where it was closed ($before)" stays_at "$before"
    wl_log "start $again: the window is at $(place)"
    wl_close_app 30 || wl_stop_app_if_running
    check "start $again: the Standalone ended with exit code 0 (${WL_EXIT_CODE})" test "$WL_EXIT_CODE" = 0
    check "start $again: the place saved is still $before ($(saved_place))" test "$(saved_place)" = "$before"
done

if [ "$failures" -gt 0 ]; then
    echo "$failures check(s) failed; screenshots in $shots" >&2
    exit 1
fi
echo "All checks under twm passed; screenshots in $shots"

#!/usr/bin/env bash
# Drives the built Standalone in a real window, as a person would, on a virtual screen of its own (1920x1080):
# clicks each of the five page tabs at its place on screen and checks from screenshots that the tab lit, the page
# area changed and the window is not blank; chooses the other skin from the file menu and checks the plate's colour
# against each skin's base colour; brings the mixer forward and back and checks the link line under it; turns the week
# ring over with a double click and back with Escape; closes the window with its close button and checks the
# Standalone ends at once with exit code 0; starts again, checks the chosen skin was remembered and that the sky menu
# opens at the week's name in that skin's colours, and goes back to the first one; starts once more, sizes the window
# to the screen's whole width and checks it stays on the screen at the design's shape.
# Usage: window-test.sh <Standalone executable> <folder for the screenshots>
set -Eeuo pipefail
# A command that fails outside a check ends the test: say which, so that no run ends without its reason.

app=${1:?usage: window-test.sh <Standalone executable> <screenshot folder>}
shots=${2:?usage: window-test.sh <Standalone executable> <screenshot folder>}
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=SCRIPTDIR/window-lib.sh
source "$here/window-lib.sh"
trap 'wl_step_failed $? $LINENO "$BASH_COMMAND"' ERR

wl_require "$app" Xvfb xdotool xwininfo import compare convert identify

rm -rf "$shots"
mkdir -p "$shots"
trap wl_cleanup EXIT

# Pages whose controls are still being wired show an empty screen: such a page must still light its tab and differ
# from the view shown before any page, but may look like another empty page. Take a page out once it has contents.
pages_being_filled=""

# page_shown <file>: takes a screenshot and measures the tab and the page area against the view before; succeeds once
# the tab lit and the page changed (the checks then read the measures).
page_shown() {
    wl_shot "$shots/$1.png"
    wl_crop_page "$shots/$1.png" "$shots/page-$1.png"
    convert "$shots/$1.png" -crop "$tab_rect" +repage "$shots/tab-after.png"
    tab_change=$(wl_rmse "$shots/tab-before.png" "$shots/tab-after.png")
    from_start=$(wl_rmse "$shots/page-start.png" "$shots/page-$1.png")
    from_previous=$(wl_rmse "$previous" "$shots/page-$1.png")
    awk "BEGIN { exit !($tab_change > 0.05 && $from_previous > 0.02) }"
}

# steady <name> x y w h: succeeds once two screenshots in a row show the design rectangle alike (an animation there
# has ended); the last one is left in $shots/<name>.png.
steady() {
    local name=$1
    shift
    [ -f "$shots/$name-area.png" ] || { wl_shot "$shots/$name.png"; convert "$shots/$name.png" \
        -crop "$(wl_design_rect "$@")" +repage "$shots/$name-area.png"; }
    cp "$shots/$name-area.png" "$shots/$name-before.png"
    local change
    change=$(wl_area_change "$shots/$name-before.png" "$shots/$name.png" "$@")
    awk "BEGIN { exit !($change < 0.004) }"
}

failures=0
check() {
    # check <condition as text> <awk expression>: counts and reports a failed measurement.
    if awk "BEGIN { exit !($2) }"; then
        wl_log "ok: $1"
    else
        echo "FAIL: $1" >&2
        failures=$((failures + 1))
    fi
}

wl_start_display
wl_make_home

# --- The five pages, in the default skin ----------------------------------------------------------------------------
wl_start_app "$app" "$shots/standalone-1.log"
wl_shot "$shots/start.png"
wl_find_content "$shots/start.png"
check "content scale $WL_SCALE lies between the window's limits" "$WL_SCALE >= 0.62 && $WL_SCALE <= 1.6"
check "content height $WL_CH matches the design's shape" \
    "($WL_CH - $WL_SCALE * 860) ^ 2 < 9 || ($WL_CH - $WL_SCALE * 978) ^ 2 < 9"

wl_crop_page "$shots/start.png" "$shots/page-start.png"
previous="$shots/page-start.png"
previous_shot="$shots/start.png"
for i in "${!WL_TAB_NAMES[@]}"; do
    name=${WL_TAB_NAMES[$i]}
    file=${WL_TAB_FILES[$i]}
    tab_rect=$(wl_design_rect $((54 + 260 * i)) 778 250 42)
    convert "$previous_shot" -crop "$tab_rect" +repage "$shots/tab-before.png"
    wl_click_design "$(wl_tab_x "$i")" "$WL_TAB_Y" 0
    wl_wait_until 10 page_shown "$file" || wl_log "$name: the page was not shown within 10 s"
    spread=$(wl_spread "$shots/$file.png")
    wl_log "$name: tab change $tab_change, page change $from_previous (from the start view $from_start), spread $spread"

    check "$name: its tab lit" "$tab_change > 0.05"
    check "$name: the window is not blank" "$spread > 0.03"
    check "$name: the page area differs from the view before any page" "$from_start > 0.02"
    if [[ "$pages_being_filled" == *" $name |"* || "$pages_being_filled" == *"| $name "* ]] &&
        awk "BEGIN { exit !($from_previous <= 0.02) }"; then
        wl_log "$name: its page looks like the one before (its contents are being wired)"
    else
        check "$name: the page area differs from the page before" "$from_previous > 0.02"
    fi
    previous="$shots/page-$file.png"
    previous_shot="$shots/$file.png"
done
rm -f "$shots/tab-before.png" "$shots/tab-after.png"

# --- The link line under the mixer is drawn whole again after the mixer went forward and back ------------------------
# Its lower end, between the screen's edge and the bottom row, is the part a repaint could miss. A double click on
# the mixer's rim brings it forward (rim at 0.78 of the mixer's radius below its centre, at rest and forward).
wl_click_design "$(wl_tab_x 0)" "$WL_TAB_Y" 0
rm -f "$shots"/link-first-area.png
wl_wait_until 10 steady link-first 742 562 4 18 || wl_log "the link line did not settle"
convert "$shots/link-first.png" -crop "$(wl_design_rect 742 562 4 18)" +repage "$shots/link-first-end.png"
convert "$shots/link-first.png" -crop "$(wl_design_rect 752 562 4 18)" +repage "$shots/link-beside.png"
# The mixer forward, then back: each double click waits until the page stopped moving.
wl_double_click_design 744 410 0
# Forward, the veil darkens the page around the mixer, the link line's end with it; then it stops changing.
link_end_veiled() {
    awk "BEGIN { exit !($(wl_area_change "$shots/link-first-end.png" "$shots/link-forward.png" 742 562 4 18) > 0.02) }"
}
wl_wait_until 10 link_end_veiled || wl_log "the veil did not come over the link line"
rm -f "$shots"/link-forward-area.png
wl_wait_until 10 steady link-forward 742 562 4 18 || wl_log "the mixer did not settle"
wl_double_click_design 700 450 0
link_end_again() {
    link_again_change=$(wl_area_change "$shots/link-first-end.png" "$shots/link-again.png" 742 562 4 18)
    awk "BEGIN { exit !($link_again_change < 0.01) }"
}
wl_wait_until 10 link_end_again || true
check "the link line's lower end is drawn at first" \
    "$(wl_rmse "$shots/link-first-end.png" "$shots/link-beside.png") > 0.02"
check "the link line's lower end is drawn the same after the mixer went forward and back" \
    "$link_again_change < 0.01"
rm -f "$shots"/link-*-end.png "$shots"/link-*-area.png "$shots"/link-*-before.png "$shots/link-beside.png"

# --- An overlay opened with the pointer closes with Escape, on a loaded machine too ----------------------------------
# On SKY a double click on the week ring's rim turns the ring over to REVERSE and RANDOMISE over a darkened page;
# Escape from the keyboard turns it back. All of it runs with every core kept busy at the lowest priority, so that the
# Standalone's message thread gets less time than its animation asks for: once with the turn seen before Escape, then
# with Escape pressed at once after the double click, which must close it well before the turn would have ended.
wl_click_design "$(wl_tab_x 1)" "$WL_TAB_Y" 0
rm -f "$shots/ring-at-rest-area.png"
wl_wait_until 10 steady ring-at-rest "${WL_RING_AREA[@]}" || wl_log "SKY did not settle"
cp "$shots/ring-at-rest-area.png" "$shots/ring-rest.png"
wl_start_load
wl_double_click_design "${WL_RING_RIM[@]}" 0
ring_turned() {
    flip_change=$(wl_area_change "$shots/ring-rest.png" "$shots/ring-flipped.png" "${WL_RING_AREA[@]}")
    awk "BEGIN { exit !($flip_change > 0.04) }"
}
ring_back() {
    left_change=$(wl_area_change "$shots/ring-rest.png" "$shots/ring-after-escape.png" "${WL_RING_AREA[@]}")
    awk "BEGIN { exit !($left_change < ${1:-$flip_change / 3}) }"
}
# Turned over once it has changed and stopped moving.
wl_wait_until 10 ring_turned || true
rm -f "$shots/ring-turned-area.png"
wl_wait_until 15 steady ring-turned "${WL_RING_AREA[@]}" || wl_log "the week ring did not come to rest turned over"
ring_turned || true
xdotool key Escape
wl_wait_until 10 ring_back || true
wl_log "week ring: turned over by the pointer it changed by $flip_change; after Escape $left_change remains"
check "a double click on the week ring's rim turned it over" "$flip_change > 0.04"
check "Escape turned the week ring back" "$left_change < $flip_change / 3"

# Escape with no pause after the double click. Fixed, it is back at rest within a few frames; held until the turn ended
# it came back only after both turns, several seconds on a loaded machine. WINDOW_TEST_ESCAPE_TRIES sets how many.
read -r rim_x rim_y < <(wl_to_window "${WL_RING_RIM[@]}")
escape_tries=${WINDOW_TEST_ESCAPE_TRIES:-3}
escape_closed=0
for ((try = 1; try <= escape_tries; ++try)); do
    # Apart from the clicks before by more than a double click's time.
    sleep 0.6
    pressed=$EPOCHREALTIME
    wl_press_twice "$rim_x" "$rim_y" "$WL_WINDOW"
    xdotool key Escape
    if wl_wait_until 2.5 ring_back 0.02; then
        escape_closed=$((escape_closed + 1))
        wl_log "Escape with no pause, try $try: at rest $(awk -v a="$pressed" -v b="$EPOCHREALTIME" \
            'BEGIN { printf "%.2f", b - a }') s after the double click"
    else
        wl_log "Escape with no pause, try $try: still turned ($left_change) 2.5 s after the double click"
        cp "$shots/ring-after-escape.png" "$shots/ring-escape-lost-$try.png"
        xdotool key Escape
        wl_wait_until 10 ring_back 0.02 || true
    fi
    xdotool mousemove --window "$WL_WINDOW" 2 2
done
wl_stop_load
check "Escape with no pause after the double click turned the week ring back under load ($escape_closed of \
$escape_tries)" "$escape_closed == $escape_tries"
rm -f "$shots"/ring-*-area.png "$shots"/ring-*-before.png "$shots/ring-rest.png"

# The plate beside the screen shows the skin's base colour.
graphite_base=${WL_SKIN_BASES[0]}
bone_base=${WL_SKIN_BASES[1]}
# check_plate <screenshot> <skin's base colour> <what is shown>: checks the plate beside the screen against the
# base colour and leaves the measured colour in $plate.
check_plate() {
    plate=$(wl_mean_colour "$1" 12 250 32 250)
    check "$3: the plate ($plate) is near the skin's base colour" "$(wl_colour_distance "$plate" "$2") <= 24"
}
check_plate "$shots/start.png" "$graphite_base" "GRAPHITE at the first start"
plate_graphite=$plate

# --- The other skin, chosen from the file menu in the same window ----------------------------------------------------
# plate_shows <shot> <base colour>: a fresh screenshot whose plate is near the base colour (a skin took effect).
plate_shows() {
    wl_shot "$1"
    [ "$(wl_colour_distance "$(wl_mean_colour "$1" 12 250 32 250)" "$2")" -le 24 ]
}

wl_choose_skin_from_menu 1 0
wl_wait_until 10 plate_shows "$shots/bone.png" "$bone_base" || true
check_plate "$shots/bone.png" "$bone_base" "BONE chosen from the file menu"
plate_bone=$plate
check "the background changed with the skin" "$(wl_colour_distance "$plate_graphite" "$plate_bone") > 100"
wl_crop_page "$shots/bone.png" "$shots/page-bone.png"
check "the page is still drawn in the other skin" "$(wl_spread "$shots/page-bone.png") > 0.03"

wl_close_app 30
check "the Standalone ended with exit code $WL_EXIT_CODE after its close button" "$WL_EXIT_CODE == 0"

# --- The choice is remembered: the next start comes up in BONE, and the menu goes back to GRAPHITE ------------------
wl_start_app "$app" "$shots/standalone-2.log"
wl_shot "$shots/bone-start.png"
wl_find_content "$shots/bone-start.png"
check_plate "$shots/bone-start.png" "$bone_base" "the next start, in the skin chosen before"

# --- The sky menu opens at the week's name, drawn in the skin's menu colours ----------------------------------------
# A click on the week's name (design (123, 162, 330, 36) on SKY) opens the list of weeks as a window of its own: it
# must touch the name's place on the screen and show the skin's panel colour as its background.
wl_click_tab 1
windows_before=$(wl_shown_windows)
read -r nx ny < <(wl_to_window 288 180)
wl_press "$nx" "$ny" "$WL_WINDOW"
menu_window=$(wl_new_window "$windows_before")
sleep 0.5
import -window root "$shots/sky-menu.png"
menu_area=""
[ -z "$menu_window" ] || menu_area=$(wl_window_area "$menu_window") || true
if [ -z "$menu_window" ]; then
    check "a click on the week's name opened the sky menu" "0"
elif [ -z "$menu_area" ]; then
    check "the sky menu stayed open while it was measured" "0"
else
    name_area=$(wl_design_to_screen 123 162 330 36)
    read -r mx my mw mh <<< "$menu_area"
    menu_background=$(convert "$shots/sky-menu.png" -crop "${mw}x${mh}+${mx}+${my}" +repage -depth 8 \
        -format %c histogram:info:- | sort -rn | sed -n 1p |
        sed -n 's/.*(\([0-9.]*\),\([0-9.]*\),\([0-9.]*\).*/\1 \2 \3/p' | awk '{ printf "%d %d %d\n", $1, $2, $3 }')
    wl_log "sky menu at ($menu_area) on a ${mw}x$mh window; the week's name at ($name_area); background $menu_background"
    check "the sky menu opens at the week's name" "$(wl_gap "$menu_area" "$name_area") <= 8"
    check "the sky menu's background ($menu_background) is BONE's panel colour" \
        "$(wl_colour_distance "$menu_background" "205 203 196") <= 12"
fi
xdotool key Escape
sleep 0.5
xdotool mousemove --window "$WL_WINDOW" 2 2

wl_choose_skin_from_menu 0 0
wl_wait_until 10 plate_shows "$shots/graphite-again.png" "$graphite_base" || true
check_plate "$shots/graphite-again.png" "$graphite_base" "GRAPHITE chosen again from the file menu"

wl_close_app 30
check "the Standalone ended with exit code $WL_EXIT_CODE after its close button (second start)" "$WL_EXIT_CODE == 0"

# --- The window stays on the screen: asked for the screen's whole width, it keeps the design's shape --------------
# The screen is 1920x1080; a window 1920 wide would be about 1209 high with the Standalone's title bar.
wl_start_app "$app" "$shots/standalone-3.log"
read -r _ _ _ asked_height < <(wl_window_geometry)
xdotool windowsize "$WL_WINDOW" 1920 "$asked_height"
# The window grows, then is kept on the screen: wait for both.
window_grown() {
    read -r win_x win_y win_w win_h < <(wl_window_geometry)
    [ "$win_h" -ge 1060 ] && [ "$win_x" -ge 0 ] && [ "$win_y" -ge 0 ] && [ $((win_x + win_w)) -le 1920 ] &&
        [ $((win_y + win_h)) -le 1080 ]
}
wl_wait_until 10 window_grown || true
wl_log "asked for 1920 wide: the window is ${win_w}x$win_h at ($win_x, $win_y)"
check "the window (${win_w}x$win_h at $win_x, $win_y) lies inside the 1920x1080 screen" \
    "$win_x >= 0 && $win_y >= 0 && $win_x + $win_w <= 1920 && $win_y + $win_h <= 1080"
check "the window grew to the largest the screen holds (height $win_h)" "$win_h >= 1060"
# A window this large takes a while to paint on a busy machine: look again until its content is found.
# A window this large takes a while to paint on a busy machine: look again until its content is painted at its size.
widest_painted() {
    wl_painted "$shots/widest.png" &&
        awk "BEGIN { exit !(($WL_CH - $WL_SCALE * 860) ^ 2 < 9 || ($WL_CH - $WL_SCALE * 978) ^ 2 < 9) }"
}
wl_wait_until 15 widest_painted || true
wl_find_content "$shots/widest.png"
check "the widest window's content keeps the design's shape (${WL_CW}x$WL_CH)" \
    "($WL_CH - $WL_SCALE * 860) ^ 2 < 9 || ($WL_CH - $WL_SCALE * 978) ^ 2 < 9"
check "the whole content, tabs included, is inside the window" \
    "$WL_CX >= 0 && $WL_CX + $WL_CW <= $win_w && $WL_CY + $WL_CH <= $win_h"
# A tab still answers where it is drawn.
wl_click_tab 2
wl_shot "$shots/widest-texture.png"
tab_rect=$(wl_design_rect $((54 + 260 * 2)) 778 250 42)
convert "$shots/widest.png" -crop "$tab_rect" +repage "$shots/tab-before.png"
convert "$shots/widest-texture.png" -crop "$tab_rect" +repage "$shots/tab-after.png"
check "a tab of the widest window lit where it is drawn" \
    "$(wl_rmse "$shots/tab-before.png" "$shots/tab-after.png") > 0.05"
rm -f "$shots/tab-before.png" "$shots/tab-after.png"
wl_close_app 30
check "the Standalone ended with exit code $WL_EXIT_CODE after its close button (third start)" "$WL_EXIT_CODE == 0"

if [ "$failures" -gt 0 ]; then
    echo "$failures check(s) failed; screenshots in $shots" >&2
    exit 1
fi
echo "All window checks passed; screenshots in $shots"

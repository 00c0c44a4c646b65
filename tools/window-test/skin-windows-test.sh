#!/usr/bin/env bash
# Starts the built Standalone on a virtual screen of its own, once in each skin, and checks that the windows around
# the editor wear the skin: the window's title bar is the skin's base, the "Options" menu's ground is the skin's
# panel, and the "Audio/MIDI Settings" window opened from it has its title bar and its ground in the skin's base and
# closes with Escape. Then, the window still open, the other skin is chosen from the editor's file menu: the title bar
# follows at once, and the menu and the settings window opened next are in the new skin. The Standalone then ends with
# exit code 0 after its close button. The screenshots of each window in each skin are kept.
# Usage: skin-windows-test.sh <Standalone executable> <folder for the screenshots>
set -Eeuo pipefail
trap 'wl_step_failed $? $LINENO "$BASH_COMMAND"' ERR

app=${1:?usage: skin-windows-test.sh <Standalone executable> <screenshot folder>}
shots=${2:?usage: skin-windows-test.sh <Standalone executable> <screenshot folder>}
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=SCRIPTDIR/window-lib.sh
source "$here/window-lib.sh"

wl_require "$app" Xvfb xdotool xwininfo import convert

rm -rf "$shots"
mkdir -p "$shots"
trap wl_cleanup EXIT

failures=0

# The skins' panel colours (the menus' ground), in WL_SKIN_NAMES order; their bases are WL_SKIN_BASES.
PANELS=("35 39 44" "205 203 196")
# In the window: the framework's "Options" button on the title bar, and a stretch of the bar clear of it and of the
# title. In the menu, which opens at the pointer: its first item, "Audio/MIDI Settings...".
OPTIONS_AT=(40 12)
TITLE_BAR_AREA=(100 4 8 8)
SETTINGS_ITEM_AT=(60 12)
SETTINGS_TITLE='^Audio/MIDI Settings$'
# Colours read back from the screen may differ by this much from the skin's.
NEAR=3

# area_colour <picture> <geometry WxH+X+Y>: the mean colour "r g b" of that part of the picture.
area_colour() {
    convert "$1" -crop "$2" +repage -scale '1x1!' -depth 8 txt:- |
        sed -n 's/^0,0: *(\([0-9.]*\),\([0-9.]*\),\([0-9.]*\).*/\1 \2 \3/p' | awk '{ printf "%d %d %d\n", $1, $2, $3 }'
}

# window_wears <window> <picture> <colour "r g b"> <x> <y> <w> <h>: takes a screenshot of the window into the picture
# and tells whether that area of it (x and y counted from the right and bottom edges when negative) is the colour;
# sets seen to the colour it is.
seen=""
window_wears() {
    local window=$1 picture=$2 colour=$3 x=$4 y=$5 w=$6 h=$7 size
    import -window "$window" "$picture" 2>/dev/null || return 1
    size=$(identify -format '%w %h' "$picture")
    [ "$x" -ge 0 ] || x=$((${size% *} + x))
    [ "$y" -ge 0 ] || y=$((${size#* } + y))
    seen=$(area_colour "$picture" "${w}x${h}+$x+$y")
    [ "$(wl_colour_distance "$seen" "$colour")" -le "$NEAR" ]
}

# check_wears <what> <window_wears arguments>: waits at most 10 s for the window to show the colour there (a busy
# machine paints late) and counts a failure when it does not.
check_wears() {
    local what=$1
    shift
    if wl_wait_until 10 window_wears "$@"; then
        wl_log "ok: $what"
    else
        echo "FAIL: $what: the colour there is $seen, not $3" >&2
        failures=$((failures + 1))
    fi
}

# the_windows_wear <skin index> <tag>: checks the title bar, the options menu and the settings window in the skin,
# keeping their screenshots under the tag.
the_windows_wear() {
    local s=$1 tag=$2 before menu settings
    local base=${WL_SKIN_BASES[$s]} panel=${PANELS[$s]}

    check_wears "$tag: the title bar is the skin's base" "$WL_WINDOW" "$shots/window-$tag.png" "$base" \
        "${TITLE_BAR_AREA[@]}"

    before=$(wl_shown_windows)
    wl_press "${OPTIONS_AT[@]}" "$WL_WINDOW"
    menu=$(wl_new_window "$before")
    wl_check "$tag: the options menu opened" test -n "$menu"
    [ -n "$menu" ] || return 0
    # Right of the last item's text, clear of the item under the pointer (the first) and of the menu's rounded edge.
    check_wears "$tag: the menu's ground is the skin's panel" "$menu" "$shots/menu-$tag.png" "$panel" -14 -10 6 4

    wl_press "${SETTINGS_ITEM_AT[@]}" "$menu"
    settings=$(wl_await_window 20 "$SETTINGS_TITLE" maybe) || true
    wl_check "$tag: the settings window opened" test -n "$settings"
    [ -n "$settings" ] || return 0
    check_wears "$tag: the settings window's title bar is the skin's base" "$settings" "$shots/settings-$tag.png" \
        "$base" 10 4 20 8
    check_wears "$tag: the settings window's ground is the skin's base" "$settings" "$shots/settings-$tag.png" \
        "$base" 10 -12 20 6
    xdotool mousemove --window "$settings" 20 40
    xdotool key Escape
    wl_check "$tag: the settings window closed with Escape" wl_gone "$SETTINGS_TITLE"
}

wl_start_display
for s in 0 1; do
    skin=${WL_SKIN_FILES[$s]}
    other=$((1 - s))
    wl_make_home
    wl_set_skin_file "${WL_SKIN_NAMES[$s]}"
    wl_start_app "$app" "$shots/standalone-$skin.log"
    wl_shot "$shots/start-$skin.png"
    wl_find_content "$shots/start-$skin.png"
    the_windows_wear "$s" "$skin"

    # The other skin, chosen while the window is open.
    wl_choose_skin_from_menu "$other" 0
    the_windows_wear "$other" "$skin-then-${WL_SKIN_FILES[$other]}"

    wl_close_app 20
    wl_check "$skin: the Standalone ended with exit code 0" test "${WL_EXIT_CODE:-}" = 0
    rm -rf "$WL_HOME"
    WL_HOME=""
done

if [ "$failures" -gt 0 ]; then
    echo "$failures check(s) failed; screenshots in $shots" >&2
    exit 1
fi
echo "All skin window checks passed; screenshots in $shots"

#!/usr/bin/env bash
# Starts the built Standalone on a virtual screen of its own, once in each skin, and checks that the windows around
# the editor wear the skin: the window's title bar is the skin's base, the "Options" menu's ground is the skin's
# panel, and the "Audio/MIDI Settings" window opened from it has its title bar and its ground in the skin's base and
# closes with Escape. Then, the window still open, the other skin is chosen from the editor's file menu: the title bar
# follows at once, and the menu and the settings window opened next are in the new skin. The Standalone then ends with
# exit code 0 after its close button. The screenshots of each window in each skin are kept.
# Usage: skin-windows-test.sh <Standalone executable> <folder for the screenshots>
set -Eeuo pipefail
trap 'echo "FAIL: line $LINENO: \"$BASH_COMMAND\" failed with $?" >&2' ERR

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
TITLE_BAR_AREA=8x8+100+4
SETTINGS_ITEM_AT=(60 12)
SETTINGS_TITLE='^Audio/MIDI Settings$'
# Colours read back from the screen may differ by this much from the skin's.
NEAR=3

# area_colour <picture> <geometry WxH+X+Y>: the mean colour "r g b" of that part of the picture.
area_colour() {
    convert "$1" -crop "$2" +repage -scale '1x1!' -depth 8 txt:- |
        sed -n 's/^0,0: *(\([0-9.]*\),\([0-9.]*\),\([0-9.]*\).*/\1 \2 \3/p' | awk '{ printf "%d %d %d\n", $1, $2, $3 }'
}

# is_colour <picture> <geometry> <colour "r g b">: whether that part of the picture is the colour.
is_colour() {
    local seen
    seen=$(area_colour "$1" "$2")
    [ "$(wl_colour_distance "$seen" "$3")" -le "$NEAR" ] || { echo "  $2 of $(basename "$1") is $seen, not $3" >&2; return 1; }
}

# picture_size <picture>: "width height".
picture_size() {
    identify -format '%w %h' "$1"
}

# the_windows_wear <skin index> <tag>: checks the title bar, the options menu and the settings window in the skin,
# keeping their screenshots under the tag.
the_windows_wear() {
    local s=$1 tag=$2 before menu settings w h
    local base=${WL_SKIN_BASES[$s]} panel=${PANELS[$s]}

    wl_shot "$shots/window-$tag.png"
    wl_check "$tag: the title bar is the skin's base" is_colour "$shots/window-$tag.png" "$TITLE_BAR_AREA" "$base"

    before=$(wl_shown_windows)
    xdotool mousemove --window "$WL_WINDOW" "${OPTIONS_AT[@]}" click 1
    menu=$(wl_new_window "$before")
    wl_check "$tag: the options menu opened" test -n "$menu"
    [ -n "$menu" ] || return 0
    sleep 0.5
    import -window "$menu" "$shots/menu-$tag.png"
    read -r w h <<< "$(picture_size "$shots/menu-$tag.png")"
    # Right of the last item's text, clear of the item under the pointer (the first) and of the menu's rounded edge.
    wl_check "$tag: the menu's ground is the skin's panel" \
        is_colour "$shots/menu-$tag.png" "6x4+$((w - 14))+$((h - 10))" "$panel"

    xdotool mousemove --window "$menu" "${SETTINGS_ITEM_AT[@]}" click 1
    settings=$(timeout 20 xdotool search --sync --onlyvisible --name "$SETTINGS_TITLE" 2>/dev/null | sed -n 1p) || true
    wl_check "$tag: the settings window opened" test -n "$settings"
    [ -n "$settings" ] || return 0
    sleep 1
    import -window "$settings" "$shots/settings-$tag.png"
    read -r w h <<< "$(picture_size "$shots/settings-$tag.png")"
    wl_check "$tag: the settings window's title bar is the skin's base" \
        is_colour "$shots/settings-$tag.png" "20x8+10+4" "$base"
    wl_check "$tag: the settings window's ground is the skin's base" \
        is_colour "$shots/settings-$tag.png" "20x6+10+$((h - 12))" "$base"
    xdotool mousemove --window "$settings" 20 $((h - 10))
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
    wl_choose_skin_from_menu "$other"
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

#!/usr/bin/env bash
# Names typed as a text box opens, with no click in its field, in a real window. Under no window manager and under
# twm: SAVE in the patch bar is clicked and a name typed with xdotool, then Return, once at once (the keys reach the
# screen before the box does) and once after the box shows; the patch file saved must carry the name typed, not the
# old one ("Iron Core Bass"). Then in each skin, "Export this patch..." over a Documents folder holding two patch files,
# a text file and a folder: "Glass" typed at once replaces the name offered and keeps ".json", so Return asks "Replace
# that file?" in the skin; the dialog lists the patch files first (its screenshot is kept), and a double click on the
# first row, "Glass.json", asks the question too; Escape ends the questions and the dialog with nothing written.
# Usage: text-focus-test.sh <Standalone executable> <folder for the screenshots>
set -Eeuo pipefail
trap 'wl_step_failed $? $LINENO "$BASH_COMMAND"' ERR

app=${1:?usage: text-focus-test.sh <Standalone executable> <screenshot folder>}
shots=${2:?usage: text-focus-test.sh <Standalone executable> <screenshot folder>}
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=SCRIPTDIR/window-lib.sh
source "$here/window-lib.sh"

wl_require "$app" Xvfb xdotool xwininfo import convert twm

rm -rf "$shots"
mkdir -p "$shots"
trap wl_cleanup EXIT

failures=0

# saved_as <name>: whether the presets folder holds the patch file of that name, the name inside it too.
saved_as() {
    local file="$WL_HOME/.config/TORVIK/Presets/$1.torvikpreset"
    [ -f "$file" ] && grep -q "name=\"$1\"" "$file"
}

# The presets folder's files, one a line.
presets() {
    ls -1 "$WL_HOME/.config/TORVIK/Presets" 2>/dev/null || true
}

# save_typing <where> <when> <name>: SAVE clicked, the name typed and Return, at once or once the box shows.
save_typing() {
    local where=$1 when=$2 name=$3
    wl_save_typed "$name" "$when"
    wl_check "$where, typed $when: the patch is saved as \"$name\"" wl_wait_until 10 saved_as "$name"
    wl_check "$where, typed $when: the box closed" wl_gone '^Save patch$'
    wl_log "$where: presets now $(presets | tr '\n' ' ')"
}

# saves <where>: one start, two names typed into the save box.
saves() {
    local where=$1
    wl_make_home
    wl_start_app "$app" "$shots/standalone-save-${where// /-}.log"
    wl_shot "$shots/window-save-${where// /-}.png"
    wl_find_content "$shots/window-save-${where// /-}.png"
    save_typing "$where" "at once" "My Pad"
    save_typing "$where" "once the box shows" "Dusk Lead"
    wl_check "$where: no patch was saved under the old name" test -z "$(presets | grep -i 'Iron Core Bass' || true)"
    wl_close_app 30
    wl_check "$where: the Standalone ended with exit code $WL_EXIT_CODE" test "$WL_EXIT_CODE" = 0
    rm -rf "$WL_HOME"
    WL_HOME=""
}

# asks <skin> <what was done> <picture, or nothing>: whether "Replace that file?" came, its picture kept; Escape then
# ends it and must leave the dialog open.
asks() {
    local question
    question=$(wl_await_window 10 '^Replace that file[?]$' maybe) || true
    wl_check "$1: $2 asks \"Replace that file?\"" [ -n "$question" ]
    [ -n "$question" ] || return 0
    sleep 0.5
    [ -z "$3" ] || import -window "$question" "$3"
    xdotool key Escape
    wl_check "$1: Escape ended the question" wl_gone '^Replace that file[?]$'
    wl_check "$1: the dialog stays open after the question" wl_shows '^Export patch$'
}

# exports <skin index>: one start in that skin; "Export this patch..." over a folder of patches.
exports() {
    local s=$1 skin=${WL_SKIN_FILES[$1]} dialog question before
    wl_make_home
    mkdir -p "$WL_HOME/Documents/Older"
    printf '{}\n' > "$WL_HOME/Documents/Glass.json"
    printf '{}\n' > "$WL_HOME/Documents/Morning.json"
    printf 'not a patch\n' > "$WL_HOME/Documents/notes.txt"
    before=$(wl_documents_listing)
    wl_set_skin_file "${WL_SKIN_NAMES[$s]}"
    wl_start_app "$app" "$shots/standalone-export-$skin.log"
    wl_shot "$shots/window-export-$skin.png"
    wl_find_content "$shots/window-export-$skin.png"

    wl_menu_item 1
    dialog=$(wl_await_window 20 '^Export patch$' maybe) || true
    wl_check "$skin: the export dialog opened" [ -n "$dialog" ]
    if [ -n "$dialog" ]; then
        xdotool type --delay 40 Glass
        xdotool key Return
        asks "$skin" "\"Glass\" typed at once over the name offered" "$shots/export-replace-$skin.png"
        sleep 0.5
        import -window "$dialog" "$shots/export-dialog-$skin.png"
        # The first row of the list, the patch file first in its order.
        local x y
        read -r x y _ _ < <(wl_window_area "$dialog")
        wl_press_twice $((x + 104)) $((y + 94))
        xdotool mousemove 10 10
        asks "$skin" "a double click on the first file listed, Glass.json," ""
        xdotool key Escape
        wl_check "$skin: Escape ended the dialog" wl_gone '^Export patch$'
    fi
    sleep 0.5
    wl_check "$skin: nothing was written" test "$(wl_documents_listing)" = "$before"
    wl_close_app 30
    wl_check "$skin: the Standalone ended with exit code $WL_EXIT_CODE" test "$WL_EXIT_CODE" = 0
    rm -rf "$WL_HOME"
    WL_HOME=""
}

wl_start_display
saves "no window manager"
for s in 0 1; do
    exports "$s"
done

wl_start_twm "$shots/twm.log"
sleep 1
saves "twm"

if [ "$failures" -gt 0 ]; then
    echo "$failures check(s) failed; screenshots in $shots" >&2
    exit 1
fi
echo "All typed-name checks passed; screenshots in $shots"

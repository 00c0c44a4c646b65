#!/usr/bin/env bash
# Starts the built Standalone on a virtual screen of its own with a list of the user's folders
# (~/.config/user-dirs.dirs) it must not read whole: a named pipe, a link to /dev/zero and a link to /dev/urandom.
# Each time the file menu's "Import a patch or a pack..." must open its dialog at once (its screenshot is kept),
# the dialog must close with Escape, and the Standalone must end with exit code 0 after its close button, its memory
# never past a bound far below what the list's endless bytes would take.
# Then, in each skin, with the atoms a window manager makes (so the Standalone's windows take WM_DELETE_WINDOW), the
# window manager's close is sent to the dialogs as a window manager sends it: the import dialog closes with nothing
# done; "Export this patch..." over the file an export wrote asks "Replace that file?" in the skin (its screenshot is
# kept: the skin's ground, no red of the framework's warning sign), the close on the question leaves the dialog open,
# and the close on the dialog ends it with the file left byte for byte and nothing else written. Last, the export and
# the import dialogs each close on Escape pressed after a click in the name's box and a name typed there.
# Usage: dialog-test.sh <Standalone executable> <folder for the screenshots>
set -Eeuo pipefail

app=${1:?usage: dialog-test.sh <Standalone executable> <screenshot folder>}
shots=${2:?usage: dialog-test.sh <Standalone executable> <screenshot folder>}
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=SCRIPTDIR/window-lib.sh
source "$here/window-lib.sh"
trap 'wl_step_failed $? $LINENO "$BASH_COMMAND"' ERR

wl_require "$app" Xvfb xdotool xwininfo import convert python3

rm -rf "$shots"
mkdir -p "$shots"
trap wl_cleanup EXIT

failures=0

DIALOG_TITLE='^Import a patch or a pack$'
# The most memory the Standalone may hold with its dialog open, in KiB: a few hundred MiB are what it needs.
MEMORY_BOUND_KIB=$((1200 * 1024))

# plant <kind>: puts the kind of list in the home's place for it.
plant() {
    local list="$WL_HOME/.config/user-dirs.dirs"
    rm -f "$list"
    case $1 in
        fifo) mkfifo "$list" ;;
        zero) ln -s /dev/zero "$list" ;;
        urandom) ln -s /dev/urandom "$list" ;;
    esac
}

resident_kib() {
    awk '/^VmRSS:/ { print $2 }' "/proc/$WL_APP_PID/status" 2>/dev/null || echo 0
}

# opens <kind>: one start, the import dialog opened from the file menu with the keyboard.
opens() {
    local kind=$1 dialog
    wl_make_home
    plant "$kind"
    wl_start_app "$app" "$shots/standalone-$kind.log"
    wl_shot "$shots/window-$kind.png"
    wl_find_content "$shots/window-$kind.png"

    # The menu's first item is "Export this patch...", the next "Import a patch or a pack...".
    wl_menu_item 2

    dialog=$(wl_await_window 20 "$DIALOG_TITLE") || true
    wl_check "$kind: the dialog opened" [ -n "$dialog" ]
    wl_check "$kind: the Standalone still runs" kill -0 "$WL_APP_PID"
    local resident
    resident=$(resident_kib)
    wl_check "$kind: it holds ${resident} KiB, under ${MEMORY_BOUND_KIB}" [ "$resident" -lt "$MEMORY_BOUND_KIB" ]
    if [ -n "$dialog" ]; then
        wl_check "$kind: the dialog is drawn (not blank)" \
            wl_wait_until 10 wl_drawn "$dialog" "$shots/dialog-$kind.png"
        xdotool mousemove --window "$dialog" 10 10 key Escape
        local i
        for i in $(seq 1 50); do
            wl_shows "$DIALOG_TITLE" || break
            sleep 0.1
        done
        wl_check "$kind: the dialog closes with Escape" test "$i" -lt 50
    fi

    wl_close_app 10
    wl_check "$kind: the Standalone ended with exit code $WL_EXIT_CODE after its close button" test "$WL_EXIT_CODE" = 0
    rm -rf "$WL_HOME"
    WL_HOME=""
}

# The mean colour "r g b" of a strip along the top of a window's picture, inside its outline: its ground.
ground_colour() {
    convert "$1" -crop 60x6+4+4 +repage -scale '1x1!' -depth 8 txt:- |
        sed -n 's/^0,0: *(\([0-9.]*\),\([0-9.]*\),\([0-9.]*\).*/\1 \2 \3/p' | awk '{ printf "%d %d %d\n", $1, $2, $3 }'
}

# How many pixels of a picture are the red of the framework's warning sign (strong red, little green or blue).
red_pixels() {
    convert "$1" -depth 8 txt:- | awk -F'[(,)]' 'NR > 1 && $3 > 150 && $4 < 110 && $5 < 110 { n++ } END { print n + 0 }'
}

# closes <skin index>: one start in that skin; the window manager's close on the import dialog, then the question
# over "Export this patch..." and the dialog itself; the Standalone's close button ends the start whatever failed.
closes() {
    local s=$1 skin=${WL_SKIN_FILES[$1]}
    wl_make_home
    mkdir -p "$WL_HOME/Documents"
    wl_set_skin_file "${WL_SKIN_NAMES[$s]}"
    wl_start_app "$app" "$shots/standalone-close-$skin.log"
    wl_shot "$shots/window-close-$skin.png"
    wl_find_content "$shots/window-close-$skin.png"
    closes_dialogs "$s" "$skin"
    wl_check "$skin: the Standalone still runs" kill -0 "$WL_APP_PID"

    wl_close_app 10
    wl_check "$skin: the Standalone ended with exit code $WL_EXIT_CODE after its close button" test "$WL_EXIT_CODE" = 0
    rm -rf "$WL_HOME"
    WL_HOME=""
}

# closes_dialogs <skin index> <skin file name>: the checks of one start of closes.
closes_dialogs() {
    local s=$1 skin=$2 dialog question before

    # The import dialog: closed by the window manager, it is gone and the Standalone goes on.
    wl_menu_item 2
    dialog=$(wl_await_window 20 "$DIALOG_TITLE") || true
    wl_check "$skin: the import dialog opened" [ -n "$dialog" ]
    if [ -n "$dialog" ]; then
        sleep 0.5
        wl_check "$skin: the import dialog takes the window manager's close" wl_wm_close "$dialog"
        wl_check "$skin: the import dialog closed on the window manager's close" wl_gone "$DIALOG_TITLE"
    fi

    # A first export writes the patch's file; a second one, over it, asks first.
    wl_menu_item 1
    dialog=$(wl_await_window 20 '^Export patch$') || true
    wl_check "$skin: the export dialog opened" [ -n "$dialog" ]
    [ -n "$dialog" ] || return 0
    sleep 1
    xdotool key Return
    # Written whole: the patch's file is there and no file being written is left beside it (a busy machine may take a
    # moment over the write and the rename).
    wl_wait_until 20 export_written || true
    wl_check "$skin: the first export wrote its file" export_written
    before=$(wl_documents_listing)

    wl_menu_item 1
    dialog=$(wl_await_window 20 '^Export patch$') || true
    [ -n "$dialog" ] || { wl_check "$skin: the export dialog opened again" false; return 0; }
    sleep 1
    xdotool key Return
    question=$(wl_await_window 10 '^Replace that file[?]$') || true
    wl_check "$skin: saving over the file asks \"Replace that file?\"" [ -n "$question" ]
    if [ -n "$question" ]; then
        sleep 0.5
        import -window "$question" "$shots/replace-question-$skin.png"
        wl_check "$skin: the question is drawn on the skin's ground" \
            test "$(wl_colour_distance "$(ground_colour "$shots/replace-question-$skin.png")" "${WL_SKIN_BASES[$s]}")" -le 12
        wl_check "$skin: the question carries no red warning sign" test "$(red_pixels "$shots/replace-question-$skin.png")" -eq 0
        wl_check "$skin: the question takes the window manager's close" wl_wm_close "$question"
        wl_check "$skin: the question closed on the window manager's close" wl_gone '^Replace that file[?]$'
        wl_check "$skin: the dialog stays open after the question's close" wl_shows '^Export patch$'
    fi
    wl_wm_close "$dialog" || true
    wl_check "$skin: the export dialog closed on the window manager's close" wl_gone '^Export patch$'
    sleep 0.5
    wl_check "$skin: nothing was written: the file is as it was and no other came" \
        test "$(wl_documents_listing)" = "$before"

    # Escape once the name's box was clicked and a new name typed there: the dialog closes, nothing written.
    escape_after_click "$skin" 1 '^Export patch$'
    escape_after_click "$skin" 2 "$DIALOG_TITLE"
    wl_check "$skin: nothing was written after Escape" test "$(wl_documents_listing)" = "$before"
}

# export_written: the Documents folder holds one file, a patch (".json"), and nothing else.
export_written() {
    local files
    mapfile -t files < <(cd "$WL_HOME/Documents" 2>/dev/null && find . -type f)
    [ "${#files[@]}" -eq 1 ] && [[ ${files[0]} == *.json ]] && [[ ${files[0]} != ./.* ]]
}

# In the file dialogs (600 x 500), the box of the file's name.
NAME_BOX_AT=(300 437)

# escape_after_click <skin> <file menu item> <dialog title>: opens the dialog, clicks in its name's box (which then
# keeps the keys it is given), types a name and presses Escape: the dialog must close.
escape_after_click() {
    local skin=$1 dialog
    wl_menu_item "$2"
    dialog=$(wl_await_window 20 "$3") || true
    wl_check "$skin: the dialog $3 opened again" [ -n "$dialog" ]
    [ -n "$dialog" ] || return 0
    sleep 1
    wl_press "${NAME_BOX_AT[@]}" "$dialog"
    xdotool type --delay 40 "Elsewhere"
    xdotool key Escape
    wl_check "$skin: the dialog $3 closed on Escape after a click in its name's box" wl_gone "$3"
    wl_not_shown "$3" || wl_wm_close "$dialog" || true
}

wl_start_display
for kind in fifo zero urandom; do
    opens "$kind"
done

wl_hold_wm_atoms
for s in 0 1; do
    closes "$s"
done

if [ "$failures" -gt 0 ]; then
    echo "$failures check(s) failed; screenshots in $shots" >&2
    exit 1
fi
echo "All dialog checks passed; screenshots in $shots"

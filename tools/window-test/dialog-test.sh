#!/usr/bin/env bash
# Starts the built Standalone on a virtual screen of its own with a list of the user's folders
# (~/.config/user-dirs.dirs) it must not read whole: a named pipe, a link to /dev/zero and a link to /dev/urandom.
# Each time the file menu's "Import a patch or a pack..." must open its dialog at once (its screenshot is kept),
# the dialog must close with Escape, and the Standalone must end with exit code 0 after its close button, its memory
# never past a bound far below what the list's endless bytes would take.
# Usage: dialog-test.sh <Standalone executable> <folder for the screenshots>
set -Eeuo pipefail
trap 'echo "FAIL: line $LINENO: \"$BASH_COMMAND\" failed with $?" >&2' ERR

app=${1:?usage: dialog-test.sh <Standalone executable> <screenshot folder>}
shots=${2:?usage: dialog-test.sh <Standalone executable> <screenshot folder>}
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=SCRIPTDIR/window-lib.sh
source "$here/window-lib.sh"

wl_require "$app" Xvfb xdotool xwininfo import convert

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

    dialog=$(timeout 20 xdotool search --sync --onlyvisible --name "$DIALOG_TITLE" 2>/dev/null | sed -n 1p) || true
    wl_check "$kind: the dialog opened" [ -n "$dialog" ]
    wl_check "$kind: the Standalone still runs" kill -0 "$WL_APP_PID"
    local resident
    resident=$(resident_kib)
    wl_check "$kind: it holds ${resident} KiB, under ${MEMORY_BOUND_KIB}" [ "$resident" -lt "$MEMORY_BOUND_KIB" ]
    if [ -n "$dialog" ]; then
        sleep 1
        import -window "$dialog" "$shots/dialog-$kind.png"
        wl_check "$kind: the dialog is drawn (not blank)" \
            awk -v s="$(wl_spread "$shots/dialog-$kind.png")" 'BEGIN { exit !(s > 0.05) }'
        xdotool mousemove --window "$dialog" 10 10 key Escape
        local i
        for i in $(seq 1 50); do
            xdotool search --onlyvisible --name "$DIALOG_TITLE" >/dev/null 2>&1 || break
            sleep 0.1
        done
        wl_check "$kind: the dialog closes with Escape" test "$i" -lt 50
    fi

    wl_close_app 10
    wl_check "$kind: the Standalone ended with exit code $WL_EXIT_CODE after its close button" test "$WL_EXIT_CODE" = 0
    rm -rf "$WL_HOME"
    WL_HOME=""
}

wl_start_display
for kind in fifo zero urandom; do
    opens "$kind"
done

if [ "$failures" -gt 0 ]; then
    echo "$failures check(s) failed; screenshots in $shots" >&2
    exit 1
fi
echo "All dialog checks passed; screenshots in $shots"

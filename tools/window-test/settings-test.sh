#!/usr/bin/env bash
# Starts the built Standalone on a virtual screen of its own with settings files it must not read: one nested 300,000
# elements deep, a named pipe, and one whose saved sound claims a size of -1 bytes (in BONE, the others in GRAPHITE).
# Each time the window must open, a message over it must say what happened (its screenshot is kept), the file must
# have been moved aside as it was (the same bytes, the pipe still a pipe), and the Standalone must end with exit code
# 0 after its close button, leaving a fresh settings file. Then it starts once more on that fresh file, which must be
# read without a message and left in its place.
# Usage: settings-test.sh <Standalone executable> <folder for the screenshots>
set -Eeuo pipefail
trap 'echo "FAIL: line $LINENO: \"$BASH_COMMAND\" failed with $?" >&2' ERR

app=${1:?usage: settings-test.sh <Standalone executable> <screenshot folder>}
shots=${2:?usage: settings-test.sh <Standalone executable> <screenshot folder>}
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=SCRIPTDIR/window-lib.sh
source "$here/window-lib.sh"

wl_require "$app" Xvfb xdotool xwininfo import convert

rm -rf "$shots"
mkdir -p "$shots"
planted=$(mktemp -d "${TMPDIR:-/tmp}/torvik-settings-test.XXXXXX")
finish() {
    wl_cleanup
    rm -rf "$planted"
}
trap finish EXIT

failures=0
check() {
    wl_check "$@"
}

# The message window, when one is shown: its title is the application's name and "settings".
NOTICE_TITLE='^TORVIK settings$'

# plant <kind> <path>: puts the kind of settings file at path, and a copy of a regular one beside the test's files.
plant() {
    case $1 in
        deep)
            {
                printf '<?xml version="1.0" encoding="UTF-8"?>\n<PROPERTIES>'
                awk 'BEGIN { for (i = 0; i < 300000; ++i) printf "<a>" }'
            } > "$2"
            ;;
        fifo) mkfifo "$2" ;;
        minus-one)
            printf '%s\n' '<?xml version="1.0" encoding="UTF-8"?>' '' '<PROPERTIES>' \
                '  <VALUE name="filterState" val="-1.AAAA"/>' '</PROPERTIES>' > "$2"
            ;;
    esac
    if [ -f "$2" ]; then
        cp "$2" "$planted/$1"
    fi
}

# same_as_planted <kind> <path>: the thing at path is what was planted, unchanged.
same_as_planted() {
    if [ "$1" = fifo ]; then
        [ -p "$2" ]
    else
        [ -f "$2" ] && [ ! -L "$2" ] && cmp -s "$planted/$1" "$2"
    fi
}

# refused <kind> <skin>: one start on a settings file that must be moved aside.
refused() {
    local kind=$1 skin=$2 settings notice aside gap i
    wl_make_home
    wl_set_skin_file "$skin"
    settings="$WL_HOME/.config/TORVIK.settings"
    aside="$settings.unreadable"
    plant "$kind" "$settings"

    wl_start_app "$app" "$shots/standalone-$kind.log"
    notice=$(timeout 10 xdotool search --sync --onlyvisible --name "$NOTICE_TITLE" 2>/dev/null | sed -n 1p) || true
    check "$kind: a message is shown over the window" [ -n "$notice" ]
    if [ -n "$notice" ]; then
        import -window root "$shots/notice-$kind.png"
        import -window "$notice" "$shots/message-$kind.png"
        check "$kind: the message is drawn (not blank)" \
            awk -v s="$(wl_spread "$shots/message-$kind.png")" 'BEGIN { exit !(s > 0.05) }'
        gap=$(wl_gap "$(wl_window_area "$notice")" "$(wl_window_area "$WL_WINDOW")")
        check "$kind: the message lies over the window" test "$gap" = 0
    fi
    check "$kind: the settings file was moved aside as it was" same_as_planted "$kind" "$aside"
    check "$kind: nothing is left at the settings file's place while the Standalone runs" \
        test ! -e "$settings" -a ! -L "$settings"

    # Dismissed with Return, as a person would: the keyboard follows the pointer on a screen without a window manager.
    if [ -n "$notice" ]; then
        xdotool mousemove --window "$notice" 10 10 key Return
        for i in $(seq 1 30); do
            xdotool search --onlyvisible --name "$NOTICE_TITLE" >/dev/null 2>&1 || break
            sleep 0.1
        done
        check "$kind: the message closes with Return" test "$i" -lt 30
    fi

    # The close button's place comes from the content's.
    wl_shot "$shots/window-$kind.png"
    wl_find_content "$shots/window-$kind.png"
    wl_close_app 10
    check "$kind: the Standalone ended with exit code $WL_EXIT_CODE after its close button" test "$WL_EXIT_CODE" = 0
    check "$kind: it saved fresh settings in the file's place" test -f "$settings" -a ! -L "$settings"
    check "$kind: the file moved aside is still as it was" same_as_planted "$kind" "$aside"
}

wl_start_display

refused deep GRAPHITE
rm -rf "$WL_HOME"
refused fifo GRAPHITE
rm -rf "$WL_HOME"
refused minus-one BONE

# --- The fresh file the last start saved is read as it is: no message, nothing moved ----------------------------------
settings="$WL_HOME/.config/TORVIK.settings"
cp "$settings" "$planted/fresh"
wl_start_app "$app" "$shots/standalone-fresh.log"
check "fresh: no message is shown" test -z "$(xdotool search --onlyvisible --name "$NOTICE_TITLE" 2>/dev/null || true)"
check "fresh: the settings file stays in its place, unchanged" cmp -s "$planted/fresh" "$settings"
check "fresh: nothing more was moved aside" test ! -e "$settings.unreadable-2"
wl_shot "$shots/window-fresh.png"
wl_find_content "$shots/window-fresh.png"
wl_close_app 10
check "fresh: the Standalone ended with exit code $WL_EXIT_CODE after its close button" test "$WL_EXIT_CODE" = 0

if [ "$failures" -gt 0 ]; then
    echo "$failures check(s) failed; screenshots in $shots" >&2
    exit 1
fi
echo "All settings checks passed; screenshots in $shots"

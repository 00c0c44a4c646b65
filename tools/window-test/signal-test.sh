#!/usr/bin/env bash
# Sends each signal that asks a program to end (SIGTERM from a logout, a shutdown or kill; SIGINT; SIGHUP) to the
# built Standalone running on a virtual screen of its own, as its close button would quit it: it must end with exit
# code 0 within a bound far past the second or so it takes, leaving a whole settings file (the XML's last line
# written, the window's place, the audio device and the sound in it, no unfinished file beside it). SIGINT is sent
# while the import dialog is open, which the quit closes first. The file the last one left is then read back by one
# more start, without a message and left as it was, and that start ends by its close button.
# Usage: signal-test.sh <Standalone executable> <folder for the logs>
set -Eeuo pipefail
trap 'echo "FAIL: line $LINENO: \"$BASH_COMMAND\" failed with $?" >&2' ERR

app=${1:?usage: signal-test.sh <Standalone executable> <log folder>}
logs=${2:?usage: signal-test.sh <Standalone executable> <log folder>}
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=SCRIPTDIR/window-lib.sh
source "$here/window-lib.sh"

wl_require "$app" Xvfb xdotool xwininfo import convert

rm -rf "$logs"
mkdir -p "$logs"
kept=$(mktemp -d "${TMPDIR:-/tmp}/torvik-signal-test.XXXXXX")
finish() {
    wl_cleanup
    rm -rf "$kept"
}
trap finish EXIT

failures=0
check() {
    wl_check "$@"
}

# The bound on the time from the signal to the end: a quiet machine takes about a second.
LIMIT_SECONDS=30
NOTICE_TITLE='^TORVIK settings$'
DIALOG_TITLE='^Import a patch or a pack$'

# whole <settings file>: the file the Standalone writes at its close, written to its end.
whole() {
    [ -f "$1" ] && [ "$(tail -n 1 "$1" | tr -d '\r')" = "</PROPERTIES>" ] &&
        grep -q '<VALUE name="windowX"' "$1" && grep -q '<VALUE name="audioSetup"' "$1" &&
        grep -q '<VALUE name="shouldMuteInput"' "$1" && grep -Eq '<VALUE name="filterState" val="[0-9]+\.[^"]{1000,}"' "$1"
}

# open_import_dialog: the file menu's "Import a patch or a pack..." opened with the keyboard; fails when it did not.
open_import_dialog() {
    wl_shot "$logs/window.png"
    wl_find_content "$logs/window.png"
    # The menu's second item is "Import a patch or a pack...".
    wl_menu_item 2
    [ -n "$(timeout 20 xdotool search --sync --onlyvisible --name "$DIALOG_TITLE" 2>/dev/null | sed -n 1p)" ]
}

# quits <signal>: one start, ended by the signal.
quits() {
    local signal=$1 settings start elapsed
    wl_make_home
    settings="$WL_HOME/.config/TORVIK.settings"
    wl_start_app "$app" "$logs/standalone-$signal.log"
    if [ "$signal" = INT ]; then
        check "$signal: the import dialog opened" open_import_dialog
    fi
    check "$signal: no settings file yet" test ! -e "$settings"

    start=$EPOCHREALTIME
    kill -s "$signal" "$WL_APP_PID"
    wl_wait_for_exit "$LIMIT_SECONDS" || true
    elapsed=$(awk -v s="$start" -v n="$EPOCHREALTIME" 'BEGIN { printf "%.1f", n - s }')
    check "$signal: the Standalone ended within $LIMIT_SECONDS s (${elapsed} s)" test -n "$WL_EXIT_CODE"
    check "$signal: it ended with exit code 0 (${WL_EXIT_CODE})" test "$WL_EXIT_CODE" = 0
    check "$signal: it saved its settings whole" whole "$settings"
    check "$signal: no unfinished file is left beside them" \
        test -z "$(find "$WL_HOME/.config" -maxdepth 1 -name '.saving-*')"
    cp "$settings" "$kept/settings" 2>/dev/null || true
}

wl_start_display
for signal in TERM INT HUP; do
    quits "$signal"
    rm -rf "$WL_HOME"
    WL_HOME=""
done

# --- The file a signal's quit wrote is read back as it stands -----------------------------------------------------
wl_make_home
settings="$WL_HOME/.config/TORVIK.settings"
cp "$kept/settings" "$settings"
wl_start_app "$app" "$logs/standalone-again.log"
check "again: no message is shown" test -z "$(xdotool search --onlyvisible --name "$NOTICE_TITLE" 2>/dev/null || true)"
check "again: the settings file stays in its place, unchanged" cmp -s "$kept/settings" "$settings"
wl_shot "$logs/window-again.png"
wl_find_content "$logs/window-again.png"
wl_close_app 30
check "again: the Standalone ended with exit code $WL_EXIT_CODE after its close button" test "$WL_EXIT_CODE" = 0

if [ "$failures" -gt 0 ]; then
    echo "$failures check(s) failed; logs in $logs" >&2
    exit 1
fi
echo "All signal checks passed; logs in $logs"

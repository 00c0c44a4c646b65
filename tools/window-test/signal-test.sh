#!/usr/bin/env bash
# Sends each signal that asks a program to end (SIGTERM from a logout, a shutdown or kill; SIGINT; SIGHUP) to the
# built Standalone running on a virtual screen of its own, as its close button would quit it: it must end with exit
# code 0 within a bound far past the second or so it takes, leaving a whole settings file (the XML's last line
# written, the window's place, the audio device and the sound in it, no unfinished file beside it). SIGINT is sent
# while the import dialog is open, which the quit closes first. The file the last one left is then read back by one
# more start, without a message and left as it was, and that start ends by its close button.
# Then one signal at each of many moments of the start-up and the end, in turn SIGTERM, SIGINT and SIGHUP, each start
# on the settings file the one before left (the first on none): one already waiting as the program's first
# instruction runs (sent to the starting process while it holds the signal back, so that it waits there for the
# Standalone); one at 0, 1, 2, 4 ... 512 ms after its handlers are in place (its first code, before the libraries',
# the framework's and its own start-up); one as its window shows; one once the window is painted; and one every 5 ms
# from its start to its end, and then as fast as they can be sent (so that one is always waiting), which cover its
# quitting too. Each time it must end with exit code 0, the settings file
# either as it was or a whole new one, nothing unfinished beside it and nothing moved aside.
# SIGNAL_TEST_MOMENTS sets the moments (default: held 0 1 2 4 8 16 32 64 128 256 512 shown painted burst flood).
# Usage: signal-test.sh <Standalone executable> <folder for the logs>
set -Eeuo pipefail
trap 'echo "FAIL: line $LINENO: \"$BASH_COMMAND\" failed with $?" >&2' ERR

app=${1:?usage: signal-test.sh <Standalone executable> <log folder>}
logs=${2:?usage: signal-test.sh <Standalone executable> <log folder>}
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=SCRIPTDIR/window-lib.sh
source "$here/window-lib.sh"

wl_require "$app" Xvfb xdotool xwininfo import convert python3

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

# --- One signal at each moment of the start-up and the end ----------------------------------------------------------
rm -rf "$WL_HOME"
wl_make_home
settings="$WL_HOME/.config/TORVIK.settings"
# A pause without starting a process: a read with a time limit on a pipe nobody writes to.
mkfifo "$kept/never"
exec {never}<>"$kept/never"
pause_ms() {
    read -r -t "$(printf '%d.%03d' $(($1 / 1000)) $(($1 % 1000)))" -u "$never" _ || true
}

# caught: whether the Standalone's handlers for SIGHUP, SIGINT and SIGTERM are in place (bits 1, 2 and 15 of its
# caught signals).
caught() {
    local key value mask=""
    while read -r key value; do
        [ "$key" = SigCgt: ] && mask=$value
    done 2>/dev/null < "/proc/$WL_APP_PID/status"
    [ -n "$mask" ] && [ $((16#$mask & 0x4003)) -eq $((0x4003)) ]
}

# ended: whether the Standalone has ended (its process is gone or waits to be reaped).
ended() {
    local state=""
    [ -e "/proc/$WL_APP_PID" ] || return 0
    read -r _ _ state _ 2>/dev/null < "/proc/$WL_APP_PID/stat" || true
    [ "$state" = Z ]
}

# start_bare [held signal]: starts the Standalone without waiting for its window, and waits (at most 60 s) until it
# runs its own program: a signal sent earlier would end the shell's child that starts it. With a signal, that signal
# is sent first to the child itself while it holds it back, and waits through the start of the Standalone.
start_bare() {
    local deadline=$((SECONDS + 60))
    if [ -n "${1:-}" ]; then
        HOME="$WL_HOME" python3 -c 'import os, signal, sys
held = signal.Signals["SIG" + sys.argv[1]]
signal.pthread_sigmask(signal.SIG_BLOCK, {held})
os.kill(os.getpid(), held)
os.execv(sys.argv[2], sys.argv[2:])' "$1" "$app" >"$log" 2>&1 &
    else
        HOME="$WL_HOME" "$app" >"$log" 2>&1 &
    fi
    WL_APP_PID=$!
    until [[ /proc/$WL_APP_PID/exe -ef $app ]]; do
        [ "$SECONDS" -lt "$deadline" ] || return 1
        ! ended || return 1
    done
}

# wait_until_caught: waits at most 60 s for the handlers, without starting a process.
wait_until_caught() {
    local deadline=$((SECONDS + 60))
    until caught; do
        [ "$SECONDS" -lt "$deadline" ] || return 1
        ! ended || return 1
    done
}

# burst <signal> <milliseconds>: the signal again and again, the milliseconds apart (0: as fast as the shell sends
# them, so that one is always pending), until the Standalone has ended; at most LIMIT_SECONDS.
burst() {
    local deadline=$((SECONDS + LIMIT_SECONDS)) sent=0
    until ended; do
        [ "$SECONDS" -lt "$deadline" ] || break
        kill -s "$1" "$WL_APP_PID" 2>/dev/null || break
        sent=$((sent + 1))
        [ "$2" -eq 0 ] || pause_ms "$2"
    done
    wl_log "burst: $sent signals sent, $2 ms apart"
}

# whole_or_untouched <file before, or nothing>: the settings file is as it was, or a whole new one.
whole_or_untouched() {
    if [ -n "$1" ] && cmp -s "$1" "$settings"; then
        return 0
    fi
    whole "$settings"
}

signals=(TERM INT HUP)
turn=0
for moment in ${SIGNAL_TEST_MOMENTS:-held 0 1 2 4 8 16 32 64 128 256 512 shown painted burst flood}; do
    signal=${signals[$((turn % 3))]}
    turn=$((turn + 1))
    what="SIG$signal at $moment"
    log="$logs/standalone-moment-$moment.log"
    before=""
    if [ -e "$settings" ]; then
        before="$kept/before"
        cp "$settings" "$before"
    fi

    if [ "$moment" = held ]; then
        check "$what: the Standalone started" start_bare "$signal"
    else
        check "$what: the Standalone started" start_bare
        check "$what: its handlers came" wait_until_caught
        case $moment in
            shown)
                check "$what: its window showed" \
                    test -n "$(timeout 60 xdotool search --sync --onlyvisible --name '^TORVIK$' 2>/dev/null)"
                ;;
            painted)
                WL_WINDOW=$(timeout 60 xdotool search --sync --onlyvisible --name '^TORVIK$' 2>/dev/null | sed -n 1p)
                check "$what: its window was painted" wl_wait_until 15 wl_painted "$logs/window-painted.png"
                ;;
            burst | flood) ;;
            *) pause_ms "$moment" ;;
        esac
        if [ "$moment" = burst ]; then
            burst "$signal" 5
        elif [ "$moment" = flood ]; then
            burst "$signal" 0
        else
            kill -s "$signal" "$WL_APP_PID"
        fi
    fi

    if ! wl_wait_for_exit "$LIMIT_SECONDS"; then
        # Whatever holds it, it is ended here, so that the next start finds the file as this one left it.
        kill -KILL "$WL_APP_PID" 2>/dev/null || true
        wait "$WL_APP_PID" 2>/dev/null || true
        WL_APP_PID=""
    fi
    check "$what: it ended within $LIMIT_SECONDS s with exit code 0 (${WL_EXIT_CODE:-still running})" \
        test "$WL_EXIT_CODE" = 0
    check "$what: the settings file is as it was or whole" whole_or_untouched "$before"
    check "$what: nothing unfinished or moved aside is left beside it" \
        test -z "$(find "$WL_HOME/.config" -maxdepth 1 \( -name '.saving-*' -o -name '*.unreadable*' \))"
done
exec {never}>&-

if [ "$failures" -gt 0 ]; then
    echo "$failures check(s) failed; logs in $logs" >&2
    exit 1
fi
echo "All signal checks passed; logs in $logs"

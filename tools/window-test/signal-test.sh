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
# Standalone); one at 0, 1, 2, 3 ... 512 ms after the Standalone's start (the moment its process runs its file: then
# come the kernel's start of the program, the loader, the libraries', the framework's and its own start-up); one as
# its window shows; one once the window is painted; and one every 5 ms from its start to its end, and then as fast as
# they can be sent (so that one is always waiting), which cover its quitting too. Each time it must end with exit code
# 0, the settings file either as it was or a whole new one, nothing unfinished beside it and nothing moved aside. No
# program can catch a signal that comes while the kernel is still starting it, before its first instruction: a signal
# sent before the Standalone was seen holding the signals back or catching them, or running code of its own (the
# loader's), is not judged, and that moment is tried again (at most five times).
# Last, the Standalone started as nohup starts it (SIGHUP ignored), as a script's background job (SIGINT ignored), and
# as both: the ignored signals, sent at 1, 3, 8, 15 and 30 ms, once the window is painted and again, must stay ignored
# (the kernel's record of the process says so, and it keeps running with its window), and SIGTERM must still end it
# with exit code 0 and its settings whole.
# SIGNAL_TEST_MOMENTS sets the moments (default: held 0 1 2 3 4 8 15 16 30 32 64 128 256 512 shown painted burst
# flood), SIGNAL_TEST_TRIES how many starts each moment gets (default 1).
# Usage: signal-test.sh <Standalone executable> <folder for the logs>
set -Eeuo pipefail

app=${1:?usage: signal-test.sh <Standalone executable> <log folder>}
logs=${2:?usage: signal-test.sh <Standalone executable> <log folder>}
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=SCRIPTDIR/window-lib.sh
source "$here/window-lib.sh"
trap 'wl_step_failed $? $LINENO "$BASH_COMMAND"' ERR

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
    [ -n "$(wl_await_window 20 "$DIALOG_TITLE")" ]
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
check "again: no message is shown" wl_not_shown "$NOTICE_TITLE"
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

# quit_signal_bits <field>: the quit signals' bits (SIGHUP, SIGINT, SIGTERM: bits 0, 1 and 14) in one of the
# Standalone's signal masks in /proc (SigBlk: held back by its main thread, SigIgn: ignored, SigCgt: caught); nothing
# when it has gone.
quit_signal_bits() {
    local key value tries
    # Read again while the file says nothing: it can, for an instant, while the starter hands the process over to the
    # program (the exec), and a busy machine makes that instant longer.
    for tries in $(seq 1 50); do
        while read -r key value; do
            if [ "$key" = "$1:" ]; then
                echo $((16#$value & 0x4003))
                return 0
            fi
        done 2>/dev/null < "/proc/$WL_APP_PID/status"
        wl_app_ended && return 1
        sleep 0.02
    done
    return 1
}

# guarded: whether each quit signal is held back, ignored or caught by the Standalone: its first instruction has run.
# One reading of its status, in this shell, so that the signal sent next follows it closely.
guarded() {
    local key value blocked="" ignored="" handled=""
    while read -r key value; do
        case $key in
            SigBlk:) blocked=$((16#$value)) ;;
            SigIgn:) ignored=$((16#$value)) ;;
            SigCgt:) handled=$((16#$value)) ;;
        esac
    done 2>/dev/null < "/proc/$WL_APP_PID/status"
    [ -n "$blocked" ] && [ -n "$ignored" ] && [ -n "$handled" ] &&
        [ $(((blocked | ignored | handled) & 0x4003)) -eq $((0x4003)) ]
}

# its_code_ran: whether code of the Standalone's own has visibly run: the loader has mapped the C library into it (a
# program linked statically, as its starter is, shows none).
its_code_ran() {
    grep -q '/libc\.so' "/proc/$WL_APP_PID/maps" 2>/dev/null
}

# The Standalone's program, which its starter (the file started) starts in the same process.
program="$(dirname "$app")/libexec/$(basename "$app")"
[ -x "$program" ] || program=$app

# start_bare [held signal | "as" <signals to ignore>]: starts the Standalone as from a terminal (every signal's handling
# the default) without waiting for its window, its output into $log, and waits (at most 60 s) until it runs its own
# files: a signal sent earlier would end the program that starts it. With a signal, that signal is sent first to the
# starting process itself while it holds it back, and waits through the start of the Standalone. With "as", the
# signals named (INT, HUP) are ignored as it starts, as nohup and a script's background job leave them.
start_bare() {
    local deadline=$((SECONDS + 60))
    if [ "${1:-}" = as ]; then
        env --default-signal --ignore-signal="$2" HOME="$WL_HOME" "$app" >"$log" 2>&1 &
    elif [ -n "${1:-}" ]; then
        env --default-signal HOME="$WL_HOME" python3 -c 'import os, signal, sys
held = signal.Signals["SIG" + sys.argv[1]]
signal.pthread_sigmask(signal.SIG_BLOCK, {held})
os.kill(os.getpid(), held)
os.execv(sys.argv[2], sys.argv[2:])' "$1" "$app" >"$log" 2>&1 &
    else
        env --default-signal HOME="$WL_HOME" "$app" >"$log" 2>&1 &
    fi
    WL_APP_PID=$!
    WL_APP_LOG=$log
    until [[ /proc/$WL_APP_PID/exe -ef $app || /proc/$WL_APP_PID/exe -ef $program ]]; do
        [ "$SECONDS" -lt "$deadline" ] || return 1
        ! wl_app_ended || return 1
    done
}

# wait_for <test>: waits at most 60 s for the test on the Standalone to pass, without starting a process.
wait_for() {
    local deadline=$((SECONDS + 60))
    until "$1"; do
        [ "$SECONDS" -lt "$deadline" ] || return 1
        ! wl_app_ended || return 1
    done
}

# burst <signal> <milliseconds>: the signal again and again, the milliseconds apart (0: as fast as the shell sends
# them, so that one is always pending), until the Standalone has ended; at most LIMIT_SECONDS.
burst() {
    local deadline=$((SECONDS + LIMIT_SECONDS)) sent=0
    until wl_app_ended; do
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

# whole_untouched_or_none <file before, or nothing>: as whole_or_untouched, or still no settings file where there was
# none: a start ended before its first instruction had no chance to write one.
whole_untouched_or_none() {
    { [ -z "$1" ] && [ ! -e "$settings" ]; } || whole_or_untouched "$1"
}

signals=(TERM INT HUP)
turn=0
tries=${SIGNAL_TEST_TRIES:-1}
for moment in ${SIGNAL_TEST_MOMENTS:-held 0 1 2 3 4 8 15 16 30 32 64 128 256 512 shown painted burst flood}; do
    for ((try = 1; try <= tries; ++try)); do
        signal=${signals[$((turn % 3))]}
        turn=$((turn + 1))
        what="SIG$signal at $moment"
        [ "$tries" -eq 1 ] || what="$what, start $try"
        log="$logs/standalone-moment-$moment-$try.log"
        for attempt in 1 2 3 4 5; do
            before=""
            if [ -e "$settings" ]; then
                before="$kept/before"
                cp "$settings" "$before"
            fi

            judged=yes
            if [ "$moment" = held ]; then
                check "$what: the Standalone started" start_bare "$signal"
            else
                check "$what: the Standalone started" start_bare
                case $moment in
                    shown)
                        check "$what: its window showed" test -n "$(wl_await_window 60 '^TORVIK$')"
                        ;;
                    painted)
                        WL_WINDOW=$(wl_await_window 60 '^TORVIK$') || true
                        check "$what: its window was painted" wl_wait_until 15 wl_painted "$logs/window-painted.png"
                        ;;
                    burst | flood)
                        check "$what: it holds the signals back or catches them" wait_for guarded
                        ;;
                    *)
                        pause_ms "$moment"
                        # Read before the signal is sent; either, once true, stays so to the end.
                        guarded || its_code_ran || judged=""
                        ;;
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
            if [ -n "$judged" ]; then
                check "$what: the settings file is as it was or whole" whole_or_untouched "$before"
            else
                check "$what: the settings file is as it was (or none), or whole" whole_untouched_or_none "$before"
            fi
            check "$what: nothing unfinished or moved aside is left beside it" \
                test -z "$(find "$WL_HOME/.config" -maxdepth 1 \( -name '.saving-*' -o -name '*.unreadable*' \))"
            if [ -n "$judged" ]; then
                check "$what: it ended within $LIMIT_SECONDS s with exit code 0 (${WL_EXIT_CODE:-still running})" \
                    test "$WL_EXIT_CODE" = 0
                break
            fi
            wl_log "$what: sent before it was seen holding the signals back (exit code ${WL_EXIT_CODE:-none}): not judged"
        done
    done
done

# --- Started with SIGINT or SIGHUP ignored: they stay ignored, and SIGTERM quits -------------------------------------
# sent_now_and_then <signals>: each of the signals (INT, HUP) at 1, 3, 8, 15 and 30 ms after the start.
sent_now_and_then() {
    local at=0 moment name
    for moment in 1 3 8 15 30; do
        pause_ms $((moment - at))
        at=$moment
        for name in ${1//,/ }; do
            kill -s "$name" "$WL_APP_PID" 2>/dev/null || true
        done
    done
}

# ignored_bits <signals>: the bits the named signals (INT, HUP) have in a signal mask.
ignored_bits() {
    local bits=0 name
    for name in ${1//,/ }; do
        case $name in
            INT) bits=$((bits | 0x2)) ;;
            HUP) bits=$((bits | 0x1)) ;;
        esac
    done
    echo "$bits"
}

# ignoring <signals> [and catching SIGTERM]: whether the Standalone ignores the named signals (and catches SIGTERM).
ignoring() {
    local bits ignored handled
    bits=$(ignored_bits "$1")
    ignored=$(quit_signal_bits SigIgn) && handled=$(quit_signal_bits SigCgt) && [ -n "$ignored" ] &&
        [ $((ignored & bits)) -eq "$bits" ] && { [ -z "${2:-}" ] || [ $((handled & 0x4000)) -ne 0 ]; }
}

# running_with_window: the Standalone runs, and its window shows.
running_with_window() {
    ! wl_app_ended && wl_shows '^TORVIK$'
}

for way in nohup:HUP background:INT nohup-in-the-background:INT,HUP; do
    ignored_ones=${way#*:}
    what="started as ${way%%:*} (SIG${ignored_ones//,/ and SIG} ignored)"
    log="$logs/standalone-${way%%:*}.log"
    check "$what: the Standalone started" start_bare as "$ignored_ones"
    check "$what: it started with them ignored" ignoring "$ignored_ones"
    sent_now_and_then "$ignored_ones"
    WL_WINDOW=$(wl_await_window 60 '^TORVIK$') || true
    check "$what: its window showed and was painted" wl_wait_until 15 wl_painted "$logs/window-${way%%:*}.png"
    check "$what: they are still ignored, and SIGTERM caught" ignoring "$ignored_ones" and-catching-SIGTERM
    for name in ${ignored_ones//,/ } ${ignored_ones//,/ }; do
        kill -s "$name" "$WL_APP_PID" 2>/dev/null || true
        pause_ms 200
    done
    # A signal not ignored would have ended it within a second or so: it runs on, its window up, for three more.
    check "$what: it runs on with its window after them" running_with_window
    pause_ms 3000
    check "$what: and three seconds later" running_with_window
    check "$what: they are ignored still" ignoring "$ignored_ones" and-catching-SIGTERM
    kill -s TERM "$WL_APP_PID" 2>/dev/null || true
    wl_wait_for_exit "$LIMIT_SECONDS" || true
    check "$what: SIGTERM ended it within $LIMIT_SECONDS s with exit code 0 (${WL_EXIT_CODE:-still running})" \
        test "$WL_EXIT_CODE" = 0
    check "$what: it saved its settings whole" whole "$settings"
    check "$what: nothing unfinished or moved aside is left beside them" \
        test -z "$(find "$WL_HOME/.config" -maxdepth 1 \( -name '.saving-*' -o -name '*.unreadable*' \))"
done
exec {never}>&-

if [ "$failures" -gt 0 ]; then
    echo "$failures check(s) failed; logs in $logs" >&2
    exit 1
fi
echo "All signal checks passed; logs in $logs"

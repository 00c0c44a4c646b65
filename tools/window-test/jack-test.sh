#!/usr/bin/env bash
# The Standalone plays through JACK: a JACK server of the test's own runs with its dummy driver (no sound card), and
# the Standalone starts on settings that choose JACK's "system" device. It plays: its ports are there and joined to
# the server's playback ports. Then the server quits. The Standalone keeps running and says in a message that the
# device stopped. The server starts again, the message is closed, and "system" is chosen in Options, Audio/MIDI
# Settings... as a person does: the Standalone plays again, and ends with exit code 0 on TERM, as at logout. Every
# wait is for a state, bounded far past what a busy machine takes; the whole takes about 20 s.
# Usage: jack-test.sh <Standalone executable> <folder for the screenshots and logs>
set -Eeuo pipefail
trap 'wl_step_failed $? $LINENO "$BASH_COMMAND"' ERR

app=${1:?usage: jack-test.sh <Standalone executable> <screenshot folder>}
shots=${2:?usage: jack-test.sh <Standalone executable> <screenshot folder>}
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=SCRIPTDIR/window-lib.sh
source "$here/window-lib.sh"

wl_require "$app" Xvfb xdotool xwininfo import jackd jack_lsp

rm -rf "$shots"
mkdir -p "$shots"

# A server of this run's own name, so that runs side by side and a desktop's own server are left alone; no client may
# start a server by itself.
export JACK_DEFAULT_SERVER="torvik-window-test-$$"
export JACK_NO_START_SERVER=1 JACK_NO_AUDIO_RESERVATION=1
JACK_PID=""

stop_jack() {
    if [ -n "$JACK_PID" ] && kill -0 "$JACK_PID" 2>/dev/null; then
        kill "$JACK_PID" 2>/dev/null || true
        wait "$JACK_PID" 2>/dev/null || true
    fi
    JACK_PID=""
}

finish() {
    stop_jack
    wl_cleanup
}
trap finish EXIT

jack_answers() {
    jack_lsp >/dev/null 2>&1
}

# Starts the server with its dummy driver (two playback ports, system:playback_1 and _2) and waits until it answers.
start_jack() {
    jackd --no-realtime --name "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 1024 >>"$shots/jackd.log" 2>&1 &
    JACK_PID=$!
    if ! wl_wait_until 30 jack_answers; then
        echo "FAIL: the JACK server did not answer within 30 s; its log:" >&2
        cat "$shots/jackd.log" >&2
        exit 1
    fi
    wl_log "JACK server $JACK_DEFAULT_SERVER (pid $JACK_PID)"
}

# Whether the Standalone plays through the server: each of its two output ports is joined to a playback port.
plays() {
    local joined
    joined=$(jack_lsp -c 2>/dev/null) || return 1
    grep -A1 '^TORVIK:out_1$' <<<"$joined" | grep -q 'system:playback_1' &&
        grep -A1 '^TORVIK:out_2$' <<<"$joined" | grep -q 'system:playback_2'
}

failures=0
STOPPED_TITLE='^The audio device stopped$'
SETTINGS_TITLE='^Audio/MIDI Settings$'
# In the window: the framework's "Options" button on the title bar; in the menu it opens, its first item, "Audio/MIDI
# Settings..."; in that window, the "Output" choice; in the list the choice opens, its first entry.
OPTIONS_AT=(40 12)
SETTINGS_ITEM_AT=(60 12)
OUTPUT_CHOICE_AT=(290 97)
FIRST_ENTRY_AT=(60 12)

# The starter starts the program beside it, libexec/TORVIK: it must not need the JACK library to start, as a desktop
# without JACK has none (the framework loads it where it is installed).
program="$(dirname "$app")/libexec/$(basename "$app")"
wl_check "the Standalone's program does not link the JACK library" \
    bash -c "ldd '$program' >'$shots/ldd.txt' && ! grep -q libjack '$shots/ldd.txt'"

start_jack
wl_start_display
wl_make_home
cat >"$WL_HOME/.config/TORVIK.settings" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>

<PROPERTIES>
  <VALUE name="audioSetup">
    <DEVICESETUP deviceType="JACK" audioOutputDeviceName="system" audioInputDeviceName=""
                 audioDeviceRate="48000.0" audioDeviceBufferSize="1024"/>
  </VALUE>
</PROPERTIES>
XML
wl_start_app "$app" "$shots/standalone.log"
wl_check "the Standalone plays through JACK's system device" wl_wait_until 30 plays

# The server goes away: the Standalone keeps running and says that the device stopped.
stop_jack
message=$(wl_await_window 30 "$STOPPED_TITLE") || true
wl_check "a message says that the audio device stopped" test -n "$message"
wl_check "the Standalone keeps running without its server" kill -0 "$WL_APP_PID"
if [ -n "$message" ]; then
    import -window "$message" "$shots/device-stopped.png"
    xdotool mousemove --window "$message" 10 10 key Return
    wl_check "the message closed" wl_gone "$STOPPED_TITLE"
fi

# The server is back; "system" chosen in the settings plays again.
start_jack
wl_check "nothing plays before a device is chosen" test -z "$(jack_lsp 2>/dev/null | grep '^TORVIK:' || true)"
before=$(wl_shown_windows)
wl_press "${OPTIONS_AT[@]}" "$WL_WINDOW"
menu=$(wl_new_window "$before")
wl_check "the options menu opened" test -n "$menu"
wl_press "${SETTINGS_ITEM_AT[@]}" "$menu"
settings=$(wl_await_window 20 "$SETTINGS_TITLE" maybe) || true
wl_check "the settings window opened" test -n "$settings"
if [ -n "$settings" ]; then
    sleep 0.5
    import -window "$settings" "$shots/settings-after-stop.png"
    before=$(wl_shown_windows)
    wl_press "${OUTPUT_CHOICE_AT[@]}" "$settings"
    list=$(wl_new_window "$before")
    wl_check "the output choice opened its list" test -n "$list"
    [ -z "$list" ] || wl_press "${FIRST_ENTRY_AT[@]}" "$list"
    wl_check "the Standalone plays again once the device is chosen" wl_wait_until 30 plays
    import -window "$settings" "$shots/settings-playing-again.png"
    xdotool mousemove --window "$settings" 20 40 key Escape
    wl_check "the settings window closed" wl_gone "$SETTINGS_TITLE"
fi

# Ended as a session's logout ends it (TERM, the close button's own quit): a press on the close button right after the
# settings window closed was twice not taken on busy cores (the window tests press it elsewhere, and the signal test
# sends TERM at every moment); whether the quit itself runs with a JACK device open is what this checks.
kill -TERM "$WL_APP_PID"
wl_wait_for_exit 20 || wl_fail "the Standalone did not end within 20 s of TERM"
wl_check "the Standalone ended with exit code 0" test "${WL_EXIT_CODE:-}" = 0

if [ "$failures" -gt 0 ]; then
    echo "$failures check(s) failed; screenshots and logs in $shots" >&2
    exit 1
fi
echo "All JACK checks passed; screenshots and logs in $shots"

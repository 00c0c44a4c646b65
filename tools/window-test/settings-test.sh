#!/usr/bin/env bash
# Starts the built Standalone on a virtual screen of its own with settings files it must not read: one nested 300,000
# elements deep, a named pipe, one whose saved sound claims a size of -1 bytes (in BONE, the others in GRAPHITE) and
# one of a million references. Each time the window must open, a message over it must say what happened (its
# screenshot is kept), the file must have been moved aside as it was (the same bytes, the pipe still a pipe), and the
# Standalone must end with exit code 0 after its close button, leaving a fresh settings file. Then it starts once more
# on that fresh file, which must be read without a message and left in its place; on files of bytes that are not
# UTF-8 (stray continuation and lead bytes), which are read as they stand; on the fresh file under a file-size limit
# of 4 KiB, where the save at its close fails: a message must say so before it ends, and the file must be left byte
# for byte; and on a settings file that is a link, which must stay a link to the file written.
# Usage: settings-test.sh <Standalone executable> <folder for the screenshots>
set -Eeuo pipefail

app=${1:?usage: settings-test.sh <Standalone executable> <screenshot folder>}
shots=${2:?usage: settings-test.sh <Standalone executable> <screenshot folder>}
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=SCRIPTDIR/window-lib.sh
source "$here/window-lib.sh"
trap 'wl_step_failed $? $LINENO "$BASH_COMMAND"' ERR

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
        references)
            {
                printf '<?xml version="1.0" encoding="UTF-8"?>\n<PROPERTIES>\n  <VALUE name="lastStateFile" val="'
                awk 'BEGIN { for (i = 0; i < 1000000; ++i) printf "&amp;" }'
                printf '"/>\n</PROPERTIES>\n'
            } > "$2"
            ;;
        stray-bytes)
            # 46 bytes: a stray continuation byte, then lead bytes without the bytes they announce.
            printf '<PROPERTIES>\246\302\377\377\377\377\377\377\377\377\302\302\302\302\377\377\377\377\377\377;</PROPERTIES>' > "$2"
            ;;
        latin-1)
            printf '%s\n' '<?xml version="1.0" encoding="UTF-8"?>' '<PROPERTIES>' \
                '  <VALUE name="audioSetup" val="'$'\274''DEVICESETUP'$'\242''/'$'\276''"/>' \
                '  <VALUE name="lastStateFile" val="/home/Caf'$'\351''.state"/>' '</PROPERTIES>' > "$2"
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
    notice=$(wl_await_window 30 "$NOTICE_TITLE") || true
    check "$kind: a message is shown over the window" [ -n "$notice" ]
    if [ -n "$notice" ]; then
        import -window root "$shots/notice-$kind.png"
        check "$kind: the message is drawn (not blank)" \
            wl_wait_until 10 wl_drawn "$notice" "$shots/message-$kind.png"
        gap=$(wl_gap "$(wl_window_area "$notice")" "$(wl_window_area "$WL_WINDOW")")
        check "$kind: the message lies over the window" test "$gap" = 0
    fi
    check "$kind: the settings file was moved aside as it was" same_as_planted "$kind" "$aside"
    check "$kind: nothing is left at the settings file's place while the Standalone runs" \
        test ! -e "$settings" -a ! -L "$settings"

    # Dismissed with Return, as a person would: the keyboard follows the pointer on a screen without a window manager.
    if [ -n "$notice" ]; then
        xdotool mousemove --window "$notice" 10 10 key Return
        for i in $(seq 1 100); do
            wl_shows "$NOTICE_TITLE" || break
            sleep 0.1
        done
        check "$kind: the message closes with Return" test "$i" -lt 100
    fi

    # The close button's place comes from the content's.
    wl_shot "$shots/window-$kind.png"
    wl_find_content "$shots/window-$kind.png"
    wl_close_app 30
    check "$kind: the Standalone ended with exit code $WL_EXIT_CODE after its close button" test "$WL_EXIT_CODE" = 0
    check "$kind: it saved fresh settings in the file's place" test -f "$settings" -a ! -L "$settings"
    check "$kind: the file moved aside is still as it was" same_as_planted "$kind" "$aside"
}

# accepted <kind> <skin>: one start on a settings file that is read as it stands.
accepted() {
    local kind=$1 settings
    wl_make_home
    wl_set_skin_file "$2"
    settings="$WL_HOME/.config/TORVIK.settings"
    plant "$kind" "$settings"
    wl_start_app "$app" "$shots/standalone-$kind.log"
    check "$kind: no message is shown" wl_not_shown "$NOTICE_TITLE"
    check "$kind: the settings file stays in its place, unchanged" same_as_planted "$kind" "$settings"
    wl_shot "$shots/window-$kind.png"
    wl_find_content "$shots/window-$kind.png"
    wl_close_app 10
    check "$kind: the Standalone ended with exit code $WL_EXIT_CODE after its close button" test "$WL_EXIT_CODE" = 0
    check "$kind: it saved its settings in the file's place" grep -q '<VALUE name="filterState"' "$settings"
    check "$kind: nothing was moved aside" test ! -e "$settings.unreadable"
}

wl_start_display

refused deep GRAPHITE
rm -rf "$WL_HOME"
refused fifo GRAPHITE
rm -rf "$WL_HOME"
refused references GRAPHITE
rm -rf "$WL_HOME"
accepted stray-bytes GRAPHITE
rm -rf "$WL_HOME"
accepted latin-1 GRAPHITE
rm -rf "$WL_HOME"
refused minus-one BONE

# --- The fresh file the last start saved is read as it is: no message, nothing moved ----------------------------------
settings="$WL_HOME/.config/TORVIK.settings"
cp "$settings" "$planted/fresh"
wl_start_app "$app" "$shots/standalone-fresh.log"
check "fresh: no message is shown" wl_not_shown "$NOTICE_TITLE"
check "fresh: the settings file stays in its place, unchanged" cmp -s "$planted/fresh" "$settings"
check "fresh: nothing more was moved aside" test ! -e "$settings.unreadable-2"
wl_shot "$shots/window-fresh.png"
wl_find_content "$shots/window-fresh.png"
wl_close_app 30
check "fresh: the Standalone ended with exit code $WL_EXIT_CODE after its close button" test "$WL_EXIT_CODE" = 0

# --- A save that fails under a file-size limit: said before the Standalone ends, the file left byte for byte ---------
# The file lacks a value the Standalone stores at its close, so there is something to save; the saved sound makes it
# larger than the limit. Its output goes nowhere: a log is a file, and the limit is the Standalone's own.
grep -v 'name="shouldMuteInput"' "$planted/fresh" > "$settings"
cp "$settings" "$planted/unsaved"
check "limited: the settings file is larger than the limit" test "$(stat -c %s "$settings")" -gt 4096
printf '#!/usr/bin/env bash\nulimit -f 4\nexec "%s" "$@"\n' "$app" > "$planted/limited"
chmod +x "$planted/limited"
wl_start_app "$planted/limited" /dev/null
wl_shot "$shots/window-limited.png"
wl_find_content "$shots/window-limited.png"
w=$(xwininfo -id "$WL_WINDOW" | awk '/Width:/ { print $2 }')
wl_press $((w - 20)) $((WL_CY / 2)) "$WL_WINDOW"
notice=$(wl_await_window 10 "$NOTICE_TITLE") || true
check "limited: a message says the settings were not saved before the Standalone ends" [ -n "$notice" ]
if [ -n "$notice" ]; then
    check "limited: the message is drawn (not blank)" wl_wait_until 10 wl_drawn "$notice" "$shots/message-limited.png"
    check "limited: the Standalone waits for the message to be read" kill -0 "$WL_APP_PID"
    xdotool mousemove --window "$notice" 10 10 key Return
fi
WL_EXIT_CODE=""
for i in $(seq 1 100); do
    if ! kill -0 "$WL_APP_PID" 2>/dev/null; then
        WL_EXIT_CODE=0
        wait "$WL_APP_PID" || WL_EXIT_CODE=$?
        WL_APP_PID=""
        break
    fi
    sleep 0.1
done
check "limited: the Standalone ended with exit code 0 once the message was closed ($WL_EXIT_CODE)" test "$WL_EXIT_CODE" = 0
check "limited: the settings file is left byte for byte" cmp -s "$planted/unsaved" "$settings"
check "limited: no unfinished file is left beside it" test -z "$(find "$WL_HOME/.config" -maxdepth 1 -name '.saving-*')"

# --- A settings file that is a link: written through to the file it names, the link kept ------------------------------
mkdir -p "$WL_HOME/kept"
mv "$settings" "$WL_HOME/kept/TORVIK.settings"
ln -s "$WL_HOME/kept/TORVIK.settings" "$settings"
wl_start_app "$app" "$shots/standalone-link.log"
check "link: no message is shown" wl_not_shown "$NOTICE_TITLE"
wl_shot "$shots/window-link.png"
wl_find_content "$shots/window-link.png"
wl_close_app 10
check "link: the Standalone ended with exit code $WL_EXIT_CODE after its close button" test "$WL_EXIT_CODE" = 0
check "link: the settings file is still the link" test -L "$settings"
check "link: the file it names holds the settings saved" grep -q '<VALUE name="shouldMuteInput"' "$WL_HOME/kept/TORVIK.settings"

if [ "$failures" -gt 0 ]; then
    echo "$failures check(s) failed; screenshots in $shots" >&2
    exit 1
fi
echo "All settings checks passed; screenshots in $shots"

#!/usr/bin/env bash
# Drives the Standalone's "Load a saved state..." in a real window on a virtual screen of its own. The dialog opens on
# the last state's folder with that state highlighted; a full path to another state of that folder is typed into its
# file box, then Return and Open: the state typed must be the one loaded. Then a state cut to 2,000 bytes is chosen
# the same way: a message must say why it was refused (its screenshot is kept), the sound must stay the one loaded
# and the cut file must not become the last state. The sound and the last state are read from the settings file the
# close button writes; the states are made from the sound a first start saved, told apart by their sky seed.
# Then, once in each skin, a state with a take is loaded, and a state whose take's audio text is damaged (not base-64):
# the rest of it must be loaded, the take before kept, a message in the skin must name the file and say why, the status
# line under the knobs must say it too, and the damaged file must not become the last state.
# A third start, with the atoms a window manager makes, has its last state at a path of 1,600 characters:
# "Save current state..." over it asks "Replace that file?" with the whole path readable inside the question, Escape
# keeps the dialog, and the window manager's close on the dialog ends it with nothing written; "Load a saved state..."
# of it is refused in a message that shows the whole path inside its window and closes on the window manager's close.
# Usage: state-file-test.sh <Standalone executable> <folder for the screenshots>
set -Eeuo pipefail

app=${1:?usage: state-file-test.sh <Standalone executable> <screenshot folder>}
shots=${2:?usage: state-file-test.sh <Standalone executable> <screenshot folder>}
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=SCRIPTDIR/window-lib.sh
source "$here/window-lib.sh"
trap 'wl_step_failed $? $LINENO "$BASH_COMMAND"' ERR

wl_require "$app" Xvfb xdotool xwininfo import convert identify python3

rm -rf "$shots"
mkdir -p "$shots"
trap wl_cleanup EXIT

failures=0
check() {
    wl_check "$@"
}

DIALOG_TITLE='^Load a saved state$'
REFUSED_TITLE='^Error whilst loading$'
NOT_WHOLE_TITLE='^Not all of the state was loaded$'
# The status line under the knobs, in design pixels.
STATUS=(54 751 1292 22)
FIXTURES="$here/../../tests/fixtures/states"
# In the window: the framework's "Options" button, and the menu's "Save current state..." and "Load a saved state..."
# below it.
OPTIONS_AT=(40 12)
SAVE_ITEM_AT=(127 52)
LOAD_ITEM_AT=(127 74)
# In the dialog (the framework's 600 x 500): the file box and the "Open" button.
FILE_BOX_AT=(300 437)
OPEN_AT=(533 476)
SAVE_TITLE='^Save current state$'
QUESTION_TITLE='^Replace that file[?]$'

# state_tool <command> <arguments>: reads and writes the framework's saved sound ("size." then its own 6-bit text)
# and state blocks ("VC2!", the text's length, the text and a zero byte).
state_tool() {
    python3 - "$@" <<'PYTHON'
import re, struct, sys
TABLE = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+"
def saved_sound(settings):
    text = open(settings, encoding="utf-8", errors="replace").read()
    size, data = re.search(r'name="filterState" val="(\d+)\.([^"]*)"', text).groups()
    out, bit = bytearray(int(size)), 0
    for c in data:
        value = TABLE.index(c)
        for b in range(6):
            if (value >> b) & 1 and (bit + b) // 8 < len(out):
                out[(bit + b) // 8] |= 1 << ((bit + b) % 8)
        bit += 6
    return bytes(out)
def block_text(block):
    return block[8:8 + struct.unpack("<I", block[4:8])[0]].rstrip(b"\0")
command = sys.argv[1]
if command == "make":  # make <settings> <state file> <sky seed>
    text = block_text(saved_sound(sys.argv[2]))
    text = re.sub(rb'skySeed="\d+"', b'skySeed="%s"' % sys.argv[4].encode(), text)
    open(sys.argv[3], "wb").write(b"VC2!" + struct.pack("<I", len(text) + 1) + text + b"\0")
elif command == "seed":  # seed <settings>: the sky seed of the sound saved
    print(re.search(rb'skySeed="(\d+)"', block_text(saved_sound(sys.argv[2]))).group(1).decode())
elif command == "reseed":  # reseed <state in> <state out> <sky seed>: a stored state with another sky seed
    text = block_text(open(sys.argv[2], "rb").read())
    text = re.sub(rb'skySeed="\d+"', b'skySeed="%s"' % sys.argv[4].encode(), text)
    open(sys.argv[3], "wb").write(b"VC2!" + struct.pack("<I", len(text) + 1) + text + b"\0")
elif command == "take":  # take <settings or state>: the take's audio text of the sound saved, or of a state file
    data = open(sys.argv[2], "rb").read()
    text = block_text(data) if data[:4] == b"VC2!" else block_text(saved_sound(sys.argv[2]))
    found = re.search(rb'takeAudio="([^"]*)"', text)
    print(found.group(1).decode() if found else "")
PYTHON
}

# choose_state <path> <tag>: opens "Load a saved state...", types the path into the file box, presses Return and
# clicks Open (when the dialog is still there).
choose_state() {
    local dialog before
    before=$(wl_shown_windows)
    wl_press "${OPTIONS_AT[@]}" "$WL_WINDOW"
    check "$2: the options menu opened" test -n "$(wl_new_window "$before")"
    sleep 0.5
    wl_press "${LOAD_ITEM_AT[@]}" "$WL_WINDOW"
    dialog=$(wl_await_window 20 "$DIALOG_TITLE") || true
    check "$2: the dialog opened" [ -n "$dialog" ]
    [ -n "$dialog" ] || return 0
    sleep 1
    import -window "$dialog" "$shots/dialog-$2-opened.png"
    wl_press "${FILE_BOX_AT[@]}" "$dialog"
    sleep 0.3
    xdotool key ctrl+a
    xdotool type --delay 20 "$1"
    sleep 0.3
    xdotool key Return
    sleep 1
    import -window "$dialog" "$shots/dialog-$2-typed.png"
    if wl_shows "$DIALOG_TITLE"; then
        wl_press "${OPEN_AT[@]}" "$dialog"
    fi
    wl_wait_until 10 wl_not_shown "$DIALOG_TITLE" || true
}

wl_start_display
wl_make_home
settings="$WL_HOME/.config/TORVIK.settings"
states="$WL_HOME/states"
mkdir -p "$states"

# --- A first start saves a sound to make the states of -----------------------------------------------------------------
wl_start_app "$app" "$shots/standalone-first.log"
wl_shot "$shots/window-first.png"
wl_find_content "$shots/window-first.png"
wl_close_app 30
state_tool make "$settings" "$states/a.state" 1
state_tool make "$settings" "$states/b.state" 777
head -c 2000 "$states/a.state" > "$states/cut.state"
sed -i 's|</PROPERTIES>|  <VALUE name="lastStateFile" val="'"$states"'/a.state"/>\r\n</PROPERTIES>|' "$settings"

# --- The state typed is the one loaded; a cut one is refused and said -----------------------------------------------------
wl_start_app "$app" "$shots/standalone.log"
wl_shot "$shots/window.png"
wl_find_content "$shots/window.png"
choose_state "$states/b.state" typed
check "typed: no message is shown" wl_not_shown "$REFUSED_TITLE"

choose_state "$states/cut.state" cut
refused=$(wl_await_window 10 "$REFUSED_TITLE") || true
check "cut: a message says the state was refused" [ -n "$refused" ]
if [ -n "$refused" ]; then
    check "cut: the message is drawn (not blank)" wl_wait_until 10 wl_drawn "$refused" "$shots/message-cut.png"
    xdotool mousemove --window "$refused" 10 10 key Return
    wl_wait_until 10 wl_not_shown "$REFUSED_TITLE" || true
fi

wl_close_app 30
check "the Standalone ended with exit code $WL_EXIT_CODE after its close button" test "$WL_EXIT_CODE" = 0
check "the sound is the state typed, kept when the cut one was refused (sky seed $(state_tool seed "$settings"))" \
    test "$(state_tool seed "$settings")" = 777
check "the last state is the one typed, not the cut one" \
    grep -q '<VALUE name="lastStateFile" val="'"$states"'/b.state"/>' "$settings"

# --- A state whose take cannot be read: the rest loaded, the take kept, said in the skin -----------------------------------
state_tool reseed "$FIXTURES/project-with-take.bin" "$states/take.state" 555
state_tool reseed "$FIXTURES/project-with-damaged-take.bin" "$states/damaged take.state" 999

# Whether the status line under the knobs shows text in a fresh screenshot ($1: where to keep it).
status_shown() {
    wl_shot "$shots/.now.png"
    convert "$shots/.now.png" -crop "$(wl_design_rect "${STATUS[@]}")" +repage "$1"
    awk -v s="$(wl_spread "$1")" 'BEGIN { exit !(s > 0.05) }'
}

damaged_take() {
    local s=$1 skin=${WL_SKIN_FILES[$1]} said
    wl_set_skin_file "${WL_SKIN_NAMES[$s]}"
    wl_start_app "$app" "$shots/standalone-$skin.log"
    wl_shot "$shots/window-$skin.png"
    wl_find_content "$shots/window-$skin.png"
    choose_state "$states/take.state" "$skin-take"
    check "$skin: a state with a take loads without a message" \
        wl_not_shown "$NOT_WHOLE_TITLE|$REFUSED_TITLE"

    choose_state "$states/damaged take.state" "$skin-damaged"
    said=$(wl_await_window 10 "$NOT_WHOLE_TITLE") || true
    check "$skin: a message says the state's take was not loaded" [ -n "$said" ]
    if [ -n "$said" ]; then
        check "$skin: the message is drawn (not blank)" \
            wl_wait_until 10 wl_drawn "$said" "$shots/message-damaged-take-$skin.png"
        xdotool mousemove --window "$said" 10 10 key Return
        wl_wait_until 10 wl_not_shown "$NOT_WHOLE_TITLE" || true
    fi
    xdotool mousemove --window "$WL_WINDOW" 2 2
    check "$skin: the status line under the knobs says it too" \
        wl_wait_until 5 status_shown "$shots/status-damaged-take-$skin.png"
    wl_shot "$shots/window-damaged-take-$skin.png"

    wl_close_app 30
    check "$skin: the Standalone ended with exit code $WL_EXIT_CODE after its close button" test "$WL_EXIT_CODE" = 0
    check "$skin: the rest of the damaged state was loaded (sky seed $(state_tool seed "$settings"))" \
        test "$(state_tool seed "$settings")" = 999
    check "$skin: the take loaded before is kept" \
        test "$(state_tool take "$settings")" = "$(state_tool take "$states/take.state")"
    check "$skin: the last state is the one loaded whole, not the damaged one" \
        grep -q '<VALUE name="lastStateFile" val="'"$states"'/take.state"/>' "$settings"
}

damaged_take 0
damaged_take 1
rm -f "$shots/.now.png"
# --- The window manager's close, and a path of 1,600 characters read whole ---------------------------------------------
# on_screen <window>: whether the whole window lies on the 1920 x 1080 screen.
on_screen() {
    local x y w h
    read -r x y w h < <(wl_window_area "$1")
    [ "$x" -ge 0 ] && [ "$y" -ge 0 ] && [ $((x + w)) -le 1920 ] && [ $((y + h)) -le 1080 ]
}

# edges_clear <picture>: whether a strip down each side of a dialog's picture, inside its outline and between its
# title and its buttons, holds nothing but the window's ground: no line of its text runs to the edges.
edges_clear() {
    local w h side
    read -r w h <<< "$(identify -format '%w %h' "$1")"
    for side in 4 $((w - 11)); do
        convert "$1" -crop "7x$((h - 110))+$side+50" +repage "${1%.png}-edge.png"
        awk -v s="$(wl_spread "${1%.png}-edge.png")" 'BEGIN { exit !(s < 0.01) }' || return 1
    done
    rm -f "${1%.png}-edge.png"
}

# readable <what> <window> <shot name>: keeps the window's picture and checks it lies on the screen with its text
# inside it.
readable() {
    sleep 0.5
    import -window "$2" "$shots/$3.png"
    check "$1 lies whole on the screen" on_screen "$2"
    check "$1 shows the path inside its window, its edges clear of text" edges_clear "$shots/$3.png"
}

# options_item <x> <y>: opens the options menu and clicks its item at that place in the window.
options_item() {
    wl_press "${OPTIONS_AT[@]}" "$WL_WINDOW"
    sleep 1
    wl_press "$1" "$2" "$WL_WINDOW"
}

# open_and_return <what> <item x> <item y> <dialog title> <answer title> <what the answer is>: runs the options menu's
# item, waits for its dialog (on the last state), presses Return in it and waits for the window that answers; sets
# dialog and answer, each empty when it did not come.
open_and_return() {
    local what=$1
    answer=""
    options_item "$2" "$3"
    dialog=$(wl_await_window 20 "$4") || true
    check "$what: the dialog opened on the last state" [ -n "$dialog" ]
    [ -n "$dialog" ] || return 0
    sleep 1
    xdotool key Return
    answer=$(wl_await_window 10 "$5") || true
    check "$what: $6" [ -n "$answer" ]
}

deep=$states
for i in $(seq 1 8); do
    deep="$deep/folder-$i-$(printf '%0190d' 0 | tr 0 x)"
done
mkdir -p "$deep"
printf 'not a state this instrument saved' > "$deep/broken.state"
wl_log "the last state's path has $((${#deep} + 13)) characters"
listing_before=$(cd "$states" && find . -exec ls -ld --time-style=+%s.%N {} + | sort)
sed -i 's|<VALUE name="lastStateFile" val="[^"]*"/>|<VALUE name="lastStateFile" val="'"$deep"'/broken.state"/>|' "$settings"

wl_hold_wm_atoms
wl_start_app "$app" "$shots/standalone-closes.log"
wl_shot "$shots/window-closes.png"
wl_find_content "$shots/window-closes.png"

open_and_return save "${SAVE_ITEM_AT[@]}" "$SAVE_TITLE" "$QUESTION_TITLE" \
    'saving over the last state asks "Replace that file?"'
if [ -n "$answer" ]; then
    readable "save: the question" "$answer" question-long-path
    xdotool key Escape
    check "save: Escape answers the question" wl_gone "$QUESTION_TITLE"
    check "save: the dialog stays open after Escape" wl_shows "$SAVE_TITLE"
fi
if [ -n "$dialog" ]; then
    check "save: the dialog takes the window manager's close" wl_wm_close "$dialog"
    check "save: the dialog closed on the window manager's close" wl_gone "$SAVE_TITLE"
fi
sleep 0.5
check "save: nothing was written" \
    test "$(cd "$states" && find . -exec ls -ld --time-style=+%s.%N {} + | sort)" = "$listing_before"

open_and_return load "${LOAD_ITEM_AT[@]}" "$DIALOG_TITLE" "$REFUSED_TITLE" \
    "a message says the state at the long path was refused"
if [ -n "$answer" ]; then
    readable "load: the message" "$answer" message-long-path
    check "load: the message takes the window manager's close" wl_wm_close "$answer"
    check "load: the message closed on the window manager's close" wl_gone "$REFUSED_TITLE"
fi
wl_close_app 30
check "the Standalone ended with exit code $WL_EXIT_CODE after its close button" test "$WL_EXIT_CODE" = 0

if [ "$failures" -gt 0 ]; then
    echo "$failures check(s) failed; screenshots in $shots" >&2
    exit 1
fi
echo "All state file checks passed; screenshots in $shots"

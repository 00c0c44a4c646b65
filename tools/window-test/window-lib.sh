# shellcheck shell=bash disable=SC2034  # sourced: the scripts that source it read its variables
# Shared shell helpers that drive the built Standalone in a real window on a virtual screen of its own: start a
# private Xvfb and the Standalone with a temporary HOME, find the content inside the window, click at design
# coordinates, take and measure screenshots, close the window. Sourced by window-test.sh and tools/screenshots.
# Every process started here is remembered by its id and only those are stopped.

WL_DESIGN_WIDTH=1400
# The tabs left to right, as the chrome lays them out: five tabs 250 wide with 10 between them from x 54, y 778..820.
WL_TAB_NAMES=("OSC MIXER" "SKY" "TEXTURE" "PATCHES" "MIDI")
WL_TAB_FILES=(osc-mixer sky texture patches midi)
WL_TAB_Y=799
# The page area inside the screen.
WL_PAGE_X=54 WL_PAGE_Y=118 WL_PAGE_W=1292 WL_PAGE_H=448
# The skins' base colours.
WL_SKIN_NAMES=(GRAPHITE BONE)
WL_SKIN_FILES=(graphite bone)
WL_SKIN_BASES=("43 47 53" "216 214 208")

WL_XVFB_PID="" WL_APP_PID="" WL_WINDOW="" WL_HOME="" WL_ATOMS_PID="" WL_TWM_PID="" WL_TWM_RC=""
# The file the running Standalone's output and errors go to (wl_start_app), read back in a report on it.
WL_APP_LOG="" WL_OWN_LOGS=()
WL_LIB_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

wl_fail() {
    echo "FAIL: $*" >&2
    return 1
}

wl_log() {
    echo "[window] $*"
}

# wl_press <x> <y> [window]: moves the pointer there (in the window when one is given, else on the screen) and clicks
# as a person does: presses, holds 0.15 s and releases. A press released in the same instant is missed by the
# framework's menus, which watch the button from a timer; on a fast machine such a click is lost.
wl_press() {
    local where=()
    [ -z "${3:-}" ] || where=(--window "$3")
    xdotool mousemove "${where[@]}" "$1" "$2" mousedown 1 sleep 0.15 mouseup 1
}

# wl_press_twice <x> <y> [window]: a person's double click there: two presses held 0.1 s each, 0.1 s apart, well
# within the framework's double-click time (0.4 s from press to press).
wl_press_twice() {
    local where=()
    [ -z "${3:-}" ] || where=(--window "$3")
    xdotool mousemove "${where[@]}" "$1" "$2" mousedown 1 sleep 0.1 mouseup 1 sleep 0.1 mousedown 1 sleep 0.1 mouseup 1
}

# wl_report_app <why>: says on the error output what the Standalone is doing, for a test that failed waiting on it:
# each of its threads' state and stack (gdb, attached for a moment), and the end of what it wrote to its log. At most
# four reports a run, so that a run that fails throughout stays readable.
WL_REPORTS_LEFT=4 WL_LAST_REPORT=""
wl_report_app() {
    local pid=${WL_APP_PID:-} task name state
    [ "$WL_REPORTS_LEFT" -gt 0 ] || return 0
    WL_REPORTS_LEFT=$((WL_REPORTS_LEFT - 1))
    {
        echo "==== What the Standalone is doing ($1)"
        if [ -z "$pid" ]; then
            echo "No Standalone was started, or it has ended and was waited for."
        elif [ ! -e "/proc/$pid" ]; then
            echo "The Standalone (pid $pid) has ended."
        else
            echo "The Standalone (pid $pid), its threads (name, state, where the kernel holds it):"
            for task in /proc/"$pid"/task/*; do
                name=$(cat "$task/comm" 2>/dev/null) || continue
                # The state follows the name in brackets, which may hold spaces.
                state=$(cat "$task/stat" 2>/dev/null) || state="?"
                state=${state##*) }
                state=${state%% *}
                echo "  ${task##*/} $name $state $(cat "$task/wchan" 2>/dev/null || true)"
            done
            if command -v gdb >/dev/null 2>&1; then
                echo "Its threads' stacks:"
                timeout -s KILL 120 gdb -p "$pid" -batch -nx -ex 'set pagination off' -ex 'thread apply all bt' \
                    </dev/null 2>&1 | grep -v '^\[New LWP\|^\[Thread debugging\|^Using host libthread_db' || true
            else
                echo "gdb is missing (scripts/install-deps.sh installs it): no stacks."
            fi
        fi
        if [ -n "$WL_APP_LOG" ] && [ -f "$WL_APP_LOG" ]; then
            echo "The end of its log ($WL_APP_LOG):"
            tail -n 100 "$WL_APP_LOG"
        else
            echo "Its output was not kept (${WL_APP_LOG:-no log})."
        fi
        echo "===="
    } >&2
    WL_LAST_REPORT=$SECONDS
}

# wl_step_failed <status> <line> <command>: the ERR trap of the window scripts (trap 'wl_step_failed $? $LINENO
# "$BASH_COMMAND"' ERR): says which step failed and, but for a failure just reported, what the Standalone is doing.
wl_step_failed() {
    echo "FAIL: line $2: \"$3\" failed with $1" >&2
    # Once, from the script's own shell, not again from each subshell the failure passes through.
    [ "$BASHPID" = "$$" ] || return 0
    if [ -z "$WL_LAST_REPORT" ] || [ $((SECONDS - WL_LAST_REPORT)) -gt 2 ]; then
        wl_report_app "the step at line $2 failed"
    fi
}

# wl_windows <title pattern>: the ids of the shown windows whose title matches, one a line; nothing when none does.
# xdotool's search (3.20160805, Debian 12's) looks at every window on the screen, and when one of them goes meanwhile
# (a program's windows come and go as it starts and as it ends) the X error BadWindow ends it with exit code 1, as
# when nothing matched: a search that said anything on its error output is made again.
wl_windows() {
    local found tries errors
    errors=$(mktemp "${TMPDIR:-/tmp}/torvik-search.XXXXXX")
    for ((tries = 0; tries < 50; ++tries)); do
        found=$(xdotool search --onlyvisible --name "$1" 2>"$errors") || true
        if [ ! -s "$errors" ]; then
            rm -f "$errors"
            [ -z "$found" ] || echo "$found"
            return 0
        fi
    done
    wl_fail "the search for a window titled '$1' failed 50 times: $(head -n 1 "$errors")"
    rm -f "$errors"
    return 1
}

# wl_app_ended: whether the Standalone started last has ended (its process is gone or waits to be reaped).
wl_app_ended() {
    local state=""
    [ -e "/proc/$WL_APP_PID" ] || return 0
    read -r _ _ state _ 2>/dev/null < "/proc/$WL_APP_PID/stat" || true
    [ "$state" = Z ]
}

# wl_await_window <seconds> <title pattern> [maybe]: waits at most the seconds for a shown window whose title matches
# and prints its id; when none came, fails and says what the Standalone is doing (but with "maybe", for a window that
# may rightly not come). It stops waiting when the Standalone has ended.
wl_await_window() {
    local bound=$1 deadline=$((SECONDS + $1 + 1)) found why
    while :; do
        found=$(wl_windows "$2" | sed -n 1p) || true
        if [ -n "$found" ]; then
            echo "$found"
            return 0
        fi
        why="no window titled '$2' showed within $bound s"
        if [ -n "$WL_APP_PID" ] && wl_app_ended; then
            why="no window titled '$2' showed: the Standalone ended"
            break
        fi
        [ "$SECONDS" -lt "$deadline" ] || break
        sleep 0.2
    done
    [ "${3:-}" != maybe ] || return 1
    wl_fail "$why"
    wl_report_app "$why"
    return 1
}

# wl_check <what> <command...>: runs the command; says "ok" when it succeeds, otherwise says what failed and counts it
# in the caller's variable failures.
wl_check() {
    local what=$1
    shift
    if "$@"; then
        wl_log "ok: $what"
    else
        echo "FAIL: $what" >&2
        failures=$((failures + 1))
    fi
}

# wl_wait_until <seconds> <command...>: runs the command (one that takes a screenshot and measures it, say) again and
# again until it succeeds or the seconds have passed; fails when they passed. A loaded machine takes longer to reach a
# state than a quiet one, so a check waits for what it looks at instead of sleeping a fixed time.
wl_wait_until() {
    local bound=$1
    shift
    local deadline=$((SECONDS + ${bound%.*} + 1)) start=$EPOCHREALTIME
    while :; do
        "$@" && return 0
        if [ "$SECONDS" -ge "$deadline" ] ||
            awk -v s="$start" -v n="$EPOCHREALTIME" -v b="$bound" 'BEGIN { exit !(n - s >= b) }'; then
            return 1
        fi
        sleep 0.1
    done
}

# Busy loops on every core at the lowest priority, remembered by their ids: a loaded machine, on which the
# Standalone's message thread gets less time than it asks for. wl_stop_load ends them.
WL_LOAD_PIDS=()
wl_start_load() {
    local i
    for ((i = 0; i < $(nproc); ++i)); do
        nice -n 19 bash -c 'while :; do :; done' &
        WL_LOAD_PIDS+=($!)
    done
}

wl_stop_load() {
    local pid
    for pid in "${WL_LOAD_PIDS[@]}"; do
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    WL_LOAD_PIDS=()
}

# Centre x of tab i (0..4) in design pixels.
wl_tab_x() {
    echo $((54 + 260 * $1 + 125))
}

# Skips the test (exit code 77, which CTest reads as skipped) when a tool it drives the window with is missing, and fails
# it when there is no Standalone to start. Usage: wl_require APP TOOL...
wl_require() {
    local app=$1 tool
    shift
    for tool in "$@"; do
        if ! command -v "$tool" >/dev/null 2>&1; then
            echo "SKIP: $tool is missing (scripts/install-deps.sh installs it)"
            exit 77
        fi
    done
    [ -x "$app" ] || { echo "FAIL: no Standalone at $app" >&2; exit 1; }
}

# Starts Xvfb on the first free display number at 1920x1080x24 (the next one when another program took that number
# first, the window tests run side by side); sets DISPLAY and WL_XVFB_PID.
wl_start_display() {
    local n i
    for n in $(seq 90 250); do
        [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
        Xvfb ":$n" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
        WL_XVFB_PID=$!
        for i in $(seq 1 100); do
            if ! kill -0 "$WL_XVFB_PID" 2>/dev/null; then
                wait "$WL_XVFB_PID" 2>/dev/null || true
                WL_XVFB_PID=""
                break
            fi
            # Another test may have started a screen on the same number a moment before: the screen is ours only
            # when its lock names our Xvfb (the other one's answers xwininfo too, while ours gives up).
            if DISPLAY=":$n" xwininfo -root >/dev/null 2>&1 \
                && [ "$(tr -d ' ' <"/tmp/.X$n-lock" 2>/dev/null)" = "$WL_XVFB_PID" ]; then
                export DISPLAY=":$n"
                wl_log "virtual screen $DISPLAY (Xvfb pid $WL_XVFB_PID)"
                return 0
            fi
            sleep 0.1
        done
        if [ -n "$WL_XVFB_PID" ]; then
            kill "$WL_XVFB_PID" 2>/dev/null || true
            wait "$WL_XVFB_PID" 2>/dev/null || true
            WL_XVFB_PID=""
        fi
    done
    wl_fail "no virtual screen could be started"
}

# A fresh temporary HOME for the Standalone's settings; sets WL_HOME.
wl_make_home() {
    WL_HOME=$(mktemp -d "${TMPDIR:-/tmp}/torvik-window-home.XXXXXX")
    mkdir -p "$WL_HOME/.config/TORVIK"
}

# Writes the skin name the next start reads.
wl_set_skin_file() {
    printf '%s\n' "$1" > "$WL_HOME/.config/TORVIK/skin.txt"
}

# The file menu's button ("...") in the chrome, in design pixels.
WL_FILE_MENU_X=1041 WL_FILE_MENU_Y=54

# Chooses skin i (0..1, in WL_SKIN_NAMES order) from the file menu, with the keyboard as a person could: opens the
# menu with a click, goes up from its end to "Skin" (the third item from the bottom, above "Show hints" and
# "User guide..."), opens the submenu, moves down to the skin and presses Return. Then lets the window repaint for $2
# seconds (default 1.5; 0 for a caller that waits for the new skin itself).
wl_choose_skin_from_menu() {
    local wx wy key
    read -r wx wy < <(wl_to_window "$WL_FILE_MENU_X" "$WL_FILE_MENU_Y")
    wl_press "$wx" "$wy" "$WL_WINDOW"
    sleep 1
    local keys=(Up Up Up Right) i
    for ((i = 0; i < $1; ++i)); do
        keys+=(Down)
    done
    keys+=(Return)
    for key in "${keys[@]}"; do
        xdotool key "$key"
        sleep 0.3
    done
    xdotool mousemove --window "$WL_WINDOW" 2 2
    sleep "${2:-1.5}"
}

# Starts the Standalone ($1) with HOME=$WL_HOME, its output and errors into the log $2 (default: a file of the
# library's own), and waits (at most 60 s) for its visible window; sets WL_APP_PID, WL_APP_LOG and WL_WINDOW, then
# waits (at most 15 s) until its content is painted. It starts as from a terminal or a desktop, every signal's handling
# the default: a script's background job would otherwise start it with SIGINT ignored, which it keeps.
wl_start_app() {
    local app=$1
    WL_APP_LOG=${2:-$(mktemp "${TMPDIR:-/tmp}/torvik-standalone-log.XXXXXX")}
    [ -n "${2:-}" ] || WL_OWN_LOGS+=("$WL_APP_LOG")
    env --default-signal HOME="$WL_HOME" "$app" >"$WL_APP_LOG" 2>&1 &
    WL_APP_PID=$!
    WL_WINDOW=$(wl_await_window 60 '^TORVIK$') || return 1
    wl_log "Standalone pid $WL_APP_PID, window $WL_WINDOW"
    local shot="${TMPDIR:-/tmp}/torvik-window-first.$$.png"
    wl_wait_until 15 wl_painted "$shot" || wl_log "the content was not found within 15 s of the window"
    rm -f "$shot"
}

# Whether the window's content is painted: its surround is found in a fresh screenshot into $1.
wl_painted() {
    wl_shot "$1" 2>/dev/null && wl_find_content "$1" >/dev/null 2>&1
}

# The window's place and size on the screen: "x y width height".
wl_window_geometry() {
    xwininfo -id "$WL_WINDOW" | awk '/Absolute upper-left X:/ { x = $4 } /Absolute upper-left Y:/ { y = $4 }
        /Width:/ { w = $2 } /Height:/ { h = $2 } END { print x, y, w, h }'
}

# Screenshot of the window into $1. Without a window it fails (import would wait for a click on one).
wl_shot() {
    [ -n "$WL_WINDOW" ] || { wl_fail "there is no window to take a picture of"; return 1; }
    import -window "$WL_WINDOW" "$1"
}

# One row ($2) or column of a picture as "x y r g b" lines: wl_pixels file geometry (e.g. 1268x1+0+400).
wl_pixels() {
    convert "$1" -crop "$2" +repage -depth 8 txt:- |
        sed -n 's/^\([0-9]*\),\([0-9]*\): *(\([0-9.]*\),\([0-9.]*\),\([0-9.]*\).*/\1 \2 \3 \4 \5/p'
}

# The first pixel of the listed ones (in order) that is the content's surround: dark and neutral grey (every
# channel at most 40, the channels within 6 of each other), where the window's own title bar and border are the
# skin's base (a bluish grey past 40 in GRAPHITE, light in BONE). At fractional scales the surround's one pixel blends with the plate, so no exact colour is asked for.
# Prints the pixel's field $1 (1 for x, 2 for y), -1 when there is none.
wl_first_surround() {
    awk -v f="$1" '
        function max3(a, b, c) { return a > b ? (a > c ? a : c) : (b > c ? b : c) }
        function min3(a, b, c) { return a < b ? (a < c ? a : c) : (b < c ? b : c) }
        ! found && max3($3, $4, $5) <= 40 && max3($3, $4, $5) - min3($3, $4, $5) <= 6 { print $f; found = 1 }
        END { if (! found) print -1 }'
}

# Finds the content inside the window screenshot $1 by its dark surround: scans inwards from each side. Sets
# WL_CX, WL_CY (the content's place in the window), WL_CW, WL_CH and WL_SCALE (content width / 1400).
wl_find_content() {
    local shot=$1 w h
    read -r w h <<< "$(identify -format '%w %h' "$shot")"
    local row=$((h / 2)) column=$((w / 4))
    WL_CX=$(wl_pixels "$shot" "${w}x1+0+$row" | wl_first_surround 1)
    local right
    right=$(wl_pixels "$shot" "${w}x1+0+$row" | tac | wl_first_surround 1)
    WL_CY=$(wl_pixels "$shot" "1x${h}+$column+0" | wl_first_surround 2)
    local bottom
    bottom=$(wl_pixels "$shot" "1x${h}+$column+0" | tac | wl_first_surround 2)
    if [ "$WL_CX" -lt 0 ] || [ "$WL_CY" -lt 0 ] || [ "$right" -le "$WL_CX" ] || [ "$bottom" -le "$WL_CY" ]; then
        wl_fail "the content's surround was not found in $shot"
        return 1
    fi
    WL_CW=$((right - WL_CX + 1))
    WL_CH=$((bottom - WL_CY + 1))
    WL_SCALE=$(awk -v w="$WL_CW" -v d="$WL_DESIGN_WIDTH" 'BEGIN { printf "%.5f", w / d }')
    wl_log "content at ($WL_CX, $WL_CY) size ${WL_CW}x$WL_CH in a ${w}x$h window, scale $WL_SCALE"
}

# Window pixel of a design coordinate: wl_to_window x y -> "wx wy".
wl_to_window() {
    awk -v x="$1" -v y="$2" -v s="$WL_SCALE" -v ox="$WL_CX" -v oy="$WL_CY" \
        'BEGIN { printf "%d %d\n", ox + x * s + 0.5, oy + y * s + 0.5 }'
}

# The geometry (WxH+X+Y) in the window of a design rectangle x y w h.
wl_design_rect() {
    awk -v x="$1" -v y="$2" -v w="$3" -v h="$4" -v s="$WL_SCALE" -v ox="$WL_CX" -v oy="$WL_CY" \
        'BEGIN { printf "%dx%d+%d+%d\n", w * s, h * s, ox + x * s + 0.5, oy + y * s + 0.5 }'
}

# Clicks the window at a design coordinate, then lets the page settle (its animations run at most half a second).
wl_click_design() {
    local wx wy
    read -r wx wy < <(wl_to_window "$1" "$2")
    wl_press "$wx" "$wy" "$WL_WINDOW"
    sleep "${3:-1}"
    # Away from the controls, so no hover highlight stays in the next screenshot.
    xdotool mousemove --window "$WL_WINDOW" 2 2
    sleep 0.3
}

# Clicks tab i (0..4).
wl_click_tab() {
    wl_click_design "$(wl_tab_x "$1")" "$WL_TAB_Y"
}

# wl_area_change <reference crop> <shot> x y w h: takes a fresh screenshot into <shot> and prints the RMSE between the
# reference and the shot's design rectangle.
wl_area_change() {
    local reference=$1 shot=$2
    shift 2
    wl_shot "$shot"
    convert "$shot" -crop "$(wl_design_rect "$@")" +repage "${shot%.png}-area.png"
    wl_rmse "$reference" "${shot%.png}-area.png"
}

# The week ring's area on SKY in design pixels (centre (700, 329), radius 153), and the place on its rim where a
# double click turns it over.
WL_RING_AREA=(535 164 330 330)
WL_RING_RIM=(568 253)

# Crops the page area of screenshot $1 into $2.
wl_crop_page() {
    convert "$1" -crop "$(wl_design_rect $WL_PAGE_X $WL_PAGE_Y $WL_PAGE_W $WL_PAGE_H)" +repage "$2"
}

# Normalised RMSE (0..1) between two pictures of one size.
wl_rmse() {
    { compare -metric RMSE "$1" "$2" null: 2>&1 || true; } | sed -n 's/.*(\([0-9.e-]*\)).*/\1/p'
}

# Standard deviation (0..1) of a picture's pixels: near 0 for a blank one.
wl_spread() {
    convert "$1" -colorspace Gray -format '%[fx:standard_deviation]' info:
}

# wl_drawn <window> <shot>: whether the window is drawn (not blank) in a fresh screenshot of it into <shot>. A window
# that has just shown may not be painted yet on a busy machine: wait for this with wl_wait_until.
wl_drawn() {
    import -window "$1" "$2" 2>/dev/null && awk -v s="$(wl_spread "$2")" 'BEGIN { exit !(s > 0.05) }'
}

# The mean colour "r g b" (0..255) of a design rectangle x y w h in screenshot $1.
wl_mean_colour() {
    convert "$1" -crop "$(wl_design_rect "$2" "$3" "$4" "$5")" +repage -scale '1x1!' -depth 8 txt:- |
        sed -n 's/^0,0: *(\([0-9.]*\),\([0-9.]*\),\([0-9.]*\).*/\1 \2 \3/p' | awk '{ printf "%d %d %d\n", $1, $2, $3 }'
}

# Distance between two colours "r g b" (largest channel difference).
wl_colour_distance() {
    awk -v a="$1" -v b="$2" 'BEGIN { split(a, p, " "); split(b, q, " "); d = 0;
        for (i = 1; i <= 3; ++i) { v = p[i] - q[i]; if (v < 0) v = -v; if (v > d) d = v }; print d }'
}

# Waits at most $1 seconds for the Standalone to end; sets WL_EXIT_CODE (empty when it still runs) and fails when it
# did not end. Not in a subshell: only this shell can wait for the Standalone's exit code.
wl_wait_for_exit() {
    local limit=$1 i
    WL_EXIT_CODE=""
    for i in $(seq 1 $((limit * 10))); do
        if ! kill -0 "$WL_APP_PID" 2>/dev/null; then
            WL_EXIT_CODE=0
            wait "$WL_APP_PID" || WL_EXIT_CODE=$?
            WL_APP_PID=""
            return 0
        fi
        sleep 0.1
    done
    wl_report_app "it did not end within $limit s"
    return 1
}

# Closes the window with its own close button (top right of the title bar; a bare Xvfb has no window manager to ask)
# and waits at most $1 seconds (default 10) for the Standalone to end; sets WL_EXIT_CODE. Fails when it hangs.
# Not in a subshell: only this shell can wait for the Standalone's exit code.
wl_close_app() {
    local limit=${1:-10} w
    w=$(xwininfo -id "$WL_WINDOW" | awk '/Width:/ { print $2 }')
    wl_press $((w - 20)) $((WL_CY / 2)) "$WL_WINDOW"
    # A press that lands while a dialog just closed is still letting go of the pointer (its modal state ending, on a
    # busy machine) goes to that dialog, as it would for a person, who then clicks again: so does the test, once.
    local i
    for i in $(seq 1 50); do
        kill -0 "$WL_APP_PID" 2>/dev/null || break
        sleep 0.1
    done
    if kill -0 "$WL_APP_PID" 2>/dev/null && ! wl_app_ended; then
        wl_log "the Standalone still runs 5 s after its close button was pressed: pressed again"
        wl_press $((w - 20)) $((WL_CY / 2)) "$WL_WINDOW" 2>/dev/null || true
    fi
    wl_wait_for_exit "$limit" || wl_fail "the Standalone did not end within $limit s of its window's close button"
}

# A window manager's part on the bare virtual screen (window-manager.py): wl_hold_wm_atoms makes the atoms a window
# manager makes and keeps them while the screen lives (call it before the Standalone starts, which looks them up
# then); wl_wm_close <window> closes a window as a window manager's close does, with WM_DELETE_WINDOW, and fails when
# the window does not take it.
wl_hold_wm_atoms() {
    local said i
    said=$(mktemp "${TMPDIR:-/tmp}/torvik-atoms.XXXXXX")
    python3 "$WL_LIB_DIR/window-manager.py" hold-atoms >"$said" &
    WL_ATOMS_PID=$!
    for i in $(seq 1 100); do
        grep -q 'atoms made' "$said" && break
        sleep 0.1
    done
    rm -f "$said"
    [ "$i" -lt 100 ] || wl_fail "the window manager's atoms were not made"
}

wl_wm_close() {
    python3 "$WL_LIB_DIR/window-manager.py" close "$1"
}

# wl_shows <title>: whether a window whose title matches shows. wl_gone <title>: whether none does, waiting at most
# five seconds.
wl_shows() {
    local found
    found=$(wl_windows "$1") && [ -n "$found" ]
}

wl_gone() {
    wl_wait_until 5 wl_not_shown "$1"
}

# wl_not_shown <title>: whether no window whose title matches shows (a search that failed says nothing).
wl_not_shown() {
    local found
    found=$(wl_windows "$1") && [ -z "$found" ]
}

# Stops whatever of ours still runs (the Standalone, the atoms' keeper, twm, then the virtual screen) and removes the
# temporary HOME.
wl_cleanup() {
    wl_stop_load
    if [ -n "$WL_APP_PID" ] && kill -0 "$WL_APP_PID" 2>/dev/null; then
        kill "$WL_APP_PID" 2>/dev/null || true
        wait "$WL_APP_PID" 2>/dev/null || true
    fi
    if [ -n "$WL_TWM_PID" ] && kill -0 "$WL_TWM_PID" 2>/dev/null; then
        kill "$WL_TWM_PID" 2>/dev/null || true
        wait "$WL_TWM_PID" 2>/dev/null || true
    fi
    [ -n "$WL_TWM_RC" ] && rm -f "$WL_TWM_RC"
    if [ -n "$WL_ATOMS_PID" ] && kill -0 "$WL_ATOMS_PID" 2>/dev/null; then
        kill "$WL_ATOMS_PID" 2>/dev/null || true
        wait "$WL_ATOMS_PID" 2>/dev/null || true
    fi
    if [ -n "$WL_XVFB_PID" ] && kill -0 "$WL_XVFB_PID" 2>/dev/null; then
        kill "$WL_XVFB_PID" 2>/dev/null || true
        wait "$WL_XVFB_PID" 2>/dev/null || true
    fi
    [ -n "$WL_HOME" ] && rm -rf "$WL_HOME"
    [ "${#WL_OWN_LOGS[@]}" -eq 0 ] || rm -f "${WL_OWN_LOGS[@]}"
    WL_APP_PID="" WL_XVFB_PID="" WL_HOME="" WL_ATOMS_PID="" WL_TWM_PID="" WL_TWM_RC="" WL_OWN_LOGS=()
}

# Starts twm on the virtual screen, a window manager that frames the windows, with the fonts every X server holds (its
# default ones may be missing) and windows placed where they ask; its output goes to $1. Sets WL_TWM_PID; wl_cleanup
# stops it.
wl_start_twm() {
    WL_TWM_RC=$(mktemp "${TMPDIR:-/tmp}/torvik-twmrc.XXXXXX")
    cat > "$WL_TWM_RC" <<'EOF'
UsePPosition "on"
RandomPlacement
NoGrabServer
TitleFont "fixed"
ResizeFont "fixed"
MenuFont "fixed"
IconFont "fixed"
IconManagerFont "fixed"
EOF
    LC_ALL=C twm -f "$WL_TWM_RC" >"$1" 2>&1 &
    WL_TWM_PID=$!
}

# The SAVE button of the patch bar, in design pixels.
WL_SAVE_X=925 WL_SAVE_Y=54

# wl_save_typed <name> [at once]: clicks SAVE and types the name, then Return, without a click in the box's field:
# once the "Save patch" box shows, or with "at once" in the same breath as the click. The content must have been found.
wl_save_typed() {
    local wx wy
    read -r wx wy < <(wl_to_window "$WL_SAVE_X" "$WL_SAVE_Y")
    if [ "${2:-}" = "at once" ]; then
        wl_press "$wx" "$wy" "$WL_WINDOW"
        xdotool type --delay 40 "$1"
    else
        wl_press "$wx" "$wy" "$WL_WINDOW"
        wl_await_window 20 '^Save patch$' maybe >/dev/null || true
        sleep 0.5
        xdotool type --delay 40 "$1"
    fi
    xdotool key Return
}

# The files below the temporary home's Documents with their sums, one a line: what the dialogs may write into.
wl_documents_listing() {
    (cd "$WL_HOME/Documents" && find . -type f -exec md5sum {} + | sort)
}

# Double-clicks the window at a design coordinate, then moves the pointer off the controls and lets the page settle.
wl_double_click_design() {
    local wx wy
    read -r wx wy < <(wl_to_window "$1" "$2")
    wl_press_twice "$wx" "$wy" "$WL_WINDOW"
    sleep "${3:-1.5}"
    xdotool mousemove --window "$WL_WINDOW" 2 2
    sleep 0.3
}

# The ids of the screen's top-level windows that are shown, one a line, sorted.
wl_shown_windows() {
    xwininfo -root -children | sed -n 's/^ *\(0x[0-9a-f]*\) .*/\1/p' | while read -r id; do
        # grep reads to the end: one that stopped at its match could leave xwininfo writing into a closed pipe.
        if xwininfo -id "$id" 2>/dev/null | grep 'Map State: IsViewable' >/dev/null; then
            echo "$id"
        fi
    done | sort
}

# The screen place of a window: "x y w h"; nothing, and a failure, when the window is gone.
wl_window_area() {
    local info
    info=$(xwininfo -id "$1" 2>/dev/null) || return 1
    awk '/Absolute upper-left X:/ { x = $4 } /Absolute upper-left Y:/ { y = $4 }
        /Width:/ { w = $2 } /Height:/ { h = $2 } END { print x, y, w, h }' <<< "$info"
}

# wl_new_window <windows shown before>: the largest window shown since then that is still there, waiting up to three
# seconds for one; nothing when none came. A popup can be preceded by a window that shows for a moment and goes.
wl_new_window() {
    local before=$1 id area w h largest="" largest_size=0 tries
    for ((tries = 0; tries < 30; tries++)); do
        while read -r id; do
            [ -n "$id" ] || continue
            area=$(wl_window_area "$id") || continue
            read -r _ _ w h <<< "$area"
            if [ $((w * h)) -gt "$largest_size" ]; then
                largest=$id
                largest_size=$((w * h))
            fi
        done < <(comm -13 <(echo "$before") <(wl_shown_windows))
        if [ -n "$largest" ]; then
            echo "$largest"
            return 0
        fi
        sleep 0.1
    done
}

# The screen rectangle "x y w h" of a design rectangle x y w h in the window.
wl_design_to_screen() {
    local ax ay
    read -r ax ay _ _ < <(wl_window_area "$WL_WINDOW")
    awk -v x="$1" -v y="$2" -v w="$3" -v h="$4" -v s="$WL_SCALE" -v ox="$((ax + WL_CX))" -v oy="$((ay + WL_CY))" \
        'BEGIN { printf "%d %d %d %d\n", ox + x * s + 0.5, oy + y * s + 0.5, w * s + 0.5, h * s + 0.5 }'
}

# The gap in pixels between two rectangles "x y w h" (0 when they touch or overlap).
wl_gap() {
    awk -v a="$1" -v b="$2" 'BEGIN { split(a, p, " "); split(b, q, " ");
        dx = q[1] - (p[1] + p[3]); if (p[1] - (q[1] + q[3]) > dx) dx = p[1] - (q[1] + q[3]); if (dx < 0) dx = 0;
        dy = q[2] - (p[2] + p[4]); if (p[2] - (q[2] + q[4]) > dy) dy = p[2] - (q[2] + q[4]); if (dy < 0) dy = 0;
        print (dx > dy ? dx : dy) }'
}

# Opens the file menu and runs its item n (1 = the first selectable item) with the keyboard, as a person could: a
# click, then down to the item. $2 is the pause in seconds after the click that opens it (default 1), a fifth of it
# between keys. The content must have been found (wl_find_content).
wl_menu_item() {
    local wx wy i pause=${2:-1}
    read -r wx wy < <(wl_to_window "$WL_FILE_MENU_X" "$WL_FILE_MENU_Y")
    wl_press "$wx" "$wy" "$WL_WINDOW"
    sleep "$pause"
    for ((i = 0; i < $1; ++i)); do
        xdotool key Down
        sleep "$(awk -v p="$pause" 'BEGIN { print p / 5 }')"
    done
    xdotool key Return
    xdotool mousemove --window "$WL_WINDOW" 2 2
}

# Chooses the first file the newest file dialog lists (the pack, alone in the folder it starts in) with a double click
# on its row; $1 is the list of windows shown before the dialog.
wl_choose_first_file() {
    local dialog x y
    dialog=$(wl_new_window "$1")
    [ -n "$dialog" ] || { wl_fail "no file dialog appeared"; return 1; }
    read -r x y _ _ < <(wl_window_area "$dialog")
    wl_press_twice $((x + 104)) $((y + 94))
    xdotool mousemove 10 10
}

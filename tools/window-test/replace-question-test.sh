#!/usr/bin/env bash
# "Replace that file?" over the pack export, raised fifty times in a real window in the graphite skin: each time its
# sentence and its two buttons must be drawn, not its title alone. A user saves a patch (typed into the save box), then
# "Export your patches as a pack..." is run five times per start, the pack named after a file already in Documents;
# in each of its file dialogs Return asks the question five times (Escape answers it). Two starts, the first on the
# bare screen, the second under twm: fifty questions. Each question's picture is measured by rows: the band of the
# sentence and the band of the buttons must hold ink (pixels far from the window's ground), the window tall enough
# for both; a question not drawn whole within five seconds has its picture kept. The count drawn whole is reported.
# Usage: replace-question-test.sh <Standalone executable> <folder for the screenshots>
set -Eeuo pipefail
trap 'wl_step_failed $? $LINENO "$BASH_COMMAND"' ERR

app=${1:?usage: replace-question-test.sh <Standalone executable> <screenshot folder>}
shots=${2:?usage: replace-question-test.sh <Standalone executable> <screenshot folder>}
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=SCRIPTDIR/window-lib.sh
source "$here/window-lib.sh"

wl_require "$app" Xvfb xdotool xwininfo import convert identify twm

rm -rf "$shots"
mkdir -p "$shots"
trap wl_cleanup EXIT

failures=0
asked=0
whole=0
# Two rounds of five a start in CI (twenty questions); TORVIK_REPLACE_QUESTION_ROUNDS=5 asks fifty, as when the
# question drawn as a title alone was looked for.
ROUNDS_PER_START=${TORVIK_REPLACE_QUESTION_ROUNDS:-2} TRIES_PER_ROUND=5
PACK_TITLE='^Export your patches as a pack$' QUESTION_TITLE='^Replace that file[?]$'
# ink_share <picture> <from> <to>: the share of the pixels in that band of rows (fractions of the height) that differ
# from the window's ground (its pixel at 4,4) by more than 60 in a channel.
ink_share() {
    local w h y0 y1
    read -r w h < <(identify -format '%w %h' "$1")
    y0=$(awk -v h="$h" -v f="$2" 'BEGIN { printf "%d", h * f }')
    y1=$(awk -v h="$h" -v f="$3" 'BEGIN { printf "%d", h * f }')
    convert "$1" \( +clone -crop 1x1+4+4 +repage -scale "${w}x$h!" \) -compose difference -composite \
        -crop "${w}x$((y1 - y0))+0+$y0" +repage -separate -evaluate-sequence max -threshold 23.5% \
        -format '%[fx:mean]' info:
}

# drawn_whole <window> <picture>: takes the question's picture; whether it is tall enough for a sentence and buttons
# below its title, with ink in the sentence's band (38 to 62 % of its height) and in the buttons' (72 to 97 %).
# A drawn question has some 11 % and 1.5 % there; a title alone has none.
drawn_whole() {
    import -window "$1" "$2" 2>/dev/null || return 1
    local h sentence buttons
    h=$(identify -format '%h' "$2")
    [ "$h" -ge 110 ] || return 1
    sentence=$(ink_share "$2" 0.38 0.62)
    buttons=$(ink_share "$2" 0.72 0.97)
    awk -v s="$sentence" -v b="$buttons" 'BEGIN { exit !(s > 0.02 && b > 0.004) }'
}

# the_file_dialog <manifest window>: the pack's file dialog, which bears the manifest's title: a window of that title
# other than the manifest's.
the_file_dialog() {
    local id
    for id in $(xdotool search --onlyvisible --name "$PACK_TITLE" 2>/dev/null); do
        [ "$id" != "$1" ] && { echo "$id"; return 0; }
    done
    return 1
}

# round <where> <n>: one pack export, its question asked TRIES_PER_ROUND times.
round() {
    local where=$1 n=$2 manifest dialog question try
    wl_menu_item 3
    manifest=$(wl_await_window 20 "$PACK_TITLE" maybe) || true
    [ -n "$manifest" ] || { wl_check "$where, round $n: the pack's dialog opened" false; return 0; }
    sleep 0.3
    xdotool type --delay 30 Night
    xdotool key Return
    dialog=""
    wl_wait_until 20 the_file_dialog "$manifest" >/dev/null && dialog=$(the_file_dialog "$manifest")
    [ -n "$dialog" ] || { wl_check "$where, round $n: the pack's file dialog opened" false; return 0; }
    sleep 0.5
    for ((try = 1; try <= TRIES_PER_ROUND; ++try)); do
        xdotool key Return
        question=$(wl_await_window 10 "$QUESTION_TITLE" maybe) || true
        asked=$((asked + 1))
        if [ -z "$question" ]; then
            wl_check "$where, round $n, try $try: the question was asked" false
            continue
        fi
        local picture="$shots/question-$asked.png"
        if wl_wait_until 5 drawn_whole "$question" "$picture"; then
            whole=$((whole + 1))
            rm -f "$picture"
        else
            wl_check "$where, round $n, try $try: the question was drawn whole (its picture: $picture)" false
        fi
        xdotool key Escape
        wl_gone "$QUESTION_TITLE" || wl_check "$where, round $n, try $try: Escape ended the question" false
    done
    xdotool key Escape
    wl_check "$where, round $n: Escape ended the pack's file dialog" wl_gone "$PACK_TITLE"
}

# start <where>: one start in graphite, a patch saved, then the rounds.
start() {
    local where=$1 r
    wl_make_home
    mkdir -p "$WL_HOME/Documents"
    printf '{}\n' > "$WL_HOME/Documents/Night.json"
    wl_set_skin_file GRAPHITE
    wl_start_app "$app" "$shots/standalone-${where// /-}.log"
    wl_shot "$shots/window-${where// /-}.png"
    wl_find_content "$shots/window-${where// /-}.png"

    # A patch of the user's own, for the pack to hold.
    wl_save_typed Glow
    wl_check "$where: a patch was saved" wl_wait_until 10 test -f "$WL_HOME/.config/TORVIK/Presets/Glow.torvikpreset"
    sleep 0.5

    for ((r = 1; r <= ROUNDS_PER_START; ++r)); do
        round "$where" "$r"
    done
    wl_check "$where: the pack file is as it was" test "$(cat "$WL_HOME/Documents/Night.json")" = '{}'
    wl_close_app 30
    wl_check "$where: the Standalone ended with exit code $WL_EXIT_CODE" test "$WL_EXIT_CODE" = 0
    rm -rf "$WL_HOME"
    WL_HOME=""
}

wl_start_display
start "no window manager"
wl_start_twm "$shots/twm.log"
sleep 1
start "twm"

echo "\"Replace that file?\" was drawn whole $whole of $asked times"
wl_check "all $asked questions were drawn whole" test "$whole" -eq "$asked"
wl_check "$((2 * ROUNDS_PER_START * TRIES_PER_ROUND)) questions were asked" test "$asked" -eq $((2 * ROUNDS_PER_START * TRIES_PER_ROUND))
if [ "$failures" -gt 0 ]; then
    echo "$failures check(s) failed; screenshots in $shots" >&2
    exit 1
fi
echo "All replace-question checks passed; screenshots in $shots"

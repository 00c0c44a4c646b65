#!/usr/bin/env bash
# Long file work in the built Standalone's real window, as a person would do it, on a virtual screen of its own:
# - Escape right after a file dialog: installs a pack of 1,024 patches chosen in the file dialog and, a moment after
#   the dialog closed, presses Escape with no click in between; the install must stop with nothing left behind.
#   The same for an export of the user's patches as a pack (the pack's and the file's dialogs answered with Return).
# - A second job while one runs: starts the install again and, while it runs, asks for an export and for a second
#   install; each is refused with a message, and the first install ends whole (all 1,024 patches in place).
# - Escape in the search field: on the PATCHES page, the install started again, the search field clicked and given
#   text while it runs; Escape there must stop the install (nothing left behind) and leave the search as it was, which
#   the next Escape clears.
# - The export counts what the library lists: with 1,024 patches and six hidden preset files beside them, the export
#   must write a pack of the 1,024, none of the hidden ones, with no message.
# A job that ended before Escape or the second request came (a fast machine) is said, and is no failure.
# With --both-skins (a manual run) it does all of it in each skin and also asks for an export of more patches than a
# pack holds, keeping a screenshot of every message for a look at how they are drawn.
# Usage: file-jobs-test.sh <Standalone executable> <folder for the screenshots> [--both-skins]
set -Eeuo pipefail

app=${1:?usage: file-jobs-test.sh <Standalone executable> <screenshot folder> [--both-skins]}
shots=${2:?usage: file-jobs-test.sh <Standalone executable> <screenshot folder> [--both-skins]}
both=${3:-}
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=SCRIPTDIR/window-lib.sh
source "$here/window-lib.sh"
trap 'wl_step_failed $? $LINENO "$BASH_COMMAND"' ERR

wl_require "$app" Xvfb xdotool xwininfo import convert identify python3

rm -rf "$shots"
mkdir -p "$shots"
trap wl_cleanup EXIT

failures=0
# The status line in design pixels.
STATUS=(54 751 1292 22)
# The patch browser's search field on the PATCHES page (tab 3), in design pixels, and its centre.
SEARCH=(1001 147 240 18)
SEARCH_AT=(1121 156)
PACK_PATCHES=1024
EXPORTED="My TORVIK patches.json"

# A home holding $1 user presets and a pack file of PACK_PATCHES patches where the file dialogs start, each with
# some bulk (the pack is near the 16 MiB a pack may take), so that the jobs take a while to read them.
make_home() {
    wl_make_home
    python3 - "$WL_HOME" "$1" "$PACK_PATCHES" <<'EOF'
import json, os, sys
home, presets_count, pack_count = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
presets = os.path.join(home, ".config", "TORVIK", "Presets")
os.makedirs(presets, exist_ok=True)
bulk = "".join('<NOTE id="n%d" text="kept as it was written"/>' % i for i in range(1500))
for i in range(1, presets_count + 1):
    with open(os.path.join(presets, "Sketch %d.torvikpreset" % i), "w") as f:
        f.write('<SORVANE name="Sketch %d"><PARAM id="gravity" value="%f"/>%s</SORVANE>' % (i, (i % 100) / 100.0, bulk))
pack = {"format": "wendmark-pack", "version": 1, "product": "TORVIK", "pack": {"name": "Thousand", "author": "Tester"},
        "patches": [{"name": "Pad %d" % i, "parameters": {"gravity": (i % 100) / 100.0, "moonOn": "On"},
                     "notes": "A long note the install passes over. " * 360} for i in range(pack_count)]}
with open(os.path.join(home, "Thousand.json"), "w") as f:
    json.dump(pack, f, indent=2)
EOF
}

presets_folder() {
    echo "$WL_HOME/.config/TORVIK/Presets"
}

# What a stopped job could leave behind, one path a line, for a comparison before and after it: the presets folder
# and the home's own files (where the dialogs start), hidden ones included.
home_listing() {
    (cd "$WL_HOME" && { find .config/TORVIK/Presets; find . -maxdepth 1 ! -name . ! -name .config; } | sort)
}

# Whether no install is under way on the disk (no unfinished pack folder).
no_install_under_way() {
    ! compgen -G "$(presets_folder)/.installing-*" >/dev/null
}

# Whether the pack's folder holds every patch and no install is under way.
pack_whole() {
    no_install_under_way && [ "$(find "$(presets_folder)/Thousand" -name '*.torvikpreset' 2>/dev/null | wc -l)" \
        -eq "$PACK_PATCHES" ]
}

# Whether the status line shows text (the job's count) in a fresh screenshot.
count_shown() {
    wl_shot "$shots/.now.png"
    convert "$shots/.now.png" -crop "$(wl_design_rect "${STATUS[@]}")" +repage "$shots/.status.png"
    awk -v s="$(wl_spread "$shots/.status.png")" 'BEGIN { exit !(s > 0.05) }'
}

# A window whose title matches $1, waiting at most $2 seconds; its id, or nothing. With $3 "maybe", one that may rightly
# not come.
window_named() {
    wl_await_window "$2" "$1" "${3:-}" || true
}

# answer_message <title> <shot name>: a message of that title must show; keeps its picture, then presses Return in it
# and checks it closes.
answer_message() {
    local title=$1 name=$2 id i
    id=$(window_named "^$title\$" 20)
    wl_check "a message \"$title\" shows" [ -n "$id" ]
    [ -n "$id" ] || return 0
    sleep 0.5
    import -window "$id" "$shots/$name.png"
    xdotool key --window "$id" Return 2>/dev/null || xdotool key Return
    for i in $(seq 1 50); do
        wl_shows "^$title\$" || break
        sleep 0.1
    done
    wl_check "the message \"$title\" closes with Return" test "$i" -lt 50
}

# Whether an install is under way on the disk (its unfinished pack folder is there).
install_under_way() {
    ! no_install_under_way
}

# Whether the thing at $1 was last changed (an install's pack folder moved into place, an export written) before the
# time $2 (seconds since 1970, with a fraction).
changed_before() {
    awk -v c="$(stat -c %.9Z "$1")" -v p="$2" 'BEGIN { exit !(c < p) }'
}

# Escape right after the install's file dialog: the install stops and leaves the home as it was. Escape comes a moment
# after the dialog closed, with no click between, while the job reads the pack or writes its presets.
escape_stops_install() {
    local skin=$1 before windows pressed
    before=$(home_listing)
    windows=$(wl_shown_windows)
    wl_menu_item 2 # Import a patch or a pack...
    wl_choose_first_file "$windows"
    sleep 0.3
    pressed=$(date +%s.%N)
    xdotool key Escape
    wl_shot "$shots/$skin-installing.png"
    sleep 1
    wl_wait_until 60 no_install_under_way || true
    if [ -d "$(presets_folder)/Thousand" ] && changed_before "$(presets_folder)/Thousand" "$pressed"; then
        wl_log "$skin: the pack was installed before Escape came; not checked"
        rm -rf "$(presets_folder)/Thousand"
        return 0
    fi
    wl_check "$skin: Escape right after the dialog stopped the install, nothing left behind" \
        [ "$(home_listing)" = "$before" ]
    wl_shot "$shots/$skin-install-stopped.png"
    rm -rf "$(presets_folder)/Thousand"
}

# Escape right after the export's dialogs: the export stops and writes nothing.
escape_stops_export() {
    local skin=$1 before
    before=$(home_listing)
    wl_menu_item 3 # Export your patches as a pack...
    local manifest
    manifest=$(window_named '^Export your patches as a pack$' 20)
    wl_check "$skin: the pack's dialog shows" [ -n "$manifest" ]
    sleep 0.5
    xdotool key Return # the pack as offered
    sleep 1.5
    xdotool key Return # the file as offered
    sleep 0.3
    local pressed
    pressed=$(date +%s.%N)
    xdotool key Escape
    wl_shot "$shots/$skin-exporting.png"
    # The stop is said in the status line; the export's file is never written afterwards.
    sleep 3
    if [ -f "$WL_HOME/$EXPORTED" ] && changed_before "$WL_HOME/$EXPORTED" "$pressed"; then
        wl_log "$skin: the export was written before Escape came; not checked"
    else
        wl_check "$skin: Escape right after the dialogs stopped the export, nothing written" \
            [ "$(home_listing)" = "$before" ]
    fi
    wl_shot "$shots/$skin-export-stopped.png"
    wl_wait_until 60 eval '! count_shown' || true
    rm -f "$WL_HOME/$EXPORTED"
}

# Escape with the keys in the search field, holding text, while an install runs: the install stops and leaves the home
# as it was, and the search keeps its text until the next Escape.
escape_in_search_stops_install() {
    local skin=$1 before windows pressed wx wy
    rm -rf "$(presets_folder)/Thousand"
    wl_click_tab 3 # PATCHES
    before=$(home_listing)
    windows=$(wl_shown_windows)
    wl_menu_item 2 # Import a patch or a pack...
    wl_choose_first_file "$windows"
    read -r wx wy < <(wl_to_window "${SEARCH_AT[@]}")
    wl_press "$wx" "$wy" "$WL_WINDOW"
    xdotool type --delay 20 Pad
    pressed=$(date +%s.%N)
    xdotool key Escape
    sleep 0.5
    wl_shot "$shots/$skin-search-escape.png"
    wl_wait_until 60 no_install_under_way || true
    if [ -d "$(presets_folder)/Thousand" ] && changed_before "$(presets_folder)/Thousand" "$pressed"; then
        wl_log "$skin: the pack was installed before Escape came; not checked"
        rm -rf "$(presets_folder)/Thousand"
        xdotool key Escape
        wl_click_tab 0
        return 0
    fi
    wl_check "$skin: Escape in the search field stopped the install, nothing left behind" \
        [ "$(home_listing)" = "$before" ]
    # The search field as the stop left it (its text, the keys in it), then after one more Escape (cleared).
    wl_shot "$shots/.now.png"
    convert "$shots/.now.png" -crop "$(wl_design_rect "${SEARCH[@]}")" +repage "$shots/$skin-search-kept.png"
    xdotool key Escape
    # The field repainted cleared: waited for, since a busy machine paints later than half a second.
    wl_check "$skin: the search kept its text through the Escape that stopped the install, and the next one cleared it" \
        wl_wait_until 10 search_cleared "$skin"
    rm -rf "$(presets_folder)/Thousand"
    wl_click_tab 0
}

# search_cleared <skin>: a fresh screenshot's search field differs from the one kept through the stop.
search_cleared() {
    wl_shot "$shots/.now.png"
    convert "$shots/.now.png" -crop "$(wl_design_rect "${SEARCH[@]}")" +repage "$shots/$1-search-cleared.png"
    awk -v d="$(wl_rmse "$shots/$1-search-kept.png" "$shots/$1-search-cleared.png")" 'BEGIN { exit !(d > 0.02) }'
}

# With 1,024 patches and six hidden preset files beside them, the export writes the 1,024 the browser lists and no
# hidden one, without a message.
export_counts_what_the_library_lists() {
    local skin=$1 id
    python3 - "$(presets_folder)" <<'EOF2'
import glob, os, sys
folder = sys.argv[1]
listed = len(glob.glob(os.path.join(folder, "*.torvikpreset")))
for i in range(listed + 1, 1025):
    with open(os.path.join(folder, "Sketch %d.torvikpreset" % i), "w") as f:
        f.write('<SORVANE name="Sketch %d"><PARAM id="gravity" value="0.5"/></SORVANE>' % i)
for i in range(6):
    with open(os.path.join(folder, ".Sketch %d.torvikpreset" % i), "w") as f:
        f.write('<SORVANE name="hidden"><PARAM id="gravity" value="0.5"/></SORVANE>')
EOF2
    rm -f "$WL_HOME/$EXPORTED"
    wl_menu_item 3 # Export your patches as a pack...
    id=$(window_named '^(Could not export your patches|Export your patches as a pack)$' 20)
    wl_check "$skin: the pack's dialog shows for 1,024 patches beside hidden files" \
        test "$(xdotool getwindowname "$id" 2>/dev/null)" = "Export your patches as a pack"
    sleep 0.5
    xdotool key Return # the pack as offered
    sleep 1.5
    xdotool key Return # the file as offered
    wl_wait_until 120 test -f "$WL_HOME/$EXPORTED" || true
    sleep 1
    wl_check "$skin: no message refused the export" \
        wl_not_shown '^Could not export your patches$'
    wl_check "$skin: the pack holds the 1,024 patches the library lists and no hidden one" python3 - \
        "$WL_HOME/$EXPORTED" <<'EOF2'
import json, sys
names = [patch["name"] for patch in json.load(open(sys.argv[1], encoding="utf-8"))["patches"]]
sys.exit(0 if len(names) == 1024 and not any(name.startswith(".") for name in names) else 1)
EOF2
    rm -f "$WL_HOME/$EXPORTED"
}

# A second export and a second install while an install runs are refused; the running install ends whole. The menu
# is opened as soon as the install's dialog closed; an install that ended first leaves the check undone (said).
second_jobs_refused() {
    local skin=$1 windows id
    windows=$(wl_shown_windows)
    wl_menu_item 2
    wl_choose_first_file "$windows"
    sleep 0.2
    wl_menu_item 3 0.15 # at once: an export, refused before its dialogs
    id=$(window_named '^(Could not export your patches|Export your patches as a pack)$' 10)
    if [ -n "$id" ] && [ "$(xdotool getwindowname "$id")" = "Export your patches as a pack" ]; then
        wl_log "$skin: the install ended before the export was asked for; not checked"
        xdotool key --window "$id" Escape 2>/dev/null || xdotool key Escape
    else
        answer_message "Could not export your patches" "$skin-export-refused"
    fi
    if install_under_way; then
        windows=$(wl_shown_windows)
        wl_menu_item 2 0.4 # a second install, refused once its file is chosen
        wl_choose_first_file "$windows"
        id=$(window_named '^Could not install that pack$' 5 maybe)
        if [ -n "$id" ]; then
            answer_message "Could not install that pack" "$skin-install-refused"
        else
            wl_log "$skin: the install ended before the second one was asked for; not checked"
        fi
    fi
    wl_wait_until 120 pack_whole || true
    sleep 1
    wl_wait_until 60 no_install_under_way || true
    wl_check "$skin: the first install ended whole ($PACK_PATCHES patches)" pack_whole
    # A second install that went ahead (the first had ended) is taken out again.
    find "$(presets_folder)" -mindepth 1 -maxdepth 1 -type d -name 'Thousand *' -exec rm -rf {} +
}

# More saved patches than a pack holds: refused at once, with the count as the status line writes it.
too_many_refused() {
    local skin=$1
    python3 - "$(presets_folder)" <<'EOF'
import os, sys
for i in range(2000, 2000 + 30):
    with open(os.path.join(sys.argv[1], "Extra %d.torvikpreset" % i), "w") as f:
        f.write('<SORVANE name="Extra %d"><PARAM id="gravity" value="0.5"/></SORVANE>' % i)
EOF
    # Refused from the menu when the library's last scan counted them, else by the export before it reads a preset.
    wl_menu_item 3
    if id=$(window_named '^Export your patches as a pack$' 3 maybe) && [ -n "$id" ]; then
        sleep 0.5
        xdotool key Return
        sleep 1.5
        xdotool key Return
    fi
    answer_message "Could not export your patches" "$skin-too-many"
}

# A pack for another instrument, chosen in the file dialog: refused in a message once the job has read it.
foreign_pack_refused() {
    local skin=$1 windows
    python3 - "$WL_HOME/Thousand.json" <<'EOF'
import json, sys
pack = {"format": "wendmark-pack", "version": 1, "product": "Another synthesiser", "pack": {"name": "Thousand"},
        "patches": [{"name": "Pad", "parameters": {"gravity": 0.5}}]}
with open(sys.argv[1], "w") as f:
    json.dump(pack, f)
EOF
    windows=$(wl_shown_windows)
    wl_menu_item 2
    wl_choose_first_file "$windows"
    answer_message "Could not install that pack" "$skin-foreign-pack"
}

run_skin() {
    local s=$1 skin=${WL_SKIN_FILES[$1]}
    make_home 1000
    wl_set_skin_file "${WL_SKIN_NAMES[$s]}"
    wl_start_app "$app" "$shots/standalone-$skin.log"
    wl_shot "$shots/.window.png"
    wl_find_content "$shots/.window.png"

    escape_stops_install "$skin"
    escape_stops_export "$skin"
    second_jobs_refused "$skin"
    escape_in_search_stops_install "$skin"
    export_counts_what_the_library_lists "$skin"
    if [ "$both" = --both-skins ]; then
        too_many_refused "$skin"
        foreign_pack_refused "$skin"
    fi

    wl_close_app 20
    wl_check "$skin: the Standalone ended with exit code $WL_EXIT_CODE after its close button" test "$WL_EXIT_CODE" = 0
    rm -rf "$WL_HOME"
    WL_HOME=""
}

wl_start_display
run_skin 0
[ "$both" = --both-skins ] && run_skin 1
rm -f "$shots"/.now.png "$shots"/.status.png "$shots"/.window.png

if [ "$failures" -gt 0 ]; then
    echo "$failures check(s) failed; screenshots in $shots" >&2
    exit 1
fi
echo "All file job checks passed; screenshots in $shots"

#!/usr/bin/env bash
# Runs a command on a virtual screen of its own, which it starts and stops. The server picks a free display number
# itself (-displayfd), so any number of these may start at once beside each other and beside a shared screen.
# Usage: own-screen.sh command [arguments...]
set -euo pipefail

if ! command -v Xvfb >/dev/null 2>&1; then
    echo "own-screen: Xvfb is not installed (scripts/install-deps.sh installs it)" >&2
    exit 1
fi

scratch=$(mktemp -d)
server=""
cleanup() {
    if [ -n "$server" ]; then
        kill "$server" 2>/dev/null || true
        wait "$server" 2>/dev/null || true
    fi
    rm -rf "$scratch"
}
trap cleanup EXIT

# No screen saver: a test may outlast its idle minutes, and the tests that count paints want the screen as it was.
mkfifo "$scratch/display"
Xvfb -displayfd 3 -screen 0 1920x1080x24 -s 0 -nolisten tcp 3>"$scratch/display" 2>"$scratch/xvfb.log" &
server=$!
if ! read -r -t 60 number <"$scratch/display"; then
    echo "own-screen: the virtual screen did not start:" >&2
    cat "$scratch/xvfb.log" >&2
    exit 1
fi

export DISPLAY=":$number"
unset XAUTHORITY
"$@"

#!/usr/bin/env bash
# The host-lock soak: runs the host test HostLock.* (tools/host-test/HostLockTest.cpp) for a long time on each seed
# given, a few at a time. A host holding its own lock plays notes, programs, controllers and its own changes against
# the built VST3; a deadlock (threads waiting on each other's locks) or a hang prints every thread's stack and fails
# that seed, while a stretch the machine was merely slow is reported on a "SLOW:" line of the seed's log.
#
#     tools/host-test/host-lock-soak.sh [-b build] [-s seconds] [-j jobs] seed...
#     tools/host-test/host-lock-soak.sh -s 600 -j 1 11 22 33      # 10 minutes on each of three seeds, one at a time
#
# Each seed's output goes to <build>/host-lock-soak/seed-<seed>.log; the script prints one line per seed and exits
# non-zero when any seed failed.
set -u

build=build
seconds=600
jobs=1
while getopts "b:s:j:" option; do
    case "$option" in
        b) build=$OPTARG ;;
        s) seconds=$OPTARG ;;
        j) jobs=$OPTARG ;;
        *) exit 2 ;;
    esac
done
shift $((OPTIND - 1))
if [ $# -eq 0 ]; then
    set -- $((RANDOM)) $((RANDOM)) $((RANDOM))
fi

binary="$build/tools/host-test/torvik_host_tests"
if [ ! -x "$binary" ]; then
    echo "No host test at $binary: build the target torvik_host_tests first." >&2
    exit 2
fi
screen=()
if command -v xvfb-run >/dev/null 2>&1; then
    screen=(xvfb-run -a -s "-screen 0 1920x1080x24 -s 0")
fi
logs="$build/host-lock-soak"
mkdir -p "$logs"

run_seed() {
    local seed=$1 log="$logs/seed-$1.log"
    local started=$SECONDS
    # A virtual screen of its own: the framework connects to a display even without an editor, and one that another
    # program started and closes meanwhile would end the run.
    TORVIK_HOST_LOCK_SECONDS=$seconds TORVIK_HOST_LOCK_SEED=$seed \
        timeout $((seconds + 600)) "${screen[@]}" "$binary" --gtest_filter='HostLock.*' >"$log" 2>&1
    local status=$?
    local verdict=passed
    [ $status -eq 0 ] || verdict="FAILED (exit $status)"
    grep -q "^DEADLOCK" "$log" && verdict="DEADLOCKED (stacks in $log)"
    grep -q "^HANG" "$log" && verdict="HUNG (stacks in $log)"
    echo "seed $seed: $verdict after $((SECONDS - started)) s; $(grep -m1 'message rounds' "$log" | sed 's/^host lock run: //')"
    [ $status -eq 0 ]
}

echo "host-lock soak: ${seconds} s on each of the seeds $*, $jobs at a time; logs in $logs"
failed=0
running=0
for seed in "$@"; do
    run_seed "$seed" &
    running=$((running + 1))
    if [ $running -ge "$jobs" ]; then
        wait -n || failed=1
        running=$((running - 1))
    fi
done
while [ $running -gt 0 ]; do
    wait -n || failed=1
    running=$((running - 1))
done
exit $failed

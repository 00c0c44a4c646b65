#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test (unit tests and the host test that loads the VST3), then the
# sanitizer and fuzz runs (scripts/sanitizers.sh, whose builds run beside the release build's tests;
# TORVIK_SKIP_SANITIZERS=1 leaves them out).
# Tests that need a display run under xvfb-run when none is set.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
bash scripts/build.sh

sanitizers=1
[ "${TORVIK_SKIP_SANITIZERS:-0}" != "1" ] || sanitizers=0

# The instrumented builds start now, at the lowest priority, beside the release build's tests: the tests take the cores
# whenever they want them, and much of their time is spent waiting on windows and timers, which the builds fill. The
# AddressSanitizer build comes first, then its host programs (their VST3 and framework copy), then the ThreadSanitizer
# build's host programs and last its tests: each goes on beside the runs of the ones before it. Each leaves its exit
# code in build/<name>-build.rc and its output in build/<name>-build.log.
if [ "$sanitizers" = 1 ]; then
    rm -f build/asan-build.rc build/asan-host-build.rc build/tsan-host-build.rc build/tsan-build.rc
    setsid nice -n 19 bash -c '
        for name in asan asan-host tsan-host tsan; do
            TORVIK_SANITIZERS_STEP=build-$name bash scripts/sanitizers.sh >"build/$name-build.log" 2>&1
            echo $? >"build/$name-build.rc"
        done' &
    builds=$!
    trap 'kill -- -"$builds" 2>/dev/null || true' EXIT
fi

# sanitizer_build <asan|asan-host|tsan-host|tsan>: waits for that instrumented build to end; stops the run with its log
# when it failed.
sanitizer_build() {
    while [ ! -s "build/$1-build.rc" ] && kill -0 "$builds" 2>/dev/null; do
        sleep 5
    done
    if [ "$(cat "build/$1-build.rc" 2>/dev/null)" != 0 ]; then
        cat "build/$1-build.log" >&2 || true
        echo "The $1 sanitizer build failed (its log is above)." >&2
        exit 1
    fi
}

jobs=$(nproc 2>/dev/null || echo 2)
tests=0
(
    cd build
    run_ctest() {
        if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null 2>&1; then
            # No screen saver: a run may outlast its ten idle minutes, and the tests
            # that count paints want the screen as it was.
            xvfb-run -a -s "-screen 0 1920x1080x24 -s 0" ctest "$@"
        else
            ctest "$@"
        fi
    }

    # CTest runs what needs a process or a screen of its own: the desktop suites, the host tests and the window test.
    # The unit tests follow, below.
    rm -f Testing/Temporary/LastTestsFailed.log
    if run_ctest --output-on-failure -j "$jobs" -LE unit; then
        exit 0
    fi

    # The host tests load the built VST3 beside a second copy of the framework, each with its own message thread
    # and X connection, as in a real host. A host test that failed is run once more, alone; it must pass then, and
    # its first failure stays above in the log. Any other failed test fails the run at once.
    mapfile -t failed < <(sed -n 's/^[0-9]*:\(.*\)$/\1/p' Testing/Temporary/LastTestsFailed.log 2>/dev/null)
    mapfile -t host < <(ctest -N -L host | sed -n 's/^ *Test *#[0-9]*: \(.*\)$/\1/p')
    [ "${#failed[@]}" -gt 0 ] || exit 1
    for name in "${failed[@]}"; do
        if ! printf '%s\n' "${host[@]}" | grep -qxF -- "$name"; then
            exit 1
        fi
    done
    echo "Host tests failed once and are run again alone: ${failed[*]}"
    run_ctest --output-on-failure --rerun-failed
) || tests=$?

[ "$tests" = 0 ] || exit "$tests"

# The unit tests (CTest's label "unit", every test but the desktop suites) run in shards, many tests to a process, as
# the sanitizer passes run them: one process a test spent much of the pass starting the program and building what the
# first processor and editor of a process share.
desktop=$(cat build/tests/desktop-suites.txt)
bash scripts/run-shards.sh Tests build/tests/torvik_tests $((jobs * 3)) "$jobs" "-$desktop"

if [ "$sanitizers" = 1 ]; then
    sanitizer_build asan
    TORVIK_SANITIZERS_STEP=run-asan bash scripts/sanitizers.sh
    sanitizer_build asan-host
    TORVIK_SANITIZERS_STEP=run-asan-host bash scripts/sanitizers.sh
    sanitizer_build tsan-host
    TORVIK_SANITIZERS_STEP=run-tsan-host bash scripts/sanitizers.sh
    sanitizer_build tsan
    wait "$builds" || true
    trap - EXIT
    TORVIK_SANITIZERS_STEP=run-tsan bash scripts/sanitizers.sh
fi

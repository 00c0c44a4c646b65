#!/usr/bin/env bash
# The robustness runs, with clang 14: the unit tests under AddressSanitizer and UndefinedBehaviorSanitizer (build-asan,
# which also holds the libFuzzer harnesses; all but a few slow painting checks, listed below), each harness for a
# bounded time on its corpus, and the tests that cross threads under ThreadSanitizer (build-tsan). Only what each run
# needs is built: the test executable and the harnesses, not the plug-in formats; the ThreadSanitizer build's test
# executable holds the threaded tests only. Usage: scripts/sanitizers.sh [seconds per fuzz harness, default 15]
# TORVIK_SANITIZERS_STEP=build only builds, =run only runs what is built (scripts/test.sh builds beside the release
# build's tests, then runs); both by default.
set -euo pipefail
cd "$(dirname "$0")/.."

fuzz_seconds=${1:-15}
jobs=$(nproc 2>/dev/null || echo 2)
suppressions="$PWD/scripts/ubsan-suppressions.txt"
step=${TORVIK_SANITIZERS_STEP:-all}
case "$step" in
    all | build | run) ;;
    *) echo "TORVIK_SANITIZERS_STEP is build, run or all, not '$step'" >&2; exit 2 ;;
esac

with_display() {
    if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null 2>&1; then
        # No screen saver: a run outlasts its ten idle minutes, and the tests
        # that count paints want the screen as it was.
        xvfb-run -a -s "-screen 0 1920x1080x24 -s 0" "$@"
    else
        "$@"
    fi
}

configure() {
    local dir=$1
    shift
    cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 -DTORVIK_BUILD_BENCHMARKS=OFF "$@"
}

build_asan() {
    configure build-asan -DTORVIK_SANITIZE=address -DTORVIK_FUZZ=ON
    cmake --build build-asan -j "$jobs" --target torvik_tests torvik_fuzzers
}

build_tsan() {
    configure build-tsan -DTORVIK_SANITIZE=thread
    cmake --build build-tsan -j "$jobs" --target torvik_tests
}

if [ "$step" = build ]; then
    build_asan
    build_tsan
    exit 0
fi

# --- AddressSanitizer + UndefinedBehaviorSanitizer: the unit tests, then the fuzz harnesses ---------------------------
[ "$step" = run ] || build_asan

export ASAN_OPTIONS="detect_leaks=1:allocator_may_return_null=1:strict_string_checks=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:suppressions=$suppressions"
# The instrumented suite runs in shards, many tests to a process (scripts/run-shards.sh): started one process a test,
# as ctest runs them, it spent most of its time starting, connecting to the screen and checking for leaks. What is left
# out here runs in the release build's pass, which runs everything:
# - The listening test of all factory sounds renders minutes of audio per patch: instrumented it runs past ten
#   minutes, and its paths are those of the hostile render test, which runs here.
# - The at-rest paint count checks which components the release build repaints while nothing moves; instrumented,
#   one of its pages once saw the whole window repainted late in a long run, which says nothing about memory.
# - The painted-contrast checks render whole pages at four times their size to measure pixels, and the overlay and
#   menu-place tests wait for animations and menus on the screen: slow painting waits, whose paths the other editor
#   tests here run too.
# - The Standalone's settings file holding the longest take writes and reads back hundreds of megabytes of audio
#   and text: instrumented it runs for many minutes, and its readers are the settings file's own tests', which run here.
# The frame clock's and the keyboard's tests, the mixer's test of how often its stars step and the skinned dialogs'
# test open bare framework windows on the virtual display (a window that is a single view, not the editor), and such
# a window leaves some 27 KB allocated inside the X libraries at exit, unloaded by then and so unnamed in the report:
# they run in a pass of their own without the leak check.
slow='FactorySounds.EverySoundIsAudibleCleanAndItsOwn:*EditorAtRest.*:ContentPaintedContrast.*:Overlays.*:MenuPlaces.*:LargestState.*'
bare='FrameTimer.*:HeldKeyboard.*:Mixer.TheStarsStep*:MenuAndDialogLook.Dialogs*'
bash scripts/run-shards.sh AddressSanitizer build-asan/tests/torvik_tests $((jobs * 3)) "$jobs" "-$slow:$bare"
ASAN_OPTIONS="detect_leaks=0:allocator_may_return_null=1:strict_string_checks=1" \
    bash scripts/run-shards.sh AddressSanitizer-bare-windows build-asan/tests/torvik_tests 1 1 "$bare"
with_display bash scripts/fuzz.sh build-asan "$fuzz_seconds"
unset ASAN_OPTIONS UBSAN_OPTIONS

# --- ThreadSanitizer: the tests whose objects cross between the audio and the message thread -------------------------
# The threaded test files are picked by tests/CMakeLists.txt: those that start a thread or carry "// label: threads".
[ "$step" = run ] || build_tsan
TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1" \
    bash scripts/run-shards.sh ThreadSanitizer build-tsan/tests/torvik_tests "$jobs" "$jobs"

#!/usr/bin/env bash
# The robustness runs, with clang 14: every unit test under AddressSanitizer and UndefinedBehaviorSanitizer
# (build-asan, which also holds the libFuzzer harnesses), each harness for a bounded time on its corpus, and the
# tests that cross threads under ThreadSanitizer (build-tsan). Only what each run needs is built: the test executable
# and the harnesses, not the plug-in formats; the ThreadSanitizer build's test executable holds the threaded tests only. Usage: scripts/sanitizers.sh [seconds per fuzz harness, default 15]
set -euo pipefail
cd "$(dirname "$0")/.."

fuzz_seconds=${1:-15}
jobs=$(nproc 2>/dev/null || echo 2)
suppressions="$PWD/scripts/ubsan-suppressions.txt"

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

# --- AddressSanitizer + UndefinedBehaviorSanitizer: all unit tests, then the fuzz harnesses ---------------------------
configure build-asan -DTORVIK_SANITIZE=address -DTORVIK_FUZZ=ON
cmake --build build-asan -j "$jobs" --target torvik_tests torvik_fuzzers

export ASAN_OPTIONS="detect_leaks=1:allocator_may_return_null=1:strict_string_checks=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:suppressions=$suppressions"
# Every test but two (and five run without the leak check, below). The listening test of all factory sounds renders minutes of audio per patch: instrumented it
# runs past ten minutes, and its paths are those of the hostile render test, which runs here. The at-rest paint count
# checks which components the release build repaints while nothing moves; instrumented, one of its pages once saw
# the whole window repainted late in a long run, which says nothing about memory; its paths run in the other editor
# tests here. The frame clock's and the keyboard's tests, and the mixer's test of how often its stars step, open
# bare framework windows on the virtual display (a window that is a single view, not the editor), and such a window
# leaves some 27 KB allocated inside the X libraries at exit, unloaded by then and so unnamed in the report:
# they run here without the leak check.
(cd build-asan && with_display ctest --output-on-failure -j "$jobs" \
    -E '^FactorySounds\.EverySoundIsAudibleCleanAndItsOwn$|EditorAtRest\.PaintsOnlyWhatMoves|^FrameTimer\.|^HeldKeyboard\.|^Mixer\.TheStarsStep')
(cd build-asan && ASAN_OPTIONS="detect_leaks=0:allocator_may_return_null=1:strict_string_checks=1" \
    with_display ctest --output-on-failure -j "$jobs" -R '^FrameTimer\.|^HeldKeyboard\.|^Mixer\.TheStarsStep')
with_display bash scripts/fuzz.sh build-asan "$fuzz_seconds"
unset ASAN_OPTIONS UBSAN_OPTIONS

# --- ThreadSanitizer: the tests whose objects cross between the audio and the message thread -------------------------
# The threaded test files are picked by tests/CMakeLists.txt: those that start a thread or carry "// label: threads".
configure build-tsan -DTORVIK_SANITIZE=thread
cmake --build build-tsan -j "$jobs" --target torvik_tests
TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1" \
    with_display build-tsan/tests/torvik_tests --gtest_brief=1

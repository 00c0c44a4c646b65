#!/usr/bin/env bash
# The robustness runs, with clang 14: the unit tests under AddressSanitizer and UndefinedBehaviorSanitizer (build-asan,
# which also holds the libFuzzer harnesses; all but a few slow painting checks, listed below), each harness for a
# bounded time on its corpus, and the tests that cross threads under ThreadSanitizer (build-tsan). Only what each run
# needs is built: the test executable and the harnesses, not the plug-in formats; the ThreadSanitizer build's test
# executable holds the threaded tests only. Usage: scripts/sanitizers.sh [seconds per fuzz harness, default 15]
# TORVIK_SANITIZERS_STEP picks a step: build-asan, build-asan-host, build-tsan-host, build-tsan, run-asan,
# run-asan-host, run-tsan-host or run-tsan; build (every build), run (every run, of what is built) or all (the default:
# everything, in that order). The host steps are the host programs with their VST3 and framework copy. scripts/test.sh
# builds beside the release build's tests, and each later build beside the runs of the builds before it.
set -euo pipefail
cd "$(dirname "$0")/.."

fuzz_seconds=${1:-15}
jobs=$(nproc 2>/dev/null || echo 2)
suppressions="$PWD/scripts/ubsan-suppressions.txt"
step=${TORVIK_SANITIZERS_STEP:-all}
case "$step" in
    all | build | run | build-asan | build-asan-host | build-tsan | build-tsan-host) ;;
    run-asan | run-asan-host | run-tsan | run-tsan-host) ;;
    *) echo "TORVIK_SANITIZERS_STEP is build, run, all, build-asan, build-asan-host, build-tsan, build-tsan-host," \
            "run-asan, run-asan-host, run-tsan or run-tsan-host, not '$step'" >&2
       exit 2 ;;
esac
# does <part>: whether the step takes in part (one of the steps above but build, run and all).
does() {
    [ "$step" = all ] || [ "$step" = "$1" ] || [ "$step" = "${1%%-*}" ]
}

with_display() {
    if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null 2>&1; then
        # No screen saver: a run outlasts its ten idle minutes, and the tests
        # that count paints want the screen as it was.
        xvfb-run -a -s "-screen 0 1920x1080x24 -s 0" "$@"
    else
        "$@"
    fi
}

# run_host_tests <label> <build folder> <number of tests> <filter> <lines to keep> [program]: the host tests (or the
# bare host's, program torvik_bare_host_tests) through that build's VST3; their summary lines on success, the whole
# log on failure (which stops the run).
run_host_tests() {
    local label=$1 dir=$2 count=$3 filter=$4 keep=$5 program=${6:-torvik_host_tests} log
    log=$(mktemp)
    if timeout --kill-after=30 1200 tests/support/own-screen.sh "$dir/tools/host-test/$program" \
        --gtest_filter="$filter" >"$log" 2>&1; then
        grep -E "^($keep)" "$log" || true
        rm -f "$log"
        echo "$label: $count passed, 0 failed"
    else
        cat "$log" >&2
        rm -f "$log"
        echo "$label: 0 passed, $count failed"
        exit 1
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

# The AddressSanitizer host programs, their framework copy and the VST3 are a step of their own, built beside the
# AddressSanitizer run (scripts/test.sh), which does not wait for them; their run goes on beside the ThreadSanitizer
# build.
build_asan_host() {
    if [ -f build-asan/build.ninja ]; then
        cmake --build build-asan -j "$jobs" --target torvik_host_tests torvik_bare_host_tests
    fi
}

# The ThreadSanitizer build likewise, its host programs first: their run, half of it waits on the host's threads,
# goes on beside the build of the threaded tests, whose run (all of it short, and busy) is then the last step.
build_tsan_host() {
    configure build-tsan -DTORVIK_SANITIZE=thread
    cmake --build build-tsan -j "$jobs" --target torvik_host_tests torvik_bare_host_tests
}

build_tsan() {
    [ -f build-tsan/build.ninja ] || configure build-tsan -DTORVIK_SANITIZE=thread
    cmake --build build-tsan -j "$jobs" --target torvik_tests
}

# --- AddressSanitizer + UndefinedBehaviorSanitizer: the unit tests, then the fuzz harnesses ---------------------------
! does build-asan || build_asan
if does run-asan; then
export ASAN_OPTIONS="detect_leaks=1:allocator_may_return_null=1:strict_string_checks=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:suppressions=$suppressions"
# The instrumented suite runs in shards, many tests to a process (scripts/run-shards.sh): started one process a test,
# as ctest runs them, it spent most of its time starting, connecting to the screen and checking for leaks. What is left
# out here runs in the release build's pass, which runs everything:
# - The listening test of all factory sounds renders minutes of audio per patch: instrumented it runs past ten
#   minutes, and its paths are those of the hostile render test, which runs here. So, for the same reason, do three
#   tests that render long passages to compare their sound: every passage silenced and played again, a long scene
#   rendered with and without the silence shortcuts, and each note's pitch at every rate. On two cores they took a
#   third of this pass (six and a half minutes of seventeen); the silencing, the shortcuts and every rate are still
#   rendered here by their shorter tests and the hostile render test.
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
slow+=':SilencingForgetsNotes.EveryPassageEndsInSilenceOnceEverythingIsUp:SilentPaths.ASceneWithLongSilences*'
slow+=':RenderBlock.TheFundamentalHasTheNotesPitchAtEveryRate'
bare='FrameTimer.*:HeldKeyboard.*:Mixer.TheStarsStep*:MenuAndDialogLook.Dialogs*'
bash scripts/run-shards.sh AddressSanitizer build-asan/tests/torvik_tests $((jobs * 3)) "$jobs" "-$slow:$bare"
ASAN_OPTIONS="detect_leaks=0:allocator_may_return_null=1:strict_string_checks=1" \
    bash scripts/run-shards.sh AddressSanitizer-bare-windows build-asan/tests/torvik_tests 1 1 "$bare"
with_display bash scripts/fuzz.sh build-asan "$fuzz_seconds"
unset ASAN_OPTIONS UBSAN_OPTIONS
fi

# --- AddressSanitizer through the VST3: the host programs -------------------------------------------------------------
! does build-asan-host || build_asan_host
if does run-asan-host; then
# The host's thread and the plug-in's own message thread at once, through the VST3 with no editor, the plug-in built
# with AddressSanitizer and loaded by a host program that holds the sanitizer's runtime (its framework copy is not
# instrumented: cmake/TorvikHostJuce.cmake): restores at a high rate beside program changes from both
# (tools/host-test/HostThreadsTest.cpp). A short run. Beside it, blocks longer than the prepared size, played in pieces
# by the wrapper (tools/host-test/HostBlocksTest.cpp): a write past a buffer there is a fault only this build sees.
threads_seconds=${TORVIK_SANITIZER_HOST_THREADS_SECONDS:-5}
if [ ! -x build-asan/tools/host-test/torvik_host_tests ]; then
    echo "The AddressSanitizer host program is not built (build-asan, then build-asan-host): its host-threads test is not run." >&2
    [ "${CI:-}" != true ] || exit 1
else
    echo "AddressSanitizer host tests: HostThreads.* (${threads_seconds} s) and the longer blocks through the instrumented VST3"
    ASAN_OPTIONS="detect_leaks=1:allocator_may_return_null=1:strict_string_checks=1" \
    UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:suppressions=$suppressions" \
    TORVIK_HOST_THREADS_SECONDS=$threads_seconds \
        run_host_tests AddressSanitizer-host build-asan 2 'HostThreads.*:HostBlocks.ABlockLongerThanPreparedPlaysAsItsPiecesWouldHave' \
            "host threads run"
fi

# The bare host's teardown cycles in every order while the instance plays, and its controller let go of first or
# initialised again while the component plays (tools/host-test/BareHostTeardownSoakTest.cpp and
# BareHostControllerGoneTest.cpp), and its component handler swapped while another thread's call may tell
# (BareHostHandlerSwapTest.cpp, 6 s), through the VST3 built with AddressSanitizer: TORVIK_SANITIZER_BARE_HOST_CYCLES
# teardown cycles of each order (40 by default, as in the release build: some 85 s in all on two cores; 0 leaves this
# run out).
bare_cycles=${TORVIK_SANITIZER_BARE_HOST_CYCLES:-40}
bare_asan='Orders/BareHostTeardownSoak.*:Ways/BareHostControllerLetGoFirst.*:BareHostInitialisedAgain.*'
bare_asan+=':BareHost.AHandlerSwappedWhileAnotherThreadsCallTellsIsNeverUsedAfterItIsLetGoOf'
# The MIDI controllers' parameters played while the controller is disconnected, let go of or connected again (some 3 s
# in the release build), and a NaN and an infinity from the host in process() (some 2 s each).
bare_asan+=':Links/BareHostMappedControllers.*:FromTheHost/BareHostValues.*/NaN:FromTheHost/BareHostValues.*/infinity'
# The view removed inside the host's resizeView (some 0.8 s each in the release build), whose fault was a write to
# freed memory that only this run sees.
bare_asan+=':Resizes/BareHostViewGone.*Removed'
# The component and controller let go of under a shown editor (some 1.2 s each), and a view kept after removed().
bare_asan+=':Orders/BareHostEditorShown.*/ComponentFirst:Orders/BareHostEditorShown.*/ControllerFirst'
bare_asan+=':BareHost.AViewKeptAfterRemoved*'
# The connection's message handed on at once or a turn later, a project restored or values automated before it (some
# 0.2 s each in the release build, the case that opens the editor 0.9 s).
bare_asan+=':Deliveries/BareHostLateConnection.*'
# A program change played inside each of a slow host's restarts with the editor in its loop, in real time and offline
# (some 0.7 s each in the release build).
bare_asan+=':Modes/BareHostLoopTurn.*'
if [ "$bare_cycles" -gt 0 ]; then
    if [ ! -x build-asan/tools/host-test/torvik_bare_host_tests ]; then
        echo "The AddressSanitizer bare host is not built (build-asan, then build-asan-host): its teardown cycles are not run." >&2
        [ "${CI:-}" != true ] || exit 1
    else
        echo "AddressSanitizer bare host tests: teardown, ${bare_cycles} cycles of each order, and the controller let go of first"
        ASAN_OPTIONS="detect_leaks=1:allocator_may_return_null=1:strict_string_checks=1" \
        UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:suppressions=$suppressions" \
        TORVIK_BARE_HOST_TEARDOWN_CYCLES=$bare_cycles \
            run_host_tests AddressSanitizer-bare-host build-asan \
                "$(build-asan/tools/host-test/torvik_bare_host_tests --gtest_list_tests --gtest_filter="$bare_asan" | grep -c '^  ')" \
                "$bare_asan" "bare host teardown soak|bare host initialised again|bare host handler swaps|bare host loop turn|SLOW" \
                torvik_bare_host_tests
    fi
fi
fi

# --- ThreadSanitizer through the VST3: the host programs --------------------------------------------------------------
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1"
! does build-tsan-host || build_tsan_host
if does run-tsan-host; then

# The host-lock test, the host-threads test and the worker-save test (with and without the editor) through the VST3,
# both instrumented: the host's audio, message and worker threads against the plug-in's message thread, the wrapper's
# queue of deferred host calls, the message gate and the processor's locks, as the unit tests cannot reach them
# (they drive the processor without the wrapper). Short runs, with no suppression: the soak is
# tools/host-test/host-lock-soak.sh, and the worker-save test runs longer by hand (HostWorkerSaveTest.cpp).
host_seconds=${TORVIK_TSAN_HOST_LOCK_SECONDS:-20}
threads_seconds=${TORVIK_SANITIZER_HOST_THREADS_SECONDS:-5}
worker_save_seconds=${TORVIK_SANITIZER_HOST_WORKER_SAVE_SECONDS:-6}
echo "ThreadSanitizer host tests: HostLock.* (${host_seconds} s), HostThreads.* (${threads_seconds} s)," \
     "Editor/HostWorkerSave.* (${worker_save_seconds} s each) and an offline render's program change on the audio thread" \
     "through the instrumented VST3 and host"
TORVIK_HOST_LOCK_SECONDS=$host_seconds TORVIK_HOST_THREADS_SECONDS=$threads_seconds \
TORVIK_HOST_WORKER_SAVE_SECONDS=$worker_save_seconds \
    run_host_tests ThreadSanitizer-host build-tsan 5 \
        'HostLock.*:HostThreads.*:Editor/HostWorkerSave.*:HostOffline.AMidiProgramChange*' \
        "host lock run|host threads run|host worker save run|SLOW"

# The bare host (tools/host-test/BareHost*), every test of it, instrumented with the VST3: teardown in every order, the
# editor resized while the host's worker saves under its lock, values set between the plug-in's queueing and its flush,
# the MIDI mapping, the VST3 SDK's patched reference count added from two threads at once, the view on frames that
# answer resizeView at once, view calls under the host's lock, a frame without a run loop, the teardown cycles
# (TORVIK_SANITIZER_BARE_HOST_TSAN_CYCLES of each order, 4 by default), the controller let go of first or initialised
# again, a component handler swapped while another thread's call tells, a host edit right after a program change, the
# connection's message handed on at once or a turn later, a program change played inside each of a slow host's restarts
# with the editor in its loop; with the plug-in's calls into a host that locks and probes the message gate in each. No
# suppression. The view's scales on frames that answer at once, the frames without a run loop (Cases/BareHostScale.*,
# Answers/BareHostWithoutRunLoop.*) and the view calls under the host's lock that make the editor (attached, removed,
# attached again, the scales: a minute or more each here, the whole editor instrumented) are left to the release build's
# run, for CI's time on two cores: their faults were hangs, one thread of the host's against the plug-in's, which that
# run finds. The display cases (BareHostDisplay.*: no display named, a server gone) run the program again in processes
# of their own and hold no thread of the test's against the plug-in's; the release run holds them too. The host's
# non-finite values (FromTheHost/BareHostValues.*, one thread) and the view removed or let go of inside resizeView, the
# editor shown at teardown and the view kept after removed() (Resizes/BareHostViewGone.*, Orders/BareHostEditorShown.*,
# BareHost.AViewKeptAfterRemoved*, the editor made each time) are left to the release run and AddressSanitizer's.
# TORVIK_SANITIZER_BARE_HOST_FILTER='*' runs every test, and any gtest filter narrows it.
bare_tsan=${TORVIK_SANITIZER_BARE_HOST_FILTER:-'*-Cases/BareHostScale.*:Answers/BareHostWithoutRunLoop.*:Calls/*/Attached:Calls/*/Removed:Calls/*/AttachedAgainAfterRemoved:Calls/*/ContentScaleFactor*:FromTheHost/BareHostValues.*:Resizes/BareHostViewGone.*:Orders/BareHostEditorShown.*:BareHost.AViewKeptAfterRemoved*:BareHostDisplay.*'}
echo "ThreadSanitizer bare host tests: $bare_tsan through the instrumented VST3 and host"
TORVIK_BARE_HOST_TEARDOWN_CYCLES=${TORVIK_SANITIZER_BARE_HOST_TSAN_CYCLES:-4} \
    run_host_tests ThreadSanitizer-bare-host build-tsan \
    "$(build-tsan/tools/host-test/torvik_bare_host_tests --gtest_list_tests --gtest_filter="$bare_tsan" | grep -c '^  ')" \
    "$bare_tsan" "bare host values|bare host teardown|bare host slow teardown|bare host initialised again|bare host without a run loop|bare host handler swaps|bare host edit after|bare host loop turn|SLOW" \
    torvik_bare_host_tests
fi

# --- ThreadSanitizer: the tests whose objects cross between the audio and the message thread -------------------------
# The threaded test files are picked by tests/CMakeLists.txt: those that start a thread or carry "// label: threads".
! does build-tsan || build_tsan
if does run-tsan; then
    bash scripts/run-shards.sh ThreadSanitizer build-tsan/tests/torvik_tests "$jobs" "$jobs"
fi

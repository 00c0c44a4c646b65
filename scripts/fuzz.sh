#!/usr/bin/env bash
# Runs every libFuzzer harness of a fuzz build for a bounded time on its committed corpus (fuzz/corpus/<name>/), as
# many at once as there are cores (each harness is one process on one core). New inputs go to a scratch folder, never
# into the committed corpus; a crash is kept in build-asan/fuzz-crashes/ and fails the run.
# Usage: scripts/fuzz.sh [build dir] [seconds per harness]
# A crash found becomes a regression case by copying it into fuzz/corpus/<name>/ once the fault is fixed.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build-asan}
seconds=${2:-15}
crashes="$build/fuzz-crashes"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$crashes"
jobs=$(nproc 2>/dev/null || echo 2)

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:allocator_may_return_null=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1:suppressions=$PWD/scripts/ubsan-suppressions.txt}

run_harness() {
    local corpus=$1
    local name
    name=$(basename "$corpus")
    local harness="$build/fuzz/torvik_fuzz_$name"
    if [ ! -x "$harness" ]; then
        echo "fuzz: no harness for $corpus" >"$scratch/$name.result"
        return
    fi
    mkdir -p "$scratch/$name"
    # A small stack, as a host's worker thread may have: a parser that recurses once per level of nesting overflows
    # it within the few thousand levels an input of max_len can open, so the fuzzer finds such a parser at once.
    # One input may take a minute before it counts as hung: instrumented, on two busy cores, a short file decoded to a
    # 30-second take and analysed once ran past the 20 s this limit was, though nothing was wrong but the time; a hang
    # runs on for good, and a cost in the square of the input is a benchmark's to find (bench/OutsideTextBench.cpp).
    if (ulimit -s "$stack_kib" && exec "$harness" -max_total_time="$seconds" -timeout=60 -rss_limit_mb=4096 -max_len=65536 -print_final_stats=1 \
        -artifact_prefix="$crashes/$name-" "$scratch/$name" "$corpus") >"$scratch/$name.log" 2>&1; then
        echo "fuzz: $name for ${seconds}s: $(grep -E "stat::number_of_executed_units|stat::new_units_added" \
            "$scratch/$name.log" | tr '\n' ' ')" >"$scratch/$name.ok"
    else
        tail -n 60 "$scratch/$name.log" >"$scratch/$name.result"
    fi
}
export -f run_harness
stack_kib=${TORVIK_FUZZ_STACK_KIB:-256}
export build seconds crashes scratch stack_kib

printf '%s\n' fuzz/corpus/*/ | xargs -P "$jobs" -I{} bash -c 'run_harness {}'

failed=()
for corpus in fuzz/corpus/*/; do
    name=$(basename "$corpus")
    if [ -f "$scratch/$name.ok" ]; then
        cat "$scratch/$name.ok"
    else
        cat "$scratch/$name.result" >&2 2>/dev/null || echo "fuzz: $name did not run" >&2
        failed+=("$name")
    fi
done

if [ ${#failed[@]} -gt 0 ]; then
    echo "fuzz: failed: ${failed[*]} (inputs in $crashes)" >&2
    exit 1
fi

#!/usr/bin/env bash
# Runs a GoogleTest executable split into shards, several at once, each shard one process on a virtual screen of its
# own (tests/support/own-screen.sh): the sanitizer passes' way of running the suite. One process runs many tests, so
# an instrumented executable starts, connects to its screen and checks for leaks once a shard rather than once a
# test, which is most of what running the tests one by one costs under a sanitizer. A shard's output is printed when
# it fails; the last line counts the tests. A shard that runs past half an hour has hung and is stopped, as a failure.
# The executable runs from a folder only its owner may enter (see below).
# Usage: scripts/run-shards.sh <name> <executable> <shards> <at once> [gtest filter]
set -euo pipefail
cd "$(dirname "$0")/.."

name=$1
executable=$2
shards=$3
atOnce=$4
filter=${5:-*}
screen="$PWD/tests/support/own-screen.sh"
logs=$(mktemp -d)
# The shards run the executable through a link to it inside a folder that only its owner may enter (mktemp -d makes it
# so), as from a clone under /root or in a folder made by mktemp -d: the tests that run their rows again as the user
# "nobody" must start that child from there too, and so whoever clones the project anywhere is seen to pass. A link
# costs nothing; a copy is the fallback where the file system takes none.
private=$(realpath "$(mktemp -d "$(dirname "$executable")/private-XXXXXX")")
trap 'rm -rf "$logs" "$private"' EXIT
ln "$executable" "$private/" 2>/dev/null || cp -p "$executable" "$private/"
executable="$private/$(basename "$executable")"
# The sanitizers' suppressions files, which their options name, are read from there as well, as in such a clone.
for variable in ASAN_OPTIONS UBSAN_OPTIONS LSAN_OPTIONS TSAN_OPTIONS; do
    options=${!variable:-}
    file=$(sed -n 's/^\(.*:\)\{0,1\}suppressions=\([^:]*\).*$/\2/p' <<<"$options")
    [ -n "$file" ] && [ -f "$file" ] || continue
    copy="$private/$variable-$(basename "$file")"
    ln "$file" "$copy" 2>/dev/null || cp -p "$file" "$copy"
    export "$variable=${options/suppressions=$file/suppressions=$copy}"
done

run_shard() {
    local index=$1
    if GTEST_TOTAL_SHARDS="$shards" GTEST_SHARD_INDEX="$index" \
        timeout --kill-after=30 1800 "$screen" "$executable" --gtest_brief=1 --gtest_filter="$filter" \
        --gtest_output="xml:$logs/$index.xml" >"$logs/$index.log" 2>&1; then
        echo 0 >"$logs/$index.rc"
    else
        echo $? >"$logs/$index.rc"
    fi
}
export -f run_shard
export shards executable filter screen logs

start=$(date +%s)
seq 0 $((shards - 1)) | xargs -P "$atOnce" -I{} bash -c 'run_shard {}'

passed=0
failed=0
for ((index = 0; index < shards; index++)); do
    log="$logs/$index.log"
    ran=$(sed -n 's/^\[  PASSED  \] \([0-9]*\) test.*/\1/p' "$log" | tail -n 1)
    broke=$(sed -n 's/^\[  FAILED  \] \([0-9]*\) test.*/\1/p' "$log" | tail -n 1)
    passed=$((passed + ${ran:-0}))
    failed=$((failed + ${broke:-0}))
    if [ "$(cat "$logs/$index.rc" 2>/dev/null || echo 1)" != 0 ]; then
        echo "--- $name: shard $index of $shards failed ---" >&2
        cat "$log" >&2
        # A shard that ended without its summary (a crash, a sanitizer's report) counts as one failure at least.
        [ -n "$broke" ] || failed=$((failed + 1))
    fi
done

echo "$name took $(($(date +%s) - start)) s in $shards shards; its slowest tests (s):"
# Where a pass's time goes, for whoever next weighs what it runs.
cat "$logs"/*.xml 2>/dev/null | sed -n 's/.*<testcase name="\([^"]*\)".* time="\([0-9.]*\)".* classname="\([^"]*\)".*/\2 \3.\1/p' |
    sort -rn | awk 'NR <= 8 { printf "    %7.1f %s\n", $1, $2 }' || true

echo "$name: $passed passed, $failed failed"
[ "$failed" -eq 0 ]

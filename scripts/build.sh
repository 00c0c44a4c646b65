#!/usr/bin/env bash
# Configures and builds everything (plug-in, Standalone, tests, benchmarks) in build/, Release.
# TORVIK_BUILD_BENCHMARKS=OFF leaves the benchmarks out, TORVIK_BUILD_GALLERY=OFF the gallery of controls (CI, which
# runs neither: .ci/run).
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=$(nproc 2>/dev/null || echo 2)
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DTORVIK_BUILD_BENCHMARKS="${TORVIK_BUILD_BENCHMARKS:-ON}" \
    -DTORVIK_BUILD_GALLERY="${TORVIK_BUILD_GALLERY:-ON}"
cmake --build build -j "$jobs" "$@"

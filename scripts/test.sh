#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test (unit tests and the host test that loads the VST3), then the
# sanitizer and fuzz runs (scripts/sanitizers.sh; TORVIK_SKIP_SANITIZERS=1 leaves them out).
# Tests that need a display run under xvfb-run when none is set.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
bash scripts/build.sh

jobs=$(nproc 2>/dev/null || echo 2)
(
    cd build
    if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null 2>&1; then
        xvfb-run -a -s "-screen 0 1920x1080x24" ctest --output-on-failure -j "$jobs"
    else
        ctest --output-on-failure -j "$jobs"
    fi
)

if [ "${TORVIK_SKIP_SANITIZERS:-0}" != "1" ]; then
    bash scripts/sanitizers.sh
fi

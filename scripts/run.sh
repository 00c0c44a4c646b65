#!/usr/bin/env bash
# Installs what is missing, builds TORVIK, installs the VST3 into ~/.vst3 and starts the Standalone when a display
# is available.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
bash scripts/build.sh --target TORVIK_VST3 TORVIK_Standalone

bundle="build/TORVIK_artefacts/Release/VST3/TORVIK.vst3"
mkdir -p "$HOME/.vst3"
rm -rf "$HOME/.vst3/TORVIK.vst3"
cp -R "$bundle" "$HOME/.vst3/"
echo "Installed $HOME/.vst3/TORVIK.vst3"

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
    exec "build/TORVIK_artefacts/Release/Standalone/TORVIK"
else
    echo "No display: the Standalone is at build/TORVIK_artefacts/Release/Standalone/TORVIK"
fi

#!/usr/bin/env bash
# The patches the build applies to the framework (cmake/patches/), checked against or regenerated from a pristine copy
# of it: the next framework version is one command.
#
#   scripts/regenerate-patches.sh [check]    applies every patch to a pristine copy exactly as the build does (no fuzz)
#                                            and says which apply and which do not (exit 1 when one does not).
#   scripts/regenerate-patches.sh refresh    applies every patch allowing for moved and slightly changed context, and
#                                            rewrites each patch's hunks from the result (its description is kept);
#                                            a patch that still does not apply is left as it was, its rejects shown.
#
# TORVIK_JUCE_MODULES_DIR names the pristine framework's modules (default: the installed /usr/share/juce/modules).
# Each file is prepared as the build prepares it (cmake/TorvikVst3Wrapper.cmake, cmake/TorvikModulePatches.cmake): line
# ends as LF, and in the VST3 wrapper the module's utility headers named through the module path. Patches on one file
# stack in the order the build applies them.
set -euo pipefail
cd "$(dirname "$0")/.."

mode=${1:-check}
case "$mode" in
    check | refresh) ;;
    *) echo "usage: scripts/regenerate-patches.sh [check|refresh]" >&2; exit 2 ;;
esac
modules=${TORVIK_JUCE_MODULES_DIR:-/usr/share/juce/modules}
patches=cmake/patches
if [ ! -d "$modules" ]; then
    echo "The framework's modules are not at $modules (set TORVIK_JUCE_MODULES_DIR)." >&2
    exit 2
fi

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# stack <file in the patches' paths> <file under the modules> <preparation> <patch>...
failed=0
stack() {
    local path=$1 source=$2 preparation=$3
    shift 3
    if [ ! -f "$modules/$source" ]; then
        echo "MISSING $source: the framework no longer has it; patches $* need looking at again"
        failed=1
        return
    fi
    local before="$scratch/before" after="$scratch/after"
    rm -rf "$before" "$after"
    mkdir -p "$before/$(dirname "$path")"
    case "$preparation" in
        lf) sed -e 's/\r$//' "$modules/$source" >"$before/$path" ;;
        wrapper) sed -e 's/\r$//' -E -e 's|#include "\.\./utility/([^"]+)"|#include <juce_audio_plugin_client/utility/\1>|' \
                     "$modules/$source" >"$before/$path" ;;
    esac
    for name in "$@"; do
        local patch="$patches/$name"
        rm -rf "$after"
        cp -r "$before" "$after"
        local fuzz=(--fuzz=0)
        [ "$mode" = refresh ] && fuzz=()
        if ! patch --batch --forward "${fuzz[@]}" --no-backup-if-mismatch -p1 -d "$after" -i "$PWD/$patch" \
                >"$scratch/log" 2>&1; then
            echo "FAILS   $name on $source:"
            sed 's/^/        /' "$scratch/log"
            find "$after" -name '*.rej' -exec sed 's/^/        /' {} \;
            failed=1
            return
        fi
        if [ "$mode" = refresh ]; then
            find "$after" -name '*.orig' -delete
            # The description: everything before the first file header.
            awk '/^--- a\//{exit} {print}' "$patch" >"$scratch/new"
            (cd "$scratch" && diff -u --label "a/$path" --label "b/$path" "before/$path" "after/$path") \
                >>"$scratch/new" || true
            if cmp -s "$scratch/new" "$patch"; then
                echo "same    $name"
            else
                cp "$scratch/new" "$patch"
                echo "REWRITE $name"
            fi
        else
            echo "applies $name"
        fi
        rm -rf "$before"
        mv "$after" "$before"
    done
}

stack VST3/juce_VST3_Wrapper.cpp juce_audio_plugin_client/VST3/juce_VST3_Wrapper.cpp wrapper \
    vst3-wrapper-bounded-state-trailer.patch vst3-wrapper-deferred-host-calls.patch vst3-wrapper-gated-entry-points.patch \
    vst3-wrapper-audio-thread-values.patch vst3-wrapper-controller-teardown.patch vst3-wrapper-editor-run-loop.patch \
    vst3-wrapper-midi-controller-mapping.patch vst3-wrapper-host-ui-thread-tells.patch \
    vst3-wrapper-long-blocks.patch vst3-wrapper-late-connection.patch
stack utility/juce_LinuxMessageThread.h juce_audio_plugin_client/utility/juce_LinuxMessageThread.h lf \
    linux-message-thread-gate.patch
stack pluginterfaces/base/funknown.cpp juce_audio_processors/format_types/VST3_SDK/pluginterfaces/base/funknown.cpp lf \
    vst3-sdk-atomic-reference-count.patch
stack base/source/fobject.cpp juce_audio_processors/format_types/VST3_SDK/base/source/fobject.cpp lf \
    vst3-sdk-fobject-release-count.patch
stack filebrowser/juce_FileBrowserComponent.cpp juce_gui_basics/filebrowser/juce_FileBrowserComponent.cpp lf \
    file-browser-default-places.patch
stack native/juce_linux_Messaging.cpp juce_events/native/juce_linux_Messaging.cpp lf linux-message-queue-turn.patch
stack native/x11/juce_linux_XWindowSystem.cpp juce_gui_basics/native/x11/juce_linux_XWindowSystem.cpp lf \
    x11-window-static-gravity.patch x11-display-named-and-survivable.patch

# Every patch in the folder belongs to a stack above.
for patch in "$patches"/*.patch; do
    grep -q "$(basename "$patch")" "$0" || { echo "UNKNOWN $(basename "$patch"): not in scripts/regenerate-patches.sh"; failed=1; }
done

if [ "$failed" -ne 0 ]; then
    echo "Some patches need looking at again: the fault each mends must be checked against the new framework." >&2
    exit 1
fi

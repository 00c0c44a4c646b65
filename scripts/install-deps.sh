#!/usr/bin/env bash
# Installs the Debian 12 packages the build, the tests and the Standalone need; skips what is already there.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config ccache git python3 patch
    juce-modules-source
    libexpat1-dev nlohmann-json3-dev
    libflac-dev libvorbis-dev libogg-dev libpng-dev libjpeg-dev zlib1g-dev
    libasound2-dev libfreetype-dev libfontconfig1-dev libx11-dev libxext-dev libxinerama-dev libxrandr-dev
    libxcursor-dev libgl-dev
    libjack-jackd2-dev  # the header of the Standalone's JACK devices (the library is loaded at run time, if there)
    libgtest-dev libgmock-dev libbenchmark-dev
    clang-14 libclang-rt-14-dev lld-14
    xvfb xauth x11-utils xdotool imagemagick
    twm  # the window test under a window manager that frames the window anyway (tools/window-test/twm-test.sh)
    gdb  # the host tests' watchdog prints every thread's stack with it
    jackd2  # a JACK server with its dummy driver, which the Standalone plays through (tools/window-test/jack-test.sh)
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    SUDO=""
    [ "$(id -u)" -ne 0 ] && SUDO="sudo"
    $SUDO apt-get update -qq
    # jackd2 asks whether to let JACK run in real time; the tests' server runs without, and nothing may wait on a
    # question.
    echo "jackd2 jackd/tweak_rt_limits boolean false" | $SUDO debconf-set-selections
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

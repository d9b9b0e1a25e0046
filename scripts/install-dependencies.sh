#!/usr/bin/env bash
# Installs what a fresh Debian 12 machine lacks to build, test and run the plug-in.
set -euo pipefail

packages=(
    cmake ninja-build g++ pkg-config ccache patch
    juce-modules-source libfftw3-dev libpng-dev libjpeg-dev libgtest-dev libbenchmark-dev
    libfreetype-dev libx11-dev libxcomposite-dev libxrandr-dev libxinerama-dev libxcursor-dev libxext-dev
    fonts-roboto-fontface fonts-font-awesome
    xvfb xauth x11-utils imagemagick
)

missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done

if [ ${#missing[@]} -gt 0 ]; then
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    # env: sudo resets the environment, and would drop a variable set before it.
    apt_get=(env DEBIAN_FRONTEND=noninteractive bash "$(dirname "$0")/apt-get-waiting.sh")
    $sudo "${apt_get[@]}" update
    $sudo "${apt_get[@]}" install -y --no-install-recommends "${missing[@]}"
fi

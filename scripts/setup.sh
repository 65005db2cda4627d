#!/usr/bin/env bash
# Installs every Debian package that the build, the tests and the program need.
set -euo pipefail
packages=(
    build-essential cmake ninja-build ccache pkg-config
    qt6-base-dev libgl-dev
    # the trend plots of the station monitors (its CMake package needs the OpenGL one)
    qt6-charts-dev libqt6opengl6-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    libcli11-dev nlohmann-json3-dev
    # the client that bench/pymodbus_compare.py times against ours
    python3-pymodbus python3-serial python3-serial-asyncio
    clang libclang-rt-14-dev
    xvfb xauth
    # metric twins of "Courier New", "Times New Roman" and a sans face for the drawings and printouts
    fonts-liberation fonts-dejavu-core fontconfig
)
bash "$(dirname "$0")/install-packages.sh" "${packages[@]}"

#!/usr/bin/env bash
# Builds the program and starts it linked to an emulated bus of drives on a pseudo-terminal
# (COM1), so that everything can be tried without hardware.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh build
bin="$PWD/build/bin"
link="${XDG_RUNTIME_DIR:-/tmp}/kelmora-com1"
drive_pid=""
if "$bin/kelmora-drive" --help >/dev/null 2>&1; then
    "$bin/kelmora-drive" --stations 1-3 --link "$link" &
    drive_pid=$!
    for _ in $(seq 50); do [ -e "$link" ] && break; sleep 0.1; done
    export KELMORA_COM1="$link"
fi
cleanup() { [ -n "$drive_pid" ] && kill "$drive_pid" 2>/dev/null || true; }
trap cleanup EXIT
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    echo "No display: running under Xvfb." >&2
    xvfb-run -a -s "-screen 0 1024x768x24" "$bin/kelmora" "$@"
else
    "$bin/kelmora" "$@"
fi

#!/usr/bin/env bash
# The Windows build: cross-builds the core, kelmora-cli, kelmora-drive, vdxres, kelmora (on the Win32
# window layer), the unit tests, the offline CLI tests and the window tests with MinGW-w64 into
# build-mingw/ and runs them under wine one at a time, on a private X display; then the Windows CLI against the Linux emulator over a COM port mapped in the wine prefix and over TCP,
# and both CLIs against the Windows emulator over TCP and on a COM port; every file must equal the
# Linux CLI's byte for byte.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
lock=/tmp/kelmora-build.lock

packages=(cmake ninja-build ccache googletest libcli11-dev nlohmann-json3-dev
          g++-mingw-w64-x86-64-posix wine wine64 socat xvfb fonts-liberation)
bash "$root/scripts/install-packages.sh" "${packages[@]}"

# ---- build: the Linux tools to compare with, and the Windows ones ------------------------------
if [ ! -f build/CMakeCache.txt ]; then
    cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
flock "$lock" cmake --build build -j2 --target kelmora-cli kelmora-drive
if [ ! -f build-mingw/CMakeCache.txt ]; then
    cmake -S . -B build-mingw -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" >/dev/null
fi
# A build folder from before the desktop program was built here.
cmake -B build-mingw -DKELMORA_GUI=ON >/dev/null
# The unit tests and the offline CLI end-to-end tests (the drive commands are run below).
unit_tests=$(ctest --test-dir build-mingw -N -L 'unit|e2e' | sed -n 's/^ *Test *#[0-9]*: //p')
# Every window test, run under wine. What a Win32 session cannot do there is skipped in the test
# itself with its reason (gtest's SKIPPED lines, counted below).
gui_tests=$(ctest --test-dir build-mingw -N -L gui | sed -n 's/^ *Test *#[0-9]*: //p')
# shellcheck disable=SC2086
flock "$lock" cmake --build build-mingw -j2 --target kelmora-cli kelmora-drive vdxres kelmora $unit_tests $gui_tests

# ---- wine ----------------------------------------------------------------------------------------
export WINEPREFIX="$root/build-mingw/wine"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="   # no Mono or Gecko installers in CI
trap 'status=$?; jobs -p | xargs -r kill 2>/dev/null || true; wait 2>/dev/null; wineserver -k 2>/dev/null || true; exit $status' EXIT
# A private X display for every wine run, up before the first: the desktop of a wine session is made
# by its first program, and one made without a display gives the window tests of that session no
# windows at all (no caption, no controls, nothing to grab). So too a server left from a run without it.
wineserver -k 2>/dev/null || true
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"build-mingw/xvfb.display" 2>/dev/null &
xvfb=$!
for _ in $(seq 50); do [ -s build-mingw/xvfb.display ] && break; sleep 0.1; done
export DISPLAY=":$(cat build-mingw/xvfb.display)"
if [ ! -f "$WINEPREFIX/system.reg" ]; then
    wineboot -i >/dev/null 2>&1 || true
fi
# A crash ends the run instead of waiting for someone to close the debugger's window.
wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1 || true
# The windows live on a desktop of wine's own (one X window): on the bare X display, with no window
# manager, every window hidden waits a second for a manager that is not there, and wine draws
# the captions and frames itself, so that grabbed pictures show them.
wine reg add 'HKCU\Software\Wine\Explorer' /v Desktop /t REG_SZ /d Default /f >/dev/null 2>&1 || true
wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /t REG_SZ /d 1280x1024 /f >/dev/null 2>&1 || true
wineserver -k 2>/dev/null || true   # the session starts anew with that desktop
wineserver -p >/dev/null 2>&1 || true   # one server (already up is fine) for every run below: parallel first starts fail now and then
bin=build-mingw/bin
failed=0
wine_run() { wine "$@" 2> >(grep -v '^[0-9a-f]*:fixme:' >&2); }

# ---- unit and offline CLI tests, one at a time -----------------------------------------------------
# What a failed run left in the prefix (Windows deletes no read-only file) must not fail the next.
rm -rf "$WINEPREFIX"/drive_c/users/*/Temp/kelmora_*
for t in $unit_tests; do
    if wine_run "$bin/$t.exe" --gtest_brief=1 > "build-mingw/$t.log" 2>&1; then
        echo "ok   $t"
    else
        echo "FAIL $t (build-mingw/$t.log)"; tail -20 "build-mingw/$t.log"; failed=1
    fi
done

# ---- the desktop program and its window tests -------------------------------------------------------
size=$(stat -c %s "$bin/kelmora.exe")
wine "$bin/kelmora.exe" >/dev/null 2>&1 &
gui=$!
sleep 8
if kill -0 "$gui" 2>/dev/null; then
    echo "ok   kelmora.exe starts and waits for commands ($size bytes, no Qt DLL)"
    kill "$gui" 2>/dev/null || true
else
    echo "FAIL kelmora.exe ended by itself or crashed"; failed=1
fi
wait "$gui" 2>/dev/null || true
# Without the resource library beside it the program stops with the loader's message.
nolib=$(mktemp -d /tmp/kelmora-nolib.XXXXXX)
cp "$bin/kelmora.exe" "$nolib/"
if out=$(timeout 60 wine "$nolib/kelmora.exe" 2>&1); then
    echo "FAIL kelmora.exe without vdxres.dll did not fail"; failed=1
elif [[ "$out" == *vdxres.dll* ]]; then echo "ok   kelmora.exe without vdxres.dll names it"; else
    echo "FAIL kelmora.exe without vdxres.dll: \"$out\""; failed=1; fi
rm -rf "$nolib"
for t in $gui_tests; do
    if timeout 600 wine "$bin/$t.exe" --gtest_brief=1 > "build-mingw/$t.log" 2>&1; then
        skipped=$(tr -d '\r' < "build-mingw/$t.log" | sed -n 's/^\[  SKIPPED \] \([0-9]*\) tests*[.,].*/, \1 skipped/p' | head -1)
        echo "ok   $t: $(sed -n 's/^\[  PASSED  \] //p' "build-mingw/$t.log" | tr -d '.\r') passed$skipped"
        # Each skip with its reason (the line after gtest's "Skipped").
        tr -d '\r' < "build-mingw/$t.log" | sed -n '/: Skipped$/{n;s/^/       skipped: /p}'
    else
        echo "FAIL $t (build-mingw/$t.log)"; tail -20 "build-mingw/$t.log"; failed=1
    fi
done

# ---- the CLI end to end --------------------------------------------------------------------------
work=$(mktemp -d /tmp/kelmora-win.XXXXXX)
linux_cli=build/bin/kelmora-cli
win_cli() { wine_run "$bin/kelmora-cli.exe" "$@"; }
same() {  # name, file a, file b
    if cmp -s "$2" "$3" && [ -s "$2" ]; then echo "ok   $1"; else echo "FAIL $1: $2 and $3 differ"; failed=1; fi
}

# Offline: the same files from both builds.
"$linux_cli" new params --model 401 -o "$work/lin-new.vdx"
win_cli new params --model 401 -o "$(winepath -w "$work/win-new.vdx")"
same "new params" "$work/lin-new.vdx" "$work/win-new.vdx"
"$linux_cli" new ladder --model 1205 -o "$work/lin-new.plc"
win_cli new ladder --model 1205 -o "$(winepath -w "$work/win-new.plc")"
same "new ladder" "$work/lin-new.plc" "$work/win-new.plc"
win_cli convert "$(winepath -w tests/data/golden_ladder.plc)" "$(winepath -w "$work/win-conv.plc")"
"$linux_cli" convert tests/data/golden_ladder.plc "$work/lin-conv.plc"
same "convert ladder" "$work/lin-conv.plc" "$work/win-conv.plc"
# Saving over a file that is there replaces it (rename() on Windows does not).
win_cli convert "$(winepath -w tests/data/golden_ladder.plc)" "$(winepath -w "$work/win-conv.plc")"
same "convert over an existing file" "$work/lin-conv.plc" "$work/win-conv.plc"

# One drive line, four ways: COM5 of the wine prefix mapped to the Linux emulator's
# pseudo-terminal, the Linux emulator over TCP, the Windows emulator over TCP, and the Windows
# emulator on COM6, joined by socat to a pseudo-terminal that is COM7 and the Linux CLI's device.
drive_case() {  # name, windows port, linux port
    local name=$1 wport=$2 lport=$3
    "$linux_cli" read params --port "$lport" --station 1 -o "$work/$name-lin.vdx"
    win_cli read params --port "$wport" --station 1 -o "$(winepath -w "$work/$name-win.vdx")"
    same "$name: read params" "$work/$name-lin.vdx" "$work/$name-win.vdx"
    # A changed file written by one CLI and read back by the other.
    "$linux_cli" new params --model 201 -o "$work/$name-new.vdx"
    win_cli write params "$(winepath -w "$work/$name-new.vdx")" --port "$wport" --stations 1 --verify >/dev/null
    "$linux_cli" read params --port "$lport" --station 1 -o "$work/$name-back-lin.vdx"
    win_cli read params --port "$wport" --station 1 -o "$(winepath -w "$work/$name-back-win.vdx")"
    same "$name: write params, read back" "$work/$name-back-lin.vdx" "$work/$name-back-win.vdx"
    "$linux_cli" read ladder --port "$lport" --station 1 -o "$work/$name-lin.plc"
    win_cli read ladder --port "$wport" --station 1 -o "$(winepath -w "$work/$name-win.plc")"
    same "$name: read ladder" "$work/$name-lin.plc" "$work/$name-win.plc"
    local lscan wscan
    lscan=$("$linux_cli" scan --port "$lport" --stations 1-3)
    wscan=$(win_cli scan --port "$wport" --stations 1-3 | tr -d '\r')
    if [ "$lscan" = "$wscan" ] && [ -n "$lscan" ]; then echo "ok   $name: scan"; else
        echo "FAIL $name: scan: linux \"$lscan\", windows \"$wscan\""; failed=1; fi
}

build/bin/kelmora-drive --stations 1,2 --link "$work/pty" > "$work/drive-pty.out" 2>/dev/null &
tcp_out="$work/drive-tcp.out"
build/bin/kelmora-drive --stations 1,2 --tcp 127.0.0.1:0 > "$tcp_out" 2>/dev/null &
wine_run "$bin/kelmora-drive.exe" --stations 1,2 --tcp 127.0.0.1:0 > "$work/drive-win.out" 2>/dev/null &
socat pty,raw,echo=0,link="$work/com6" pty,raw,echo=0,link="$work/com7" &
for _ in $(seq 50); do [ -L "$work/com6" ] && [ -L "$work/com7" ] && break; sleep 0.1; done
mkdir -p "$WINEPREFIX/dosdevices"
ln -sfn "$work/com6" "$WINEPREFIX/dosdevices/com6"
ln -sfn "$work/com7" "$WINEPREFIX/dosdevices/com7"
wine_run "$bin/kelmora-drive.exe" --stations 1,2 --device COM6 > "$work/drive-com.out" 2>/dev/null &
for _ in $(seq 100); do
    [ -L "$work/pty" ] && [ -s "$tcp_out" ] && [ -s "$work/drive-win.out" ] && [ -s "$work/drive-com.out" ] && break
    sleep 0.1
done
ln -sfn "$work/pty" "$WINEPREFIX/dosdevices/com5"
drive_case com5 COM5 "$work/pty"
tcp=$(head -1 "$tcp_out")
drive_case tcp "$tcp" "$tcp"
wtcp=$(head -1 "$work/drive-win.out" | tr -d '\r')
drive_case wine-drive "$wtcp" "$wtcp"
drive_case wine-drive-com COM7 "$work/com7"

rm -rf "$work"
rm -f "$WINEPREFIX"/dosdevices/com[567]
if [ "$failed" -ne 0 ]; then echo "test-windows: FAILED"; exit 1; fi
echo "test-windows: all passed"

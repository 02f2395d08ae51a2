#!/usr/bin/env bash
# The service as a Windows program: Quorvale.exe built with mingw-w64 over the
# bridge (win32/), run under Wine in a prefix of the project's own.
#   scripts/win32.sh build         makes build-win32/Quorvale.exe (PE32+, static),
#                                  QvPhone.exe and one exe per conformance program
#   scripts/win32.sh run [--clock DATE TIME] [ARGS]
#                                  starts Quorvale.exe with ARGS under Wine; with no
#                                  instance running the registry is reset first and
#                                  the phone (QvPhone.exe) stays in the foreground,
#                                  printing the trace, until `stop`; with one running
#                                  the start hands over its argument and the status
#                                  is the service's exit code
#   scripts/win32.sh play SCRIPT   plays a qvsim script against Quorvale.exe in a
#                                  reset prefix, in real time (QvPhone.exe play),
#                                  and ends the prefix's processes afterwards
#   scripts/win32.sh program NAME  runs build-win32/NAME.exe (a conformance program)
#                                  in a reset prefix and ends the prefix's processes
#   scripts/win32.sh stop          ends every process of the project's prefix
#   scripts/win32.sh test          the build, a start that forwards, then the Windows
#                                  tests under ctest (label win32, in build-win32/host):
#                                  the conformance programs under Wine held to the
#                                  handset, and the whole-service comparisons
# The prefix is build-win32/wineprefix (WINEPREFIX is always set: a user's own
# prefix is never touched); it is made once, with the null graphics driver.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${QV_WIN32_BUILD:-$root/build-win32}"
prefix="$build/wineprefix"
pristine="$build/wineprefix-registry"
export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="

missing() {
  echo "win32.sh: $1 not found; install the Debian packages g++-mingw-w64-x86-64 mingw-w64 wine wine64" >&2
  echo "win32.sh: (scripts/setup.sh installs them)" >&2
  exit 2
}

need_compiler() {
  command -v x86_64-w64-mingw32-g++-posix >/dev/null 2>&1 || command -v x86_64-w64-mingw32-g++ >/dev/null 2>&1 ||
    missing "x86_64-w64-mingw32-g++"
  command -v cmake >/dev/null 2>&1 || { echo "win32.sh: cmake not found; install the Debian package cmake" >&2; exit 2; }
}

need_wine() {
  command -v wine >/dev/null 2>&1 || missing "wine"
  command -v wineserver >/dev/null 2>&1 || missing "wineserver"
}

build() {
  need_compiler
  local generator=()
  command -v ninja >/dev/null 2>&1 && generator=(-G Ninja)
  [ -f "$build/CMakeCache.txt" ] || generator+=(-DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake")
  cmake -S "$root/win32" -B "$build" "${generator[@]}" >/dev/null
  local jobs; jobs="$(nproc)"; [ "$jobs" -gt 6 ] && jobs=6
  cmake --build "$build" -j"$jobs"
}

# The prefix, made once; its registry as made is kept to reset to.
ensure_prefix() {
  need_wine
  [ -f "$pristine/user.reg" ] && return 0
  rm -rf "$prefix" "$pristine"
  mkdir -p "$prefix"
  wineboot -i >/dev/null 2>&1
  wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >/dev/null 2>&1
  wineserver -w
  mkdir -p "$pristine"
  cp "$prefix"/*.reg "$pristine"/
}

stop() {
  need_wine
  [ -d "$prefix" ] || return 0
  wineserver -k 2>/dev/null || true
  wineserver -w 2>/dev/null || true
}

reset_registry() {
  stop
  cp "$pristine"/*.reg "$prefix"/
}

run() {
  [ -x "$build/QvPhone.exe" ] || { echo "win32.sh: no $build/QvPhone.exe; run scripts/win32.sh build first" >&2; exit 2; }
  ensure_prefix
  local clock=()
  if [ "${1:-}" = "--clock" ]; then
    [ $# -ge 3 ] || { echo "win32.sh: usage: run [--clock DATE TIME] [ARGS]" >&2; exit 2; }
    clock=("$2" "$3")
    shift 3
  fi
  if ! wine "$build/QvPhone.exe" alive; then
    reset_registry
    [ ${#clock[@]} -eq 0 ] || wine "$build/QvPhone.exe" clock "${clock[@]}"
  fi
  exec wine "$build/QvPhone.exe" run "$@"
}

play() {
  [ $# -eq 1 ] || { echo "win32.sh: usage: play SCRIPT" >&2; exit 2; }
  [ -x "$build/QvPhone.exe" ] || { echo "win32.sh: no $build/QvPhone.exe; run scripts/win32.sh build first" >&2; exit 2; }
  local script; script="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
  ensure_prefix
  reset_registry
  local status=0
  # Wine's drive Z: is the root of the file system.
  wine "$build/QvPhone.exe" play "Z:${script//\//\\}" || status=$?
  stop
  return "$status"
}

program() {
  [ $# -eq 1 ] || { echo "win32.sh: usage: program NAME" >&2; exit 2; }
  [ -x "$build/$1.exe" ] || { echo "win32.sh: no $build/$1.exe; run scripts/win32.sh build first" >&2; exit 2; }
  ensure_prefix
  reset_registry
  local status=0
  wine "$build/$1.exe" || status=$?
  stop
  return "$status"
}

# The Windows tests: a native build beside the Windows one, with only what
# they need (qvsim, the comparer, the conformance programs' handset side).
host_tests() {
  local host="$build/host" jobs
  jobs="$(nproc)"; [ "$jobs" -gt 6 ] && jobs=6
  cmake -S "$root" -B "$host" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQV_BENCHMARKS=OFF -DQV_WIN32_TESTS=ON \
    -DQV_WIN32_BUILD_DIR="$build" >/dev/null
  local targets=(qvsim qv_trace_compare)
  targets+=($(cmake --build "$host" --target help | sed -n 's/^\([^ :]*conformance_[a-z]*\):.*/\1/p; s/^\.\.\. \(conformance_[a-z]*\)$/\1/p'))
  cmake --build "$host" -j"$jobs" --target "${targets[@]}"
  ctest --test-dir "$host" -L win32 --output-on-failure
}

# The start-and-forward check of a fresh prefix: a second start with an
# argument hands it over and exits with 1.
forward_check() {
  ensure_prefix
  reset_registry
  local out="$build/forward-check.out" status=0
  : >"$out"
  ( wine "$build/QvPhone.exe" run >>"$out" 2>&1 & )
  local i
  for i in $(seq 1 100); do wine "$build/QvPhone.exe" alive && break; sleep 0.2; done
  wine "$build/QvPhone.exe" run AppArgTimer:268435456 >>"$out" 2>&1 || status=$?
  stop
  if [ "$status" != 1 ] || ! grep -q "Notifies WM_DISPATCH_PERSISTENT_TIMER(10000000)" "$out"; then
    echo "win32.sh: the forwarding start exited with $status (want 1):" >&2
    cat "$out" >&2
    exit 1
  fi
  echo "win32.sh: a second start forwarded its argument and exited with 1"
}

case "${1:-}" in
  build) build ;;
  run) shift; run "$@" ;;
  play) shift; play "$@" ;;
  program) shift; program "$@" ;;
  stop) stop ;;
  test) build; forward_check; host_tests ;;
  *) echo "usage: scripts/win32.sh build | run [--clock DATE TIME] [ARGS] | play SCRIPT | program NAME | stop | test" >&2; exit 2 ;;
esac

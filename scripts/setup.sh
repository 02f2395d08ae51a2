#!/usr/bin/env bash
# Installs the Debian packages the build needs when they are missing, and the
# browser test's npm packages as its lock file pins them.
#   scripts/setup.sh          what the whole build and its tests need (clang
#                             and its runtime libraries for the fuzz targets too)
#   scripts/setup.sh --demo   only what building qvsim and playing the demo needs
# QV_SKIP_SETUP=1 skips it. Where it cannot install (not root, no sudo that
# works without a password, no apt-get) it says which packages are missing
# and why, and leaves the rest to the build.
set -euo pipefail
[ "${QV_SKIP_SETUP:-}" = 1 ] && exit 0

packages=(cmake g++ make pkg-config libcpp-httplib-dev nlohmann-json3-dev libboost-context-dev libreadline-dev)
[ "${1:-}" = "--demo" ] || packages+=(libgtest-dev libgmock-dev libbenchmark-dev clang libclang-rt-14-dev
                                      chromium g++-mingw-w64-x86-64 mingw-w64 wine wine64)

install_debian_packages() {

if ! command -v dpkg >/dev/null 2>&1; then
  echo "setup: cannot tell which packages are installed (no dpkg: not a Debian system);" >&2
  echo "setup: the build needs: ${packages[*]}" >&2
  return 0
fi
need=()
for pkg in "${packages[@]}"; do
  dpkg -s "$pkg" >/dev/null 2>&1 || need+=("$pkg")
done
# Node may come from elsewhere than Debian; any node and npm on PATH will do.
if [ "${1:-}" != "--demo" ]; then
  command -v node >/dev/null 2>&1 || need+=(nodejs)
  command -v npm >/dev/null 2>&1 || need+=(npm)
fi
[ ${#need[@]} -eq 0 ] && return 0

as_root=()
why=""
if ! command -v apt-get >/dev/null 2>&1; then
  why="there is no apt-get"
elif [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null 2>&1; then
    why="not root, and there is no sudo"
  elif ! sudo -n true >/dev/null 2>&1; then
    why="not root, and sudo wants a password"
  else
    as_root=(sudo)
  fi
fi
if [ -n "$why" ]; then
  echo "setup: missing Debian packages: ${need[*]}" >&2
  echo "setup: cannot install them: $why. As root: apt-get install ${need[*]}" >&2
  echo "setup: (QV_SKIP_SETUP=1 skips this check)" >&2
  return 0
fi
echo "setup: installing ${need[*]}" >&2
"${as_root[@]}" apt-get update
DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y "${need[@]}"
}
install_debian_packages "$@"

browser_tests="$(dirname "$0")/../tests/browser"
if [ "${1:-}" != "--demo" ] && command -v npm >/dev/null 2>&1 &&
   ! cmp -s "$browser_tests/package-lock.json" "$browser_tests/node_modules/.qv-installed-lock"; then
  echo "setup: installing the browser test's npm packages" >&2
  (cd "$browser_tests" && npm ci --no-audit --no-fund --loglevel=error >&2 &&
     cp package-lock.json node_modules/.qv-installed-lock)
fi

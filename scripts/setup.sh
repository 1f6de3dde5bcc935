#!/usr/bin/env bash
# Shared by the scripts: installs the system packages that are missing, and
# configures and builds into ./build (or $AMPDESK_BUILD_DIR).
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD_DIR="${AMPDESK_BUILD_DIR:-$ROOT/build}"

# What building and running the program and the simulator need.
PACKAGES=(
  build-essential cmake ninja-build
  qtbase5-dev qtbase5-dev-tools libxcb1-dev
  fonts-dejavu-core
)

# What only the tests need besides: the test and benchmark libraries, the
# locale tools, the validators of the installed desktop entry and metadata,
# and a virtual X display with a window manager and the X tools, on which an
# end-to-end test runs the program and measures its window.
TEST_PACKAGES=(
  libgtest-dev libgmock-dev libbenchmark-dev
  locales
  desktop-file-utils appstream
  xvfb openbox xdotool x11-utils libsm-dev
)

# Only the fuzzing needs these: clang with its libFuzzer and sanitizer runtimes.
FUZZ_PACKAGES=(clang libclang-rt-dev)

as_root() {
  if [ "$(id -u)" -ne 0 ]; then
    sudo "$@"
  else
    "$@"
  fi
}

# ensure_packages [package...]: the build's packages, or the ones named. One
# query answers for all of them, so that nothing to install costs little.
ensure_packages() {
  local wanted=("${PACKAGES[@]}")
  [ $# -gt 0 ] && wanted=("$@")
  local installed
  installed=$'\n'"$(dpkg-query -W -f='${db:Status-Abbrev}${Package}\n' "${wanted[@]}" 2>/dev/null \
    | sed -n 's/^ii *//p')"$'\n' || true
  local missing=()
  local p
  for p in "${wanted[@]}"; do
    [[ "$installed" == *$'\n'"$p"$'\n'* ]] || missing+=("$p")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    as_root apt-get update
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends \
      "${missing[@]}"
  fi
}

# The number-format tests run under a locale whose decimal separator is a
# comma; generated once.
ensure_test_locale() {
  if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf8$'; then
    as_root sed -i 's/^# *\(de_DE.UTF-8 UTF-8\)/\1/' /etc/locale.gen
    grep -q '^de_DE.UTF-8 UTF-8' /etc/locale.gen \
      || echo 'de_DE.UTF-8 UTF-8' | as_root tee -a /etc/locale.gen >/dev/null
    as_root locale-gen >/dev/null
  fi
}

# Whether every -DNAME=VALUE given is what the build folder's cache holds.
cache_holds() {
  local option name value
  for option in "$@"; do
    [[ "$option" == -D*=* ]] || return 1
    name="${option#-D}"
    value="${name#*=}"
    name="${name%%=*}"
    name="${name%%:*}"
    grep -qxF -e "$name:BOOL=$value" -e "$name:STRING=$value" -e "$name:UNINITIALIZED=$value" \
      "$BUILD_DIR/CMakeCache.txt" || return 1
  done
}

# configure_project [-DNAME=VALUE...]: a new build folder is configured with
# these settings, with Ninja when it is installed (its build with nothing to
# do takes a fraction of a second); a configured one keeps its generator and
# is configured again only when one of the settings differs from its cache.
configure_project() {
  if [ ! -f "$BUILD_DIR/CMakeCache.txt" ]; then
    local generator=()
    command -v ninja >/dev/null 2>&1 && generator=(-G Ninja)
    cmake -S "$ROOT" -B "$BUILD_DIR" "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
  elif ! cache_holds "$@"; then
    cmake -S "$ROOT" -B "$BUILD_DIR" "$@"
  fi
}

# build_project [target...]: builds the targets named, or everything, with
# CMAKE_BUILD_PARALLEL_LEVEL jobs when that is set, else one per processor.
build_project() {
  local targets=()
  [ $# -gt 0 ] && targets=(--target "$@")
  cmake --build "$BUILD_DIR" -j "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc 2>/dev/null || echo 2)}" \
    "${targets[@]}"
}

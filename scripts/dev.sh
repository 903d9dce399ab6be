#!/usr/bin/env bash
# Set-up, build and run for a Debian 12 machine.
#   scripts/dev.sh run [FILE.uc]   install what is missing, build the program (Release), start it
#   scripts/dev.sh test            install what is missing, build everything (Release), run all tests
#   scripts/dev.sh bench [ARGS]    build and run every benchmark
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(g++ cmake ninja-build pkg-config qt6-base-dev qt6-base-dev-tools libqt6printsupport6
  libgl-dev libgtest-dev libgmock-dev libbenchmark-dev fonts-liberation xvfb xauth
  desktop-file-utils shared-mime-info libxml2-utils groff-base poppler-utils)

# The package test builds the Debian package and validates its AppStream metainfo.
packages+=(dpkg-dev appstream)

# The X server tests read and write the desktop's clipboard with it.
packages+=(xclip)
# The killed-program tests type into the real program with it; the save tests set extended
# attributes and ACLs with these.
packages+=(xdotool attr acl)

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

install_missing() {
  local missing=()
  for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    echo "installing: ${missing[*]}"
    as_root apt-get update -qq
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
  fi
}

# build [TARGET]: everything, or only TARGET and what it needs
build() {
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build build ${1:+--target "$1"}
}

cmd=${1:-run}
shift || true
case "$cmd" in
  run)
    install_missing
    build tarvo
    exec build/tarvo "${@:-resources/sample.uc}"
    ;;
  test)
    install_missing
    build
    cd build
    # A test that hangs (a box nobody answers) fails after ten minutes instead of holding the run.
    QT_QPA_PLATFORM=offscreen ctest --output-on-failure --timeout 600 -j "$(nproc)" "$@"
    ;;
  bench)
    install_missing
    build
    for b in build/bench/*_bench; do
      [ -x "$b" ] && "$b" "$@"
    done
    ;;
  *)
    echo "usage: scripts/dev.sh run [FILE.uc] | test | bench" >&2
    exit 2
    ;;
esac

#!/usr/bin/env bash
# Runs a GUI test program on an X server of its own, with the programs its tests call.
#   run_under_x.sh [--needs TOOL]... PROGRAM [ARGS...]
# Exits 77 (skipped) when xvfb-run or a needed tool is missing or no X server can be started.
set -u
tools=(xvfb-run)
while [ "${1:-}" = "--needs" ]; do
  tools+=("$2")
  shift 2
done
for tool in "${tools[@]}"; do
  if ! command -v "$tool" >/dev/null; then
    echo "skipped: $tool is not installed"
    exit 77
  fi
done
if ! xvfb-run -a true >/dev/null 2>&1; then
  echo "skipped: no X server could be started"
  exit 77
fi
exec xvfb-run -a env QT_QPA_PLATFORM=xcb "$@"

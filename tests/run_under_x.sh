#!/usr/bin/env bash
# Runs a GUI test program on an X server of its own, with the programs its tests call.
#   run_under_x.sh PROGRAM [ARGS...]
# Exits 77 (skipped) when a program is missing or no X server can be started.
set -u
for tool in xvfb-run xclip; do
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

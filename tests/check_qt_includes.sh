#!/usr/bin/env bash
# Fails when a Qt header is included outside platform/qt/.
set -eu
root=${1:-.}
cd "$root"
hits=$(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]Q[A-Za-z]' \
  app editor highlighters platform --include='*.h' --include='*.cpp' \
  | grep -v '^platform/qt/' || true)
if [ -n "$hits" ]; then
  echo "Qt headers outside platform/qt/:"
  echo "$hits"
  exit 1
fi
echo "no Qt header outside platform/qt/"

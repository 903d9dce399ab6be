#!/usr/bin/env bash
# Installs the build into a fresh prefix and checks the tree a desktop reads: the program,
# its desktop entry, the file type of its sources, the icon in every size and the manual.
#   check_install.sh BUILD_DIR SOURCE_DIR VERSION
# Exits 77 (skipped) when a validator is not installed.
set -euo pipefail
build=$1 source=$2 version=$3

for tool in desktop-file-validate xmllint update-mime-database; do
  if ! command -v "$tool" >/dev/null; then
    echo "skipped: $tool is not installed"
    exit 77
  fi
done

prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
# A validator must succeed and say nothing.
validate() {
  local report
  if ! report=$("$@" 2>&1) || [ -n "$report" ]; then
    fail "$1: $report"
  fi
}

cmake --install "$build" --prefix "$prefix" >/dev/null
share=$prefix/share

# The program runs from the prefix and holds no folder of the machine that built it, so
# it finds its glyphs and icon wherever it is installed.
[ -x "$prefix/bin/tarvo" ] || fail "bin/tarvo is not installed"
out=$("$prefix/bin/tarvo" --version) || fail "tarvo --version failed"
[ "$out" = "tarvo $version" ] || fail "tarvo --version says '$out'"
if grep -qF "$source" "$prefix/bin/tarvo"; then
  fail "bin/tarvo holds the path of the source tree"
fi

# The desktop entry opens one source file of the UnrealScript type.
entry=$share/applications/tarvo.desktop
if [ -f "$entry" ]; then
  validate desktop-file-validate --no-hints "$entry"
  grep -qx 'MimeType=text/x-unrealscript;' "$entry" || fail "the entry's MimeType"
  grep -qx 'Exec=tarvo %f' "$entry" || fail "the entry's Exec"
  grep -qx 'Icon=tarvo' "$entry" || fail "the entry's Icon"
else
  fail "share/applications/tarvo.desktop is not installed"
fi

# The file type: well-formed, accepted by the MIME database, *.uc a kind of plain text.
package=$share/mime/packages/tarvo.xml
if [ -f "$package" ]; then
  validate xmllint --noout "$package"
  XDG_DATA_DIRS=$share validate update-mime-database "$share/mime"
  grep -q '^[0-9]*:text/x-unrealscript:\*\.uc$' "$share/mime/globs2" || fail "no *.uc glob"
  grep -qx 'text/x-unrealscript text/plain' "$share/mime/subclasses" || fail "not plain text"
  grep -q '<comment>.' "$package" || fail "the type has no comment"
  # What the desktop answers, where its query tool reads the shared database.
  if command -v xdg-mime >/dev/null && command -v mimetype >/dev/null; then
    touch "$prefix/X.uc"
    type=$(XDG_DATA_DIRS=$share:/usr/share xdg-mime query filetype "$prefix/X.uc")
    [ "$type" = text/x-unrealscript ] || fail "xdg-mime says $type for X.uc"
  fi
else
  fail "share/mime/packages/tarvo.xml is not installed"
fi

# The icon: a square PNG of each size, and the scalable one.
for size in 16 32 48 64 128 256; do
  png=$share/icons/hicolor/${size}x$size/apps/tarvo.png
  if [ ! -f "$png" ]; then
    fail "no $size px icon"
    continue
  fi
  # The image header: signature, then width and height as 32-bit big-endian numbers.
  read -r -d '' -a header < <(od -An -tu1 -N24 "$png") || true
  [ "${header[*]:0:8}" = "137 80 78 71 13 10 26 10" ] || fail "the $size px icon is no PNG"
  width=$(((header[16] << 24) | (header[17] << 16) | (header[18] << 8) | header[19]))
  height=$(((header[20] << 24) | (header[21] << 16) | (header[22] << 8) | header[23]))
  [ "$width.$height" = "$size.$size" ] || fail "the $size px icon is $width x $height"
done
svg=$share/icons/hicolor/scalable/apps/tarvo.svg
if [ -f "$svg" ]; then
  validate xmllint --noout "$svg"
else
  fail "no scalable icon"
fi

# The manual page, with the version of the build.
man=$share/man/man1/tarvo.1
if [ -f "$man" ]; then
  grep -qF "tarvo $version" "$man" || fail "the manual does not name version $version"
  if command -v groff >/dev/null; then
    validate groff -man -ww -z "$man"
  fi
else
  fail "share/man/man1/tarvo.1 is not installed"
fi

if [ "$failures" -gt 0 ]; then
  exit 1
fi
echo "the installed tree is complete"

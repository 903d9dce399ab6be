#!/usr/bin/env bash
# Builds the Debian package of the install tree with cpack and checks its files and control
# fields, the AppStream metainfo with appstreamcli, and the package with lintian where it is
# installed.
#   check_package.sh BUILD_DIR VERSION
# Exits 77 (skipped) when cpack, dpkg-deb or appstreamcli is not installed.
set -euo pipefail
build=$1 version=$2

for tool in cpack dpkg-deb appstreamcli; do
  if ! command -v "$tool" >/dev/null; then
    echo "skipped: $tool is not installed"
    exit 77
  fi
done

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

(cd "$out" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$out" >cpack.log 2>&1) ||
  { cat "$out/cpack.log"; fail "cpack -G DEB failed"; exit 1; }
deb=$(ls "$out"/tarvo_*.deb 2>/dev/null | head -1)
[ -n "$deb" ] || { fail "no tarvo_*.deb was made"; exit 1; }

# The files a desktop needs, where Debian puts them.
files=$(dpkg-deb -c "$deb" | awk '{print $NF}')
for want in ./usr/bin/tarvo ./usr/share/applications/tarvo.desktop \
  ./usr/share/mime/packages/tarvo.xml ./usr/share/metainfo/tarvo.metainfo.xml \
  ./usr/share/icons/hicolor/scalable/apps/tarvo.svg ./usr/share/icons/hicolor/48x48/apps/tarvo.png \
  ./usr/share/man/man1/tarvo.1; do
  grep -qxF "$want" <<<"$files" || fail "the package lacks $want"
done
# Nothing of the build machine or the tests goes in.
if grep -vE '^\./usr/(bin|share/(applications|mime|metainfo|icons|man|doc))(/|$)|^\./(usr/)?$|^\./usr/share/$' \
  <<<"$files" | grep -q .; then
  fail "unexpected files: $(grep -vE '^\./usr/(bin|share/(applications|mime|metainfo|icons|man|doc))(/|$)|^\./(usr/)?$|^\./usr/share/$' <<<"$files" | tr '\n' ' ')"
fi

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = tarvo ] || fail "Package is '$(field Package)'"
[ "$(field Version)" = "$version" ] || fail "Version is '$(field Version)', not $version"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] ||
  fail "Architecture is '$(field Architecture)'"
[ "$(field Section)" = editors ] || fail "Section is '$(field Section)'"
[ -n "$(field Maintainer)" ] || fail "no Maintainer"
[ -n "$(field Description)" ] || fail "no Description"
depends=$(field Depends)
for dep in libqt6widgets6 libqt6printsupport6 qt6-qpa-plugins fonts-liberation; do
  grep -qE "(^|, )$dep( |,|$)" <<<"$depends" || fail "Depends lacks $dep: $depends"
done

# The metainfo as installed by the package.
mkdir "$out/root"
dpkg-deb -x "$deb" "$out/root"
report=$(appstreamcli validate --no-net "$out/root/usr/share/metainfo/tarvo.metainfo.xml" 2>&1) ||
  fail "appstreamcli: $report"

if command -v lintian >/dev/null; then
  errors=$(lintian --no-tag-display-limit "$deb" 2>&1 | grep '^E:' || true)
  [ -z "$errors" ] || fail "lintian: $errors"
fi

[ "$failures" -eq 0 ] && echo "package checked: $(basename "$deb")"
exit $((failures > 0))

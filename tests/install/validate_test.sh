#!/bin/sh
# The installed desktop entry, AppStream metainfo and man page pass their own checkers:
# desktop-file-validate (desktop-file-utils), appstreamcli (appstream) and man (man-db).
# Exits 77 (skipped) when none of the checkers is installed; scripts/install-deps.sh installs them.
#   validate_test.sh BUILD_DIR APP_ID
set -u
build=$1 id=$2
tmp=$(mktemp -d "${TMPDIR:-/tmp}/tw_validate_XXXXXX")
trap 'rm -rf "$tmp"' EXIT
fail() { echo "validate_test: $1"; exit 1; }
cmake --install "$build" --prefix "$tmp/usr" > "$tmp/install.log" 2>&1 || { cat "$tmp/install.log"; fail "cmake --install failed"; }
share=$tmp/usr/share
ran=""
if command -v desktop-file-validate > /dev/null; then
  out=$(desktop-file-validate "$share/applications/$id.desktop" 2>&1)
  # It exits 0 on hints too; any line it prints is a finding.
  [ $? -eq 0 ] && [ -z "$out" ] || fail "desktop-file-validate: $out"
  ran="$ran desktop-file-validate"
else
  echo "validate_test: desktop-file-validate not installed (apt-get install desktop-file-utils): desktop entry not checked"
fi
if command -v appstreamcli > /dev/null; then
  # --no-net: the screenshots' addresses are checked for form, not fetched.
  appstreamcli validate --no-net "$share/metainfo/$id.metainfo.xml" || fail "appstreamcli validate failed"
  ran="$ran appstreamcli"
else
  echo "validate_test: appstreamcli not installed (apt-get install appstream): metainfo not checked"
fi
if command -v man > /dev/null; then
  # man-db's own warnings (groff's -ww): bad requests, lines it had to break badly.
  out=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$(ls "$share"/man/man6/totemwood.6*)" 2>&1 > /dev/null)
  [ -z "$out" ] || fail "man page: $out"
  ran="$ran man"
else
  echo "validate_test: man not installed (apt-get install man-db): man page not checked"
fi
[ -n "$ran" ] || { echo "validate_test: skipped: no checker installed"; exit 77; }
echo "validate_test: passed:$ran"

#!/bin/sh
# The arrow check must fail on the fixture under this folder and name each fault: an arrow the
# list lacks (world -> home), a bare include, a folder the list does not name.
set -u
here=$(cd "$(dirname "$0")" && pwd)
out=$(sh "$here/../../tools/arrows/check_arrows.sh" "$here/src" "$here/arrows.txt" 2>&1)
rc=$?
printf '%s\n' "$out"
fail() { echo "expect_failure: $1"; exit 1; }
[ "$rc" -eq 1 ] || fail "the check exited $rc, not 1"
for want in 'arrow not allowed: world -> home' '    world/dog.cpp: #include "home/ambience.hpp"' \
    'world/dog.cpp: #include "dog.hpp" is not a path from src/' 'folder of stray/lost.cpp is not in'; do
  printf '%s\n' "$out" | grep -qF -- "$want" || fail "missing: $want"
done
printf '%s\n' "$out" | grep -q 'play/movement.hpp"$' && fail "an allowed include was reported"
echo "expect_failure: the check caught all three faults"

#!/bin/sh
# Checks that every C++ file under src, tests, bench and tools is formatted as .clang-format
# says (clang-format 14, Debian's clang-format package). Prints each file that is not and exits
# 1; `scripts/format-check.sh --fix` formats them in place instead.
#
# .ci/run runs it first.
set -eu
cd "$(dirname "$0")/.."
fmt=${CLANG_FORMAT:-clang-format}
command -v "$fmt" > /dev/null || { echo "format-check: $fmt not found (apt-get install clang-format)" >&2; exit 2; }
files=$(git ls-files -- src tests bench tools | grep -E '\.(c|cc|cpp|h|hpp)$' || true)
[ -n "$files" ] || { echo "format-check: no C++ files found" >&2; exit 2; }
if [ "${1:-}" = "--fix" ]; then
  printf '%s\n' "$files" | xargs "$fmt" -i
  echo "format-check: formatted $(printf '%s\n' "$files" | wc -l) files"
  exit 0
fi
bad=0
for f in $files; do
  if ! "$fmt" --dry-run -Werror "$f" > /dev/null 2>&1; then
    echo "not formatted: $f"
    bad=1
  fi
done
if [ "$bad" -ne 0 ]; then
  echo "format-check: FAILED (run scripts/format-check.sh --fix, or clang-format -i FILE)"
  exit 1
fi
echo "format-check: every file is formatted"

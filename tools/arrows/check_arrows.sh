#!/bin/sh
# Checks the arrows between the folders of src/: every #include "..." in a .cpp or .hpp must be
# allowed by a line of arrows.txt (see its head for the format). Prints each arrow that is not
# allowed with the files that make it, and exits 1 if there is any; arrows allowed but unused
# are listed as a note.
#
# usage: check_arrows.sh [SRC_DIR [ARROWS_FILE]]   (defaults: the tree's src/ and arrows.txt here)
set -eu
here=$(cd "$(dirname "$0")" && pwd)
src=${1:-$here/../../src}
arrows=${2:-$here/arrows.txt}
[ -d "$src" ] || { echo "check_arrows: no folder $src" >&2; exit 2; }
[ -r "$arrows" ] || { echo "check_arrows: cannot read $arrows" >&2; exit 2; }

# One line per include: FILE<TAB>INCLUDED PATH (paths relative to src/).
includes=$(cd "$src" && find . -type f \( -name '*.cpp' -o -name '*.hpp' -o -name '*.h' \) | sed 's|^\./||' | sort |
  while IFS= read -r f; do
    sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$f" | sed "s|^|$f	|"
  done)

# Folder READMEs: a header of a game folder or of platform/ that its README does not name is
# listed as a note (it does not fail the check).
for readme in "$src"/play/README.md "$src"/world/README.md "$src"/home/README.md "$src"/progression/README.md \
    "$src"/platform/README.md; do
  [ -r "$readme" ] || continue
  dir=$(dirname "$readme")
  find "$dir" -name '*.hpp' | sort | while IFS= read -r h; do
    stem=$(basename "$h" .hpp)
    grep -q "$stem" "$readme" || echo "note: ${h#"$src"/} is not named in ${readme#"$src"/}"
  done
done

printf '%s\n' "$includes" | awk -F '\t' -v arrows="$arrows" '
  function folder(path,   n, p) {
    n = split(path, p, "/")
    if (n < 2) return ""                       # a bare file name: not a path from src/
    if (p[1] == "platform") return n < 3 ? "" : p[1] "/" p[2]
    return p[1]
  }
  function allowed(from, to,   k, t) {
    if (from == to) return 1
    for (k = 1; k <= narrows; k++) {
      if (afrom[k] != from) continue
      t = ato[k]
      if (t == to || (t ~ /\/\*$/ && index(to, substr(t, 1, length(t) - 1)) == 1)) { used[k] = 1; return 1 }
    }
    return 0
  }
  BEGIN {
    bad_list = 0
    while ((getline line < arrows) > 0) {
      ++lineno
      sub(/^[[:space:]]+/, "", line)
      if (line == "" || substr(line, 1, 1) == "#") continue
      nf = split(line, w, /[[:space:]]+/)
      if (nf < 3) { printf "%s:%d: an arrow needs FROM, TO and a reason: %s\n", arrows, lineno, line; bad_list = 1; continue }
      known[w[1]] = 1
      if (w[2] == "-") continue
      ++narrows; afrom[narrows] = w[1]; ato[narrows] = w[2]; aline[narrows] = lineno
      if (w[2] !~ /\/\*$/) known[w[2]] = 1
    }
    close(arrows)
  }
  $0 == "" { next }
  {
    file = $1; inc = $2
    from = folder(file)
    if (from == "" || !(from in known)) {
      if (!(file in reported)) { printf "folder of %s is not in %s: add it with its arrows\n", file, arrows; reported[file] = 1 }
      bad = 1; next
    }
    to = folder(inc)
    if (to == "") { printf "%s: #include \"%s\" is not a path from src/\n", file, inc; bad = 1; next }
    if (!allowed(from, to)) {
      key = from " -> " to
      if (!(key in offenders)) order[++nbad] = key
      offenders[key] = offenders[key] "\n    " file ": #include \"" inc "\""
      bad = 1
    }
  }
  END {
    for (k = 1; k <= nbad; k++) printf "arrow not allowed: %s%s\n", order[k], offenders[order[k]]
    for (k = 1; k <= narrows; k++)
      if (!(k in used)) printf "note: %s:%d allows %s -> %s, which nothing uses today\n", arrows, aline[k], afrom[k], ato[k]
    if (bad || bad_list) { print "check_arrows: FAILED (see above; the allowed arrows and their reasons are in " arrows ")"; exit 1 }
    print "check_arrows: every include follows an allowed arrow"
  }'

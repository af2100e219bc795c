#!/bin/sh
# Installs the build into a temporary prefix and runs the installed program from another folder,
# as a player's copy runs: its data found beside its prefix (never in the source tree), its
# saves in the XDG data folder or --save-dir, quiet on stderr when headless, one line and exit 1
# without a display.
#   install_test.sh BUILD_DIR SOURCE_DIR APP_ID
set -u
build=$1 src=$2 id=$3
tmp=$(mktemp -d "${TMPDIR:-/tmp}/tw_install_XXXXXX")
trap 'rm -rf "$tmp"' EXIT
fail() { echo "install_test: $1"; exit 1; }
prefix=$tmp/usr
cmake --install "$build" --prefix "$prefix" > "$tmp/install.log" 2>&1 || { cat "$tmp/install.log"; fail "cmake --install failed"; }
bin=$prefix/bin/totemwood
share=$prefix/share
[ -x "$bin" ] || fail "no program at bin/totemwood"

# Every data file, byte for byte.
(cd "$src/data" && find . -type f) | while read -r f; do
  cmp -s "$src/data/$f" "$share/totemwood/$f" || { echo "install_test: data file $f missing or different"; exit 1; }
done || exit 1

# Desktop entry, metainfo, man page, icons of every size at their size.
desktop=$share/applications/$id.desktop
man_page=$(ls "$share"/man/man6/totemwood.6* 2>/dev/null | head -n 1)
for f in "$desktop" "$share/metainfo/$id.metainfo.xml" "$man_page" "$share/icons/hicolor/scalable/apps/$id.svg"; do
  [ -s "$f" ] || fail "missing: ${f#"$prefix"/}"
done
icon=$(sed -n 's/^Icon=//p' "$desktop")
[ "$(sed -n 's/^Exec=//p' "$desktop")" = totemwood ] || fail "the desktop entry does not start totemwood"
for size in 16 22 24 32 48 64 128 256 512; do
  png=$share/icons/hicolor/${size}x$size/apps/$icon.png
  [ -s "$png" ] || fail "no $size px icon named after the desktop entry's Icon=$icon"
  # Width and height: bytes 16-23 of a PNG, big-endian.
  dims=$(od -An -tu1 -j16 -N8 "$png" | awk '{print $3*256+$4 "x" $7*256+$8}')
  [ "$dims" = "${size}x$size" ] || fail "the $size px icon is $dims"
done

# Every option of --help is in the man page.
case $man_page in *.gz) gzip -dc "$man_page" > "$tmp/man.6" ;; *) cp "$man_page" "$tmp/man.6" ;; esac
for opt in $("$bin" --help | grep -o -- '--[a-z-]*' | sort -u); do
  man_opt=$(printf '%s' "$opt" | sed 's/-/\\\\-/g')
  grep -q -- "$man_opt" "$tmp/man.6" || fail "the man page does not name $opt"
done

# The installed program, from a folder with nothing in it, no data folder named.
mkdir -p "$tmp/elsewhere" && cd "$tmp/elsewhere" || exit 1
unset TW_DATA_DIR
export XDG_DATA_HOME="$tmp/xdg"
run() {
  "$bin" "$@" > "$tmp/out" 2> "$tmp/err"
  rc=$?
}
run --headless --night 1 --frames 30
[ "$rc" -eq 0 ] || { cat "$tmp/err"; fail "a night headless exited $rc"; }
grep -q '^headless: scene "Gameplay", 30 frames' "$tmp/out" || fail "no summary line: $(cat "$tmp/out")"
[ -s "$tmp/err" ] && { cat "$tmp/err"; fail "a quiet headless night wrote to stderr"; }
run --headless --scene BedRoom --frames 30
[ "$rc" -eq 0 ] && [ ! -s "$tmp/err" ] || { cat "$tmp/err"; fail "the home headless exited $rc or wrote to stderr"; }

# Plain lines only with --verbose; the run is the same.
run --headless --frames 3 --screenshot-at 0 "$tmp/shot.png"
[ "$rc" -eq 0 ] && [ ! -s "$tmp/err" ] || { cat "$tmp/err"; fail "a screenshot run exited $rc or wrote to stderr"; }
run --headless --frames 3 --screenshot-at 0 "$tmp/shot.png" --verbose
grep -q "Screenshot written: $tmp/shot.png" "$tmp/err" || fail "--verbose did not print the plain line: $(cat "$tmp/err")"

# Saves: the XDG data folder, or --save-dir.
printf 'pref int Level 3\npref save\n' > "$tmp/save.tws"
run --headless --script "$tmp/save.tws"
grep -q '"Level": 3' "$XDG_DATA_HOME/totemwood/prefs.json" 2>/dev/null || fail "the save is not in \$XDG_DATA_HOME/totemwood"
run --headless --script "$tmp/save.tws" --save-dir "$tmp/saves"
grep -q '"Level": 3' "$tmp/saves/prefs.json" 2>/dev/null || fail "the save is not in --save-dir"
[ -z "$(ls "$tmp/elsewhere")" ] || fail "the program wrote into the folder it ran from: $(ls "$tmp/elsewhere")"

# Without its installed data the copy says so (it does not fall back on the source tree), and
# --data-dir brings the data back.
mv "$share/totemwood" "$tmp/moved"
run --headless --night 1 --frames 3
grep -q "not found" "$tmp/err" || fail "with no data installed the run did not say so: $(cat "$tmp/err")"
run --headless --night 1 --frames 3 --data-dir "$tmp/moved"
[ "$rc" -eq 0 ] && [ ! -s "$tmp/err" ] || { cat "$tmp/err"; fail "--data-dir did not find the data"; }
mv "$tmp/moved" "$share/totemwood"

# No display, no --headless: one line, exit 1, no summary.
(unset DISPLAY WAYLAND_DISPLAY; "$bin" > "$tmp/out" 2> "$tmp/err"; echo $? > "$tmp/rc")
[ "$(cat "$tmp/rc")" -eq 1 ] || fail "without a display the program exited $(cat "$tmp/rc"), not 1"
[ "$(wc -l < "$tmp/err")" -eq 1 ] && [ ! -s "$tmp/out" ] || fail "without a display: $(cat "$tmp/out" "$tmp/err")"
grep -q "cannot open a window" "$tmp/err" || fail "without a display: $(cat "$tmp/err")"
echo "install_test: installed, ran from elsewhere, saved where it should"

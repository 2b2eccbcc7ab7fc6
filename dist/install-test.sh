#!/usr/bin/env bash
# install-test.sh BUILDDIR: installs the built program into a temporary
# prefix and runs it from another directory, as a trainee's desktop would:
# the installed tree holds what it should, the program started through
# bin/pulmo finds its resources and keyboard layouts, prints what its script
# asks for, and writes its screen and curve dumps into the working directory.
set -euo pipefail
build="$(cd "$1" && pwd)"
tmp="$(mktemp -d "${TMPDIR:-/tmp}/pulmo-install-XXXXXX")"
trap 'rm -rf "$tmp"' EXIT
prefix="$tmp/prefix" work="$tmp/work dir" home="$tmp/home"
mkdir -p "$work" "$home"
fail() { echo "install test: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" > "$tmp/install.log" ||
  { cat "$tmp/install.log"; fail "cmake --install failed"; }

for f in bin/pulmo libexec/pulmo/pulmo libexec/pulmo/keyboard.dat \
         share/applications/pulmo.desktop share/man/man1/pulmo.1 \
         share/icons/hicolor/48x48/apps/pulmo.png share/icons/hicolor/128x128/apps/pulmo.png; do
  [ -e "$prefix/$f" ] || fail "$f is not installed"
done
[ -L "$prefix/bin/pulmo" ] || fail "bin/pulmo is not a link to the program"
[ -x "$prefix/bin/pulmo" ] || fail "bin/pulmo does not lead to an executable"
grep -qx "Exec=pulmo" "$prefix/share/applications/pulmo.desktop" || fail "desktop entry runs no pulmo"
grep -qx "Icon=pulmo" "$prefix/share/applications/pulmo.desktop" || fail "desktop entry has no icon"
for size in 48 128; do
  head -c 24 "$prefix/share/icons/hicolor/${size}x${size}/apps/pulmo.png" | od -An -tx1 |
    tr -d ' \n' | grep -q "^89504e470d0a1a0a.\{16\}0000.\{4\}0000.\{4\}$" ||
    fail "the ${size} px icon is not a PNG"
  dims="$(od -An -tu1 -j16 -N8 "$prefix/share/icons/hicolor/${size}x${size}/apps/pulmo.png" | tr -s ' ')"
  [ "$dims" = " 0 0 0 $size 0 0 0 $size" ] || fail "the ${size} px icon is$dims"
done
if command -v man > /dev/null; then
  MANWIDTH=80 man -l "$prefix/share/man/man1/pulmo.1" 2> "$tmp/man.err" | grep -q -- "--headless" ||
    fail "the manual page does not render: $(cat "$tmp/man.err")"
fi

# A run from another directory, with nothing of the source tree around: the
# dump keys write into the working directory.
cat > "$work/run.txt" <<'EOF'
start 9 e
wait 2
key ALT+S
key ALT+P
wait 0.1
print RespiratorCode SimTime
quit
EOF
(cd "$work" && env -u PULMO_RES -u PULMO_PROG HOME="$home" \
   "$prefix/bin/pulmo" --script run.txt --headless > out.txt 2> err.txt) ||
  fail "the installed program failed: $(cat "$work/err.txt")"
grep -qx "RespiratorCode 9" "$work/out.txt" || fail "unexpected output: $(cat "$work/out.txt")"
awk '$1 == "SimTime" && $2 >= 2 && $2 < 4 { ok = 1 } END { exit !ok }' "$work/out.txt" ||
  fail "unexpected output: $(cat "$work/out.txt")"
[ "$(head -c 1 "$work/foto0001.pcx" | od -An -tx1)" = " 0a" ] || fail "no screen dump foto0001.pcx in the working directory"
rows="$(wc -l < "$work/plot0001.dat")"
[ "$rows" -eq 1000 ] || fail "plot0001.dat has $rows rows, not 1000"
[ -z "$(find "$prefix" -name 'foto*' -o -name 'plot*.dat')" ] || fail "a dump landed in the installed tree"

# The keyboard layouts: the selection screen's keyboard dialog reads
# keyboard.dat beside the program; OK stores a layout (in the user's configuration folder) and ends the program.
cat > "$work/keyboard.txt" <<'EOF'
select
click 170 567
wait 0.2
click 330 539
wait 0.5
print SimTime
EOF
(cd "$work" && env -u PULMO_RES HOME="$home" \
   "$prefix/bin/pulmo" --script keyboard.txt --headless > kbd.txt 2>&1) ||
  fail "the keyboard dialog failed: $(cat "$work/kbd.txt")"
! grep -q "^SimTime" "$work/kbd.txt" || fail "the keyboard dialog did not end the program"
echo "install test: installed into $prefix, ran from $work: ok"

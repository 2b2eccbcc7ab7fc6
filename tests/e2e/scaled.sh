#!/usr/bin/env bash
# The real program in a window scaled by 2 under Xvfb: a click at the
# window's coordinates of a switch toggles that switch (the mouse is mapped
# back to the program's 800 x 600), the X server's wheel turns a knob, the
# screen dump keeps the program's own size, and the processor use of the
# scaled window against the unscaled one.
set -euo pipefail
# ctest takes exit code 77 as "skipped": only where no X server can start.
command -v xvfb-run >/dev/null || { echo "scaled run skipped: xvfb-run is not installed"; exit 77; }
command -v xdotool >/dev/null || { echo "scaled run skipped: xdotool is not installed"; exit 77; }
pulmo="$(realpath "$1")"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"
screen='-screen 0 1920x1440x24'

# Where the switch and the minute-volume knob are on the program's screen:
# a headless run finds them.
printf 'start 9 e\nmove Switch_Flow_Curve\nwait 0.1\nprint MouseX MouseY\n' > find.pls
printf 'move Knob_insp._MV\nwait 0.1\nprint MouseX MouseY\n' >> find.pls
where="$("$pulmo" --script find.pls --headless)"
x="$(echo "$where" | awk '/^MouseX/ {print $2}' | head -1)"
y="$(echo "$where" | awk '/^MouseY/ {print $2}' | head -1)"
kx="$(echo "$where" | awk '/^MouseX/ {print $2}' | tail -1)"
ky="$(echo "$where" | awk '/^MouseY/ {print $2}' | tail -1)"

# The script never moves the mouse: the pointer of the X server is the
# program's mouse, and xdotool clicks at twice the coordinates.
cat > scaled.pls <<'SCRIPT'
start 9 e
wait 0.5
print Switch_Flow_Curve
wait 4
print Switch_Flow_Curve MouseX MouseY ScreenW ScreenH Knob_insp._MV WindowScale
dump-screen scaled.pcx
quit
SCRIPT
xvfb-run -a -s "$screen" bash -c "
  '$pulmo' --script scaled.pls --scale 2 > scaled.out & pid=\$!
  win=\$(xdotool search --sync --name '^PULMO\$' | head -1)
  sleep 2
  xdotool getwindowgeometry --shell \$win > geometry
  . ./geometry
  xdotool mousemove --sync \$((X + 2 * $x + 1)) \$((Y + 2 * $y + 1))
  sleep 0.3
  xdotool mousedown 1
  sleep 0.2
  xdotool mouseup 1
  sleep 0.3
  # The wheel over the minute-volume knob: two notches up, one down with Shift.
  xdotool mousemove --sync \$((X + 2 * $kx + 1)) \$((Y + 2 * $ky + 1))
  sleep 0.3
  xdotool click 4
  sleep 0.2
  xdotool click 4
  sleep 0.2
  xdotool keydown shift click 5 keyup shift
  wait \$pid
"
out="$(cat scaled.out)"
. ./geometry
[ "$WIDTH" = 1600 ] && [ "$HEIGHT" = 1200 ] || { echo "scaled run: window ${WIDTH}x$HEIGHT, not 1600x1200"; exit 1; }
echo "$out" | head -1 | grep -q '^Switch_Flow_Curve 0$' || { echo "scaled run: unexpected start: $out"; exit 1; }
echo "$out" | grep -q '^Switch_Flow_Curve 1$' || { echo "scaled run: the click did not reach the switch: $out"; exit 1; }
echo "$out" | grep -q "^MouseX $kx\$" && echo "$out" | grep -q "^MouseY $ky\$" ||
  { echo "scaled run: the mouse is not mapped back to ($kx, $ky): $out"; exit 1; }
echo "$out" | grep -q '^Knob_insp._MV 7.698$' ||
  { echo "scaled run: the wheel did not turn the knob to 7.5 + 0.2 - 0.002: $out"; exit 1; }
echo "$out" | grep -q '^WindowScale 2$' && echo "$out" | grep -q '^ScreenW 800$' || { echo "scaled run: unexpected output: $out"; exit 1; }
# PCX header: bytes 8-11 hold the last column and row, little-endian.
size="$(od -An -tu2 -j8 -N4 scaled.pcx | awk '{print $1 + 1 "x" $2 + 1}')"
[ "$size" = 800x600 ] || { echo "scaled run: screen dump is $size, not 800x600"; exit 1; }

# Processor use of the running simulator without input at scale 1 and 2,
# from the process's own CPU time after its start-up.
printf 'start 9 e\nwait 9\nquit\n' > idle.pls
seconds=5
cpu() {
  xvfb-run -a -s "$screen" bash -c "
    '$pulmo' --script idle.pls --scale $1 & pid=\$!
    sleep 2
    t0=\$(awk '{print \$14 + \$15}' /proc/\$pid/stat)
    sleep $seconds
    t1=\$(awk '{print \$14 + \$15}' /proc/\$pid/stat)
    echo \$((t1 - t0))
    wait \$pid
  "
}
hz="$(getconf CLK_TCK)"
one="$(cpu 1)"
two="$(cpu 2)"
echo "scaled run: CPU of the running simulator: scale 1 $((one * 100 / (hz * seconds)))%," \
  "scale 2 $((two * 100 / (hz * seconds)))% of one core"
[ $((two * 100 / (hz * seconds))) -lt 25 ] || { echo "scaled run: the scaled window busy-draws"; exit 1; }
echo "scaled run: ok"

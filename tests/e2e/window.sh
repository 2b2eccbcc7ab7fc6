#!/usr/bin/env bash
# The real program in a real window under Xvfb: a scripted run that starts
# a ventilator, runs two seconds of wall time and dumps the screen; then the
# processor use of the idle main loop over a few seconds (a busy-polling
# loop would use a whole core); then the program driven by a hand (xdotool):
# processor use with a menu open and with a key held, the redraw after the
# display comes back, the window's close button, and quitting full screen.
set -euo pipefail
# ctest takes exit code 77 as "skipped": only where no X server can start.
command -v xvfb-run >/dev/null || { echo "window run skipped: xvfb-run is not installed"; exit 77; }
pulmo="$(realpath "$1")"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"

cat > window.pls <<'SCRIPT'
start 9 e
wait 2
print RealTime ScreenW ScreenH
dump-screen window.pcx
quit
SCRIPT

out="$(xvfb-run -a -s '-screen 0 1024x768x24' "$pulmo" --script window.pls)"
echo "$out" | grep -q '^ScreenW 800$' || { echo "window run: unexpected output: $out"; exit 1; }
sim="$(echo "$out" | awk '/^RealTime/ {print $2}')"
awk -v s="$sim" 'BEGIN { exit !(s > 1.5 && s < 2.6) }' || { echo "window run: RealTime $sim after 2 s of wall time"; exit 1; }
[ -s window.pcx ] || { echo "window run: no screen dump"; exit 1; }

# Idle processor use: a run of the Servo Ventilator 900C with no input for
# a few seconds (the simulation, displays and curves keep going), measured
# from the process's own CPU time after its start-up.
printf 'start 9 e\nwait 8\nquit\n' > idle.pls
seconds=5
xvfb-run -a -s '-screen 0 1024x768x24' bash -c "
  '$pulmo' --script idle.pls & pid=\$!
  sleep 2
  t0=\$(awk '{print \$14 + \$15}' /proc/\$pid/stat)
  sleep $seconds
  t1=\$(awk '{print \$14 + \$15}' /proc/\$pid/stat)
  echo \$((t1 - t0)) > ticks
  wait \$pid
"
ticks="$(cat ticks)"
hz="$(getconf CLK_TCK)"
percent=$(( ticks * 100 / (hz * seconds) ))
echo "window run: the running simulator without input used ${percent}% of one core"
[ "$percent" -lt 25 ] || { echo "window run: the main loop busy-polls"; exit 1; }

# ------------------------------------------------------- driven by a hand
# The close button sends the window manager's WM_DELETE_WINDOW message; a
# small X client does what a window manager would.
command -v cc >/dev/null || { echo "window run skipped: no C compiler for the close-button client"; exit 77; }
cat > wmdelete.c <<'CLIENT'
#include <X11/Xlib.h>
#include <stdlib.h>
int main(int argc, char **argv) {
  Display *d = XOpenDisplay(0);
  if (!d || argc < 2) return 1;
  Window w = strtoul(argv[1], 0, 0);
  XEvent e = {0};
  e.xclient.type = ClientMessage;
  e.xclient.window = w;
  e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = XInternAtom(d, "WM_DELETE_WINDOW", False);
  e.xclient.data.l[1] = CurrentTime;
  XSendEvent(d, w, False, NoEventMask, &e);
  XCloseDisplay(d);
  return 0;
}
CLIENT
cc -o wmdelete wmdelete.c -lX11 || { echo "window run: could not build the close-button client"; exit 1; }

cat > hand.sh <<'HAND'
set -u
pulmo="$1"
hz="$(getconf CLK_TCK)"
fail=0
ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
# Percent of one core that process $1 used over $2 seconds.
usage() {
  local t0 t1
  t0=$(ticks "$1"); sleep "$2"; t1=$(ticks "$1")
  echo $(( (t1 - t0) * 100 / (hz * $2) ))
}
# Waits up to 5 s for process $1 (a child of this shell) to end; code is
# its exit code, or "running".
ended() {
  for _ in $(seq 50); do kill -0 "$1" 2>/dev/null || break; sleep 0.1; done
  if kill -0 "$1" 2>/dev/null; then code=running; kill "$1"; wait "$1" 2>/dev/null
  else wait "$1"; code=$?; fi
}
# Starts the Servo Ventilator 900C from the selection screen by keys, the
# pointer on the ventilator list (its window's top left corner at $1 $2).
start900() {
  xdotool mousemove $(( $1 + 100 )) $(( $2 + 516 )); sleep 0.3
  xdotool key Up; sleep 0.2; xdotool key Return; sleep 2
}
# Pixels that differ in a part of two screenshots (the Breaths/min knob).
differ() { compare -metric AE -crop 140x90+150+440 "$1" "$2" null: 2>&1 || true; }

PULMO_PROG=1 "$pulmo" & pid=$!
sleep 2
win="$(xdotool search --name PULMO | head -1)"
start900 0 0
# A menu open (curve menu, key k) and a key held (insp. pause hold): the
# program waits for the hand and must leave the processor alone.
xdotool mousemove 400 300; sleep 0.3; xdotool key k; sleep 0.5
menu=$(usage $pid 10)
import -window root menu.png
xdotool key Escape; sleep 0.5
xdotool mousemove 395 547; sleep 0.5; xdotool mousedown 1; sleep 0.5
held=$(usage $pid 10)
xdotool mouseup 1; sleep 0.5
echo "window run: with a menu open the simulator used ${menu}% of one core, with a key held ${held}%"
[ "$menu" -lt 25 ] || { echo "window run: the open menu busy-polls"; fail=1; }
[ "$held" -lt 25 ] || { echo "window run: the held key busy-polls"; fail=1; }
# The display comes back: the main loop draws everything again. The
# outlines of the developer's "Scheme" (Shift-U) go with the redraw.
xdotool mousemove 790 590; sleep 0.3
import -window root plain.png
xdotool key U; sleep 0.5
import -window root scheme.png
xdotool windowfocus "$(xwininfo -root | awk '/Window id/ {print $4}')"; sleep 0.5
xdotool windowfocus "$win"; sleep 1
import -window root back.png
outlined=$(differ plain.png scheme.png); redrawn=$(differ plain.png back.png)
echo "window run: Scheme outlines ${outlined} px, ${redrawn} px left after the display came back"
[ "$outlined" -gt 0 ] && [ "$redrawn" -eq 0 ] || { echo "window run: no redraw after the display came back"; fail=1; }
# The close button ends the program with exit code 0, even with a menu open.
xdotool mousemove 400 300; sleep 0.3; xdotool key k; sleep 0.5
./wmdelete "$win"
ended $pid
echo "window run: close button with a menu open: exit code $code"
[ "$code" = 0 ] || fail=1
# ... and on the selection screen.
"$pulmo" & pid=$!
sleep 2
./wmdelete "$(xdotool search --name PULMO | head -1)"
ended $pid
echo "window run: close button on the selection screen: exit code $code"
[ "$code" = 0 ] || fail=1

# Full screen (800 x 600 in the middle of the 1024 x 768 screen): start a
# run and quit by the quit question (Alt-E, Yes), 20 times.
codes=""
for _ in $(seq 20); do
  "$pulmo" --fullscreen & pid=$!
  sleep 1.5
  start900 112 84
  xdotool key alt+e; sleep 0.5; xdotool key y
  ended $pid; codes="$codes $code"
done
echo "window run: quitting full screen 20 times: exit codes$codes"
[ -z "$(echo "$codes" | tr -d ' 0')" ] || { echo "window run: quitting full screen failed"; fail=1; }
exit $fail
HAND
xvfb-run -a -s '-screen 0 1024x768x24' bash hand.sh "$pulmo" || exit 1
echo "window run: ok"

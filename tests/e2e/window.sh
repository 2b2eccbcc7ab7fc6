#!/usr/bin/env bash
# The real program in a real window under Xvfb: a scripted run that starts
# a ventilator, runs two seconds of wall time and dumps the screen; then the
# processor use of the idle main loop over a few seconds (a busy-polling
# loop would use a whole core).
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
echo "window run: ok"

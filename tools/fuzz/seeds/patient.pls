start 9 g
param "compliance left lung" 30
param ParSpontaneous 1
wait 0.5
key F9 alt+e ctrl+c shift+a PLUS ENTER_PAD
print MeasTidalVolumeExp Knob_PEEP SimTime
dump-screen shot.pcx
dump-curves curves.dat
quit

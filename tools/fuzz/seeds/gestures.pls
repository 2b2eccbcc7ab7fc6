# gestures on the panel
start 9 e
wait 2.5
move Knob_PEEP
click Knob_Breaths/min
drag Knob_PEEP 40 -3
hold Key_insp._Pause_Hold 3
press 100 200
release
set Knob_PEEP 5

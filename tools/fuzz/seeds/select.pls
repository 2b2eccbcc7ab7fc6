select
click 400 300
key TAB SPACE ESC
wait 1e-3
start e e
	start 3 g  # tab before

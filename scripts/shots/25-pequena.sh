# A small window (800 x 600): the residents grid, a record's Ficha and its medication tab, and the
# roster's week. Each page is opened at 1440 x 900 (where the clicks aim) and then the window shrinks.
seccion residentes
size 800 600
shot 25-pequena-residentes 2
size 1440 900
sleep 1
click 440 250
sleep 2.5
size 800 600
xdotool mousemove 790 590
shot 25-pequena-ficha 2
size 1440 900
sleep 1
click 337 204
sleep 2
size 800 600
xdotool mousemove 790 590
shot 25-pequena-medicacion 2
size 1440 900
sleep 1
seccion personal
size 800 600
xdotool mousemove 790 590
shot 25-pequena-turnos 2.5
size 1440 900
sleep 1

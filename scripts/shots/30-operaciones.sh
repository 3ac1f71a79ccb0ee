# Residence operations: the bed map (at 1440 and at 800 x 600) with the dialog of a free bed, the
# week's menus (table at 1440, day cards on a narrow window), both tabs of the medication screen (the
# round also scrolled down and on an 800 x 600 window) and the three of the shift handover.
seccion habitaciones
shot 30-camas 2.5
# The free bed of room 2: whom to put in it.
click 809 346
shot 30-camas-asignar 1.5
key Escape
sleep 0.5
size 800 600
shot 30-camas-800 2
size 1440 900
sleep 1

seccion menus
shot 31-menus-tabla 2.5
size 820 900
shot 32-menus-dias 2
size 1440 900
sleep 1

seccion medicacion
shot 33-medicacion-ronda 2.5
# The round scrolled down to its later blocks, then on a small window.
xdotool mousemove 900 700
for _ in $(seq 6); do xdotool click 5; done
xdotool mousemove 1400 880
shot 33-medicacion-ronda-abajo 1.5
size 800 600
shot 33-medicacion-ronda-800 2
size 1440 900
sleep 1
click 492 142
xdotool mousemove 1400 880
shot 34-medicacion-stock 2

seccion turno
shot 35-turno-parte 2.5
click 467 142
xdotool mousemove 1400 880
shot 36-turno-cuidados 2
click 643 142
xdotool mousemove 1400 880
shot 37-turno-incidencias 2

# Point charges: the list with its filter chips at 1280 x 800 and at 800 x 600, reached from the
# notice of Point charges (third card of the notices page), then the "Sin venta" filter.
size 1280 800
click 1006 36
sleep 2
click 640 330
xdotool mousemove 1270 790
shot 45-point-cobros-1280 2.5
size 800 600
xdotool mousemove 790 590
shot 46-point-cobros-800 2
size 1280 800
sleep 1

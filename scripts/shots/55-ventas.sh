# Sales: the sales screen at 1280 x 800 and at 800 x 600 (opened from the sidebar), the detail of
# its first operation (the authorised test invoice), and the credit notes.
size 1280 800
seccion ventas
xdotool mousemove 1270 790
shot 55-ventas-1280 3
size 800 600
xdotool mousemove 790 590
shot 56-ventas-800 2
size 1280 800
sleep 1
# The first row of the operations panel (bottom left of the grid).
click 470 582
xdotool mousemove 1270 790
shot 57-ventas-detalle-1280 2.5
size 1440 900
sleep 1
seccion notas_credito
shot 58-notas-credito-1440 2
size 800 600
xdotool mousemove 790 590
shot 59-notas-credito-800 2
size 1440 900
sleep 1

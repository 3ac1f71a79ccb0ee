# Quotes as the demo administrator: the list, a quote with a discount and notes, an accepted one,
# the new quote's form with its line dialog (wide), the form at 800 x 600 and the list there.
seccion presupuestos
shot 60-presupuestos-lista 2.5
click 700 215
xdotool mousemove 1400 880
shot 60-presupuesto-detalle 2.5
click 259 97
sleep 1.5
click 700 455
xdotool mousemove 1400 880
shot 60-presupuesto-aceptado 2.5
click 259 97
sleep 1.5
click 1300 860
xdotool mousemove 1400 880
sleep 1.5
click 500 170
type_text "yerba"
sleep 1.5
key Return
shot 60-presupuesto-linea 2
key Return
xdotool mousemove 1400 880
shot 60-presupuesto-nuevo 2
size 800 600
shot 60-presupuesto-nuevo-800 2
size 1440 900
sleep 1
click 259 97
sleep 1.5
size 800 600
shot 60-presupuestos-800 2
size 1440 900
sleep 1

# The point of sale: three articles added from the search (F2, the text, Enter), a second unit of
# one, at 1440 x 900, 1280 x 800 and 800 x 600; then a cash charge (F12, the amount, Enter) and the
# result dialog with the authorised invoice's print choices.
seccion nueva_venta
key F2
type_text "agua"
key Return
sleep 1.5
type_text "yerba"
key Return
sleep 1.5
type_text "gasas"
key Return
sleep 1.5
type_text "yerba"
key Return
xdotool mousemove 1400 880
shot 47-pos-1440 2
size 1280 800
shot 47-pos-1280 2
size 800 600
xdotool mousemove 790 590
shot 47-pos-800 2
size 1440 900
sleep 1.5
xdotool mousemove 1400 880
key F12
sleep 1.5
type_text "20000"
key Return
shot 47-pos-resultado 3
key Escape
sleep 1

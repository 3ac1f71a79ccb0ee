# The cash register at 1280 x 800 and 800 x 600: this device's open register, its closing with the
# result (and no register behind it), the register history and the devices; then the home with every
# card. The offline register and the screen with no register come from tst_caja_pantallas.
size 1280 800
seccion caja
xdotool mousemove 1270 790
shot 60-caja-abierta-1280 2.5
size 800 600
xdotool mousemove 790 590
shot 61-caja-abierta-800 2
size 1280 800
sleep 1

# The history, from the title row's clock icon (its last action).
click 1208 98
xdotool mousemove 1270 790
shot 62-caja-historial-1280 2.5
size 800 600
xdotool mousemove 790 590
shot 63-caja-historial-800 2
size 1280 800
sleep 1
click 260 98
sleep 1.5

# The devices, from the title row's first action.
click 1163 98
xdotool mousemove 1270 790
shot 64-caja-dispositivos-1280 2.5
size 800 600
xdotool mousemove 790 590
shot 65-caja-dispositivos-800 2
size 1280 800
sleep 1
click 260 98
sleep 1.5

# Closing: "Cerrar caja", the counted cash, and the result.
click 757 556
sleep 1.5
type_text "980"
sleep 0.5
key Tab Tab space
xdotool mousemove 1270 790
shot 66-caja-cierre-1280 2.5
key Escape
sleep 1

# Suppliers, purchases and delivery notes as the demo administrator: the supplier list, a supplier
# with its account and purchases, the purchase list, a voided purchase, the purchase form with the
# supplier selector, the line dialog and a line, the delivery-note list, a note in force with both
# buttons and the conversion dialog, a voided note, the note form with its question, and the lists
# at 800 x 600. Clicks aim at the 1440 x 900 layout with the stand-in's data.
seccion proveedores
shot 60-proveedores-lista 2.5
click 700 196
xdotool mousemove 1400 880
shot 61-proveedor-detalle 3
click 259 97
sleep 1.5

seccion compras
shot 62-compras-lista 2.5
click 700 265
xdotool mousemove 1400 880
shot 63-compra-anulada 2.5
click 259 97
sleep 1.5
click 1330 860
sleep 1.5
click 760 160
sleep 1
type_text "dro"
xdotool mousemove 1400 880
shot 64-compra-selector 2
key Tab Down Return
sleep 1
click 760 330
type_text "pañal"
sleep 1.5
key Return
xdotool mousemove 1400 880
shot 65-compra-linea-dialogo 2
key Tab Tab Tab space
sleep 1
xdotool mousemove 1400 880
shot 66-compra-formulario 2
click 259 97
sleep 1.5

seccion remitos
shot 67-remitos-lista 2.5
click 700 196
xdotool mousemove 1400 880
shot 68-remito-vigente 2.5
click 720 580
xdotool mousemove 1400 880
shot 69-remito-convertir 2
key Escape
sleep 1
click 259 97
sleep 1.5
click 700 332
xdotool mousemove 1400 880
shot 70-remito-anulado 2.5
click 259 97
sleep 1.5
click 1330 860
sleep 1.5
click 760 250
type_text "pañal"
sleep 1.5
key Return
sleep 1
key Tab Tab space
sleep 1
click 720 860
xdotool mousemove 1400 880
shot 71-remito-pregunta 2
key Escape
sleep 1
click 259 97
sleep 1.5
size 800 600
shot 72-remitos-800 2
size 1440 900
seccion proveedores
size 800 600
shot 73-proveedores-800 2
size 1440 900
sleep 1

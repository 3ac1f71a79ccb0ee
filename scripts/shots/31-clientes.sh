# Customers as the demo administrator: the list, a search, the detail of a customer over its limit,
# the form editing it and the new customer's form, at 1440 x 900 and the list at 800 wide.
seccion clientes
shot 31-clientes-lista 2.5
click 760 150
type_text "farmacia"
xdotool mousemove 1400 880
shot 31-clientes-busqueda 2
click 760 150
key ctrl+a BackSpace
xdotool mousemove 1400 880
sleep 2
click 700 470
xdotool mousemove 1400 880
shot 31-cliente-detalle 2.5
click 1395 97
xdotool mousemove 1400 880
shot 31-cliente-editar 2
click 259 97
sleep 1.5
click 259 97
sleep 1.5
click 1330 860
xdotool mousemove 1400 880
shot 31-cliente-nuevo 2
click 259 97
sleep 1.5
size 800 600
shot 31-clientes-800 2
size 1440 900
sleep 1

# The business's users as the demo administrator: the list, the new user's form, a user's
# permissions (from the second row's menu), the month's commissions; then a sales report.
seccion empleados
shot 61-empleados-lista 2.5
# Away from the add button first: its tooltip would take the click.
xdotool mousemove 700 600
sleep 1
click 1392 858
xdotool mousemove 1400 880
shot 61-empleado-nuevo 2
click 259 97
sleep 1.5
click 1390 224
sleep 0.8
key Down Down Return
xdotool mousemove 1400 880
shot 61-empleado-permisos 2
click 259 97
sleep 1.5
click 1367 97
xdotool mousemove 1400 880
shot 61-comisiones 2.5
click 259 97
sleep 1.5
seccion reportes
shot 61-reportes 2.5
click 646 164
xdotool mousemove 1400 880
shot 61-reportes-zona 2
size 800 600
shot 61-reportes-800 2
size 1440 900
sleep 1

# The staff section as the demo administrator: the roster with a cell's dialog and the shift
# definitions, the team (also at 800 x 600) and one member's form, the payroll with the pay dialog (a pending payment's row).
seccion personal
shot 40-personal-turnos 3
click 809 325
shot 40-personal-celda 1.5
key Escape
sleep 0.5
click 830 190
shot 40-personal-franjas 1.5
key Escape
sleep 1
click 363 139
shot 40-personal-equipo 2.5
click 830 272
shot 40-personal-formulario 2
click 259 97
sleep 1.5
click 451 139
shot 40-personal-nomina 2.5
click 600 513
shot 40-personal-pagar 1.5
key Escape
sleep 0.5
# The team again, at 1440 and on a small window: its cards in the columns that fit.
seccion personal
click 363 139
shot 40-personal-equipo-1440 2.5
size 800 600
shot 40-personal-equipo-800 2.5
size 1440 900
sleep 1

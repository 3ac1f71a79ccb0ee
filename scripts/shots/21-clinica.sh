# The clinical record of the first demo resident: the evolutions, care, incidents (with the dialog
# "Registrar incidencia") and studies tabs, and the two study pages (PDF and image).
seccion residentes
click 420 250
sleep 2.5
click 539 205
shot 21-clinica-evoluciones 2
click 626 205
shot 21-clinica-cuidados 2
click 711 205
shot 21-clinica-incidencias 2
click 1180 259
shot 21-clinica-incidencia-dialogo 1.5
key Escape
sleep 1
click 794 205
shot 21-clinica-estudios 2
click 700 394
shot 21-clinica-estudio-pdf 3
click 260 98
sleep 1.5
click 700 322
shot 21-clinica-estudio-imagen 2
click 260 98
sleep 1

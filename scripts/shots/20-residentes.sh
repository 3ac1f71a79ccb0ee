# Residents: the list, a record's Ficha, its medication and vital-signs tabs, the prescription form
# and the vital-signs dialog. Clicks aim at the 1440 x 900 layout with the stand-in's residents.
seccion residentes
shot 20-residentes-lista 2
click 440 250
xdotool mousemove 1400 880
shot 21-residente-ficha 2.5
click 337 204
xdotool mousemove 1400 880
shot 22-residente-medicacion 2
click 437 204
xdotool mousemove 1400 880
shot 23-residente-signos 2

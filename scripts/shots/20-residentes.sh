# Residents: the list, a record's Ficha, its medication and vital-signs tabs, the prescription form
# and the vital-signs dialog. Clicks aim at the 1440 x 900 layout with the stand-in's residents.
seccion residentes
shot 20-residentes-lista 2
click 440 250
xdotool mousemove 1400 880
shot 21-residente-ficha 2.5

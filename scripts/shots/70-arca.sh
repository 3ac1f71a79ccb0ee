# E-invoicing set-up, opened from the profile's "Configurar factura electrónica", with the stand-in's
# configuration (a key, no certificate yet), at 1280 x 800 and 800 x 600. The empty set-up and the
# three steps done with a test result come from tst_arca_pantalla.
size 1280 800
seccion perfil
xdotool mousemove 760 500
for _ in $(seq 25); do xdotool click 5; done
click 753 275
xdotool mousemove 1270 790
shot 70-arca-1280 3
size 800 600
xdotool mousemove 790 590
shot 71-arca-800 2
size 1280 800
sleep 1
click 260 98
sleep 1.5

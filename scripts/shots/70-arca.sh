# E-invoicing set-up, opened from the profile, with the stand-in's configuration (a key, no
# certificate yet): the steps, the certificate request dialog and the certificate dialog, at
# 1280 x 800 and 800 x 600. The empty set-up and the three steps done with a test result come from
# tst_arca_pantalla.
size 1280 800
seccion perfil
xdotool mousemove 1270 790
xdotool mousemove 760 500
for _ in $(seq 25); do xdotool click 5; done
xdotool mousemove 1270 790
shot 70-arca-perfil 2

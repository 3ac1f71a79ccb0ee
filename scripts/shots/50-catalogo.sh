# The catalogue: the article list wide and narrow, an article from its row. The detail, the forms,
# the dialogs and the missing-stock report are photographed by tst_catalogo (screenshots) on the
# stand-in's data, in <output>/ventanas.
seccion articulos
shot 50-articulos-1440 2.5
size 800 600
shot 51-articulos-800 2
size 1440 900
sleep 1.5
# A search that finds nothing: the list's empty text, wide and narrow; then the search cleared.
seccion articulos
sleep 2
click 760 155
type_text "zzzz"
xdotool mousemove 1400 880
shot 52-articulos-sin-resultados 2
size 800 600
shot 53-articulos-sin-resultados-800 2
size 1440 900
sleep 1.5
click 760 155
key ctrl+a BackSpace
sleep 2

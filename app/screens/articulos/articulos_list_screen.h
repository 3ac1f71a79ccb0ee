#pragma once
// The "Artículos" section: the business's articles with a search that runs at every keystroke, an
// article's detail from its row and, with "modificar_articulos", a new article, a bulk price change
// and the catalogue's exchange with the service as a CSV file (download to a chosen file, upload of
// a chosen file). The search lives in the article filter for the whole run: the field opens with
// the search the list shows.

#include "core/widgets/pantalla_lista.h"
#include "models/articulo_model.h"

class AccionGuardar;

class ArticulosListScreen : public PantallaLista<ArticuloModel>
{
    Q_OBJECT
public:
    explicit ArticulosListScreen(QWidget *parent = nullptr);
    ~ArticulosListScreen() override;

    void exportar();
    void importar();
    void actualizarPreciosMasivo();
    void nuevo();

    const ModeloLista<ArticuloModel> *articulos() const { return modelo(); }

private:
    AccionGuardar *accionPrecios_;
};

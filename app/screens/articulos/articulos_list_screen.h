#pragma once
// The "Artículos" section: the business's articles with a search that runs at every keystroke, an
// article's detail from its row and, with "modificar_articulos", a new article, a bulk price change
// and the catalogue's exchange with the service as a CSV file (download to a chosen file, upload of
// a chosen file). The search lives in the article filter for the whole run: the field opens with
// the search the list shows.

#include "core/state/state.h"
#include "core/widgets/app_scaffold.h"
#include "core/widgets/modelo_lista.h"
#include "models/articulo_model.h"

class QLineEdit;
class QPushButton;
class QToolButton;
class VistaAsincrona;
class VistaLista;

class ArticulosListScreen : public AppScaffold
{
    Q_OBJECT
public:
    explicit ArticulosListScreen(QWidget *parent = nullptr);
    ~ArticulosListScreen() override;

    void exportar();
    void importar();
    void actualizarPreciosMasivo();
    void nuevo();

    QLineEdit *busqueda() const { return busqueda_; }
    VistaAsincrona *vista() const { return vista_; }
    VistaLista *lista() const { return lista_; }
    const ModeloLista<ArticuloModel> *articulos() const { return articulos_; }
    QToolButton *menu() const { return menu_; }
    QPushButton *botonNuevo() const { return nuevo_; }

private:
    void mostrarPermisos();

    ModeloLista<ArticuloModel> *articulos_;
    QLineEdit *busqueda_;
    VistaLista *lista_;
    VistaAsincrona *vista_;
    QToolButton *menu_;
    QPushButton *nuevo_;
    state::Watch sesion_;
};

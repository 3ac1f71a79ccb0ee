#pragma once
// The field that finds an article by description or code and hands the chosen one to its owner. It
// searches 350 ms (on appClock()) after the typing rests, lists the hits under the field in a box at
// most 240 high, and Enter searches at once and takes the first hit, so a barcode reader adds an
// article in one step. Searches go through ArticulosRepository.listar, which answers from the local
// catalogue without a connection. The search is the search-picker piece's (core/widgets/caja_busqueda.h):
// a failed search keeps the previous hits and says why; a reply that comes after the field went is
// ignored.

#include "core/widgets/caja_busqueda.h"
#include "models/articulo_model.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>

class ListaTarjetas;
class QFrame;
class QLineEdit;
namespace state {
class Container;
}

class ArticuloSearchField : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kAltoMaximoResultados = 240;

    // `focusNode`: the widget that takes the keyboard focus after a selection; without one the focus
    // leaves the field. The container is the current one unless given.
    ArticuloSearchField(std::function<void(const ArticuloModel &)> onSeleccionado,
                        bool expandirResultados = false, QWidget *focusNode = nullptr,
                        state::Container *container = nullptr, QWidget *parent = nullptr);
    ~ArticuloSearchField() override;

    QLineEdit *campo() const { return busqueda_->campo(); }
    QFrame *cajaResultados() const { return caja_; }
    ListaTarjetas *listaResultados() const { return lista_; }
    const QList<ArticuloModel> &resultados() const { return busqueda_->resultados(); }
    bool cargando() const { return busqueda_->cargando(); }
    bool expandirResultados() const { return expandir_; }

    // The price line of a hit: "$9.50" or, in a promotion, "$9.50 → $8.00", and " · stock: 4" when
    // the article has a stock.
    static QString subtitulo(const ArticuloModel &a);
    // A hit as its row shows it: the description, the price line (green and bold in a promotion)
    // and an add icon at the end.
    static DatosTarjeta tarjeta(const ArticuloModel &a);

    QCoro::Task<> agregarPrimero(QString texto);
    void seleccionar(const ArticuloModel &articulo);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void mostrarResultados();
    void ajustarCaja();

    std::function<void(const ArticuloModel &)> onSeleccionado_;
    bool expandir_;
    QPointer<QWidget> focusNode_;
    QPointer<state::Container> container_;
    CajaBusqueda<ArticuloModel> *busqueda_;
    QFrame *caja_;
    ListaTarjetas *lista_;
};

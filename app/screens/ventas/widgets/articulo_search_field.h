#pragma once
// The field that finds an article by description or code and hands the chosen one to its owner. It
// searches 350 ms (on appClock()) after the typing rests, lists the hits under the field in a box at
// most 240 high, and Enter searches at once and takes the first hit, so a barcode reader adds an
// article in one step. Searches go through ArticulosRepository.listar, which answers from the local
// catalogue without a connection. A failed search shows nothing and keeps the previous hits; a reply
// that comes after the field went is ignored.

#include "models/articulo_model.h"
#include "screens/ventas/widgets/dialogos.h"

#include <QAbstractButton>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>

class QFrame;
class QLabel;
class QLineEdit;
class QScrollArea;
class QVBoxLayout;
class Spinner;
class TimerHandle;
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
    ArticuloSearchField(std::function<void(const ArticuloModel &)> onSeleccionado, bool expandirResultados = false,
                        QWidget *focusNode = nullptr, state::Container *container = nullptr,
                        QWidget *parent = nullptr);
    ~ArticuloSearchField() override;

    QLineEdit *campo() const { return campo_; }
    QFrame *cajaResultados() const { return caja_; }
    const QList<ArticuloModel> &resultados() const { return resultados_; }
    bool cargando() const { return cargando_; }
    bool expandirResultados() const { return expandir_; }

    // The price line of a hit: "$9.50" or, in a promotion, "$9.50 → $8.00", and " · stock: 4" when
    // the article has a stock.
    static QString subtitulo(const ArticuloModel &a);

    void _onChanged(const QString &texto);
    QCoro::Task<> _buscar(QString texto);
    QCoro::Task<> _agregarPrimero(QString texto);
    void _seleccionar(const ArticuloModel &articulo);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void mostrarResultados();

    std::function<void(const ArticuloModel &)> onSeleccionado_;
    bool expandir_;
    QPointer<QWidget> focusNode_;
    QPointer<state::Container> container_;
    QLineEdit *campo_;
    Spinner *spinner_;
    QFrame *caja_;
    QScrollArea *desplazable_;
    QWidget *lista_;
    QVBoxLayout *filas_;
    dialogos::PausaBusqueda pausa_;
    QList<ArticuloModel> resultados_;
    bool cargando_ = false;
};

// One hit: description (semi-bold), the price line (green and bold in a promotion) and a decorative
// add icon; a click selects it.
class FilaArticulo : public QAbstractButton
{
    Q_OBJECT
public:
    explicit FilaArticulo(const ArticuloModel &articulo, QWidget *parent = nullptr);
    QLabel *subtitulo() const { return subtitulo_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *subtitulo_;
};

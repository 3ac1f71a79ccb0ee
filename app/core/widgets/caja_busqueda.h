#pragma once
// The search-picker piece: what every picker that finds a record by typing shares (a customer, a
// supplier, an article).
//
//  - CajaBusqueda<T>: the search box (a magnifier, the hint, a spinner while a search runs) and the hits
//    in a ModeloLista<T>, shown where the picker wants them (a list in a dialog, a box under the
//    field). Every change of the text restarts the pause (kPausaBusqueda, on appClock()); when it
//    ends, the search runs with the text as typed. A blank text empties the hits at once and sends
//    nothing. buscarYa() searches without the pause (a barcode reader's Enter). A failed search keeps
//    the previous hits and says why in a transient message over the picker's window (and the debug
//    log): nothing is swallowed. The reply of a search that a newer one superseded, or that comes
//    after the picker closed (cerrar(), or the widget went), is dropped.
//  - CampoElegir: the read-only box of a form that shows what was chosen under its label, with a
//    magnifier; a click, Space or Enter emits elegir() (the owner opens its search).
//
//   auto *busqueda = new CajaBusqueda<ProveedorModel>(
//           {.nombre = "proveedorBuscador", .textoAyuda = "Buscar por nombre..."},
//           [](const ProveedorModel &p) { return p.id; }, tarjetaProveedor,
//           [repo](QString texto) -> QCoro::Task<QList<ProveedorModel>> { co_return (co_await
//           repo->listar(texto)).data; });

#include "core/widgets/dialogos.h"
#include "core/widgets/modelo_lista.h"

#include <QFrame>
#include <QList>
#include <QMargins>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>

class QLabel;
class QLineEdit;
class Spinner;

inline constexpr std::chrono::milliseconds kPausaBusqueda {350};

// The part of CajaBusqueda<T> that does not depend on the hits' type.
class CajaBusquedaBase : public QFrame
{
    Q_OBJECT
public:
    struct Opciones
    {
        // Object names: the box is `nombre` + "Marco", the field + "Campo", the spinner + "Spinner".
        QString nombre;
        QString textoAyuda;
        QMargins margenes {8, 2, 8, 2};
        // The field's letters in pixels; 0 keeps the theme's.
        int tamanoLetra = 0;
        // What the message of a failed search starts with.
        QString textoFallo = QStringLiteral("No pudimos buscar: ");
    };

    QLineEdit *campo() const { return campo_; }
    // A search is under way.
    bool cargando() const { return cargando_; }
    // Ends the searches: the pending pause goes and a reply still to come is dropped.
    void cerrar();
    // Searches `texto` at once (the pending pause goes); true when its hits are in. A blank text
    // searches nothing.
    QCoro::Task<bool> buscarYa(QString texto);

Q_SIGNALS:
    // The hits changed (a search's reply, or emptied).
    void resultadosCambiaron();

protected:
    CajaBusquedaBase(const Opciones &opciones, QWidget *parent);
    // Reads the hits of `texto` and keeps them through guardar() when the search still counts;
    // throws when the search fails.
    virtual QCoro::Task<> consultar(QString texto, int ronda) = 0;
    virtual void vaciar() = 0;
    // The search `ronda` is still the one whose hits are shown.
    bool vigente(int ronda) const { return !cerrado_ && ronda == ronda_; }

private:
    void cambio(const QString &texto);

    Opciones opciones_;
    QLineEdit *campo_;
    Spinner *spinner_;
    dialogos::PausaBusqueda pausa_;
    int ronda_ = 0;
    bool cargando_ = false;
    bool cerrado_ = false;
};

template<typename T>
class CajaBusqueda : public CajaBusquedaBase
{
public:
    using Consulta = std::function<QCoro::Task<QList<T>>(QString)>;

    CajaBusqueda(const Opciones &opciones, typename ModeloLista<T>::Clave clave,
                 typename ModeloLista<T>::Dibujo dibujo, Consulta consulta, QWidget *parent = nullptr)
        : CajaBusquedaBase(opciones, parent), consulta_(std::move(consulta)),
          modelo_(new ModeloLista<T>(std::move(clave), std::move(dibujo), this))
    { }

    ModeloLista<T> *modelo() const { return modelo_; }
    const QList<T> &resultados() const { return resultados_; }

protected:
    QCoro::Task<> consultar(QString texto, int ronda) override
    {
        QPointer<CajaBusquedaBase> self(this);
        // A copy in this frame: the picker (and its consulta_) may go while the reply is awaited.
        const Consulta consulta = consulta_;
        QCoro::Task<QList<T>> pedido = consulta(std::move(texto));
        QList<T> hallados = co_await std::move(pedido);
        if (self && vigente(ronda))
            guardar(std::move(hallados));
    }
    void vaciar() override { guardar({}); }

private:
    void guardar(QList<T> hallados)
    {
        resultados_ = std::move(hallados);
        modelo_->setFilas(resultados_);
        Q_EMIT resultadosCambiaron();
    }

    Consulta consulta_;
    ModeloLista<T> *modelo_;
    QList<T> resultados_;
};

class CampoElegir : public QWidget
{
    Q_OBJECT
public:
    // `etiqueta` is the label above the value and the field's accessible name; `nombre` gives the
    // object names (`nombre` + "Field" for the field, + "Nombre" for the value's label).
    CampoElegir(const QString &etiqueta, const QString &nombre, QWidget *parent = nullptr);

    // The value shown (the choice, or the text of no choice); also the accessible description.
    void setTexto(const QString &texto);
    QLabel *nombre() const { return nombre_; }
    QLabel *lupa() const { return lupa_; }
    // Adds `widget` at the end of the value's row (a "Quitar" button).
    void agregarAlFinal(QWidget *widget);

Q_SIGNALS:
    void elegir();

protected:
    void changeEvent(QEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *nombre_;
    QLabel *lupa_;
};

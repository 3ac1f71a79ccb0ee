#pragma once
// The frame of a clinical tab of a resident's record: a scrolling column, centred and at most a
// given width, holding what the tab puts first (its header row, a form, tiles) and then the list of
// one entry of the resident as cards of the list kit: a spinner while the first read runs, the
// tab's failure text with "Reintentar", a grey text for an empty list, else the rows in the order
// received.

#include "core/state/state.h"
#include "core/widgets/modelo_lista.h"
#include "core/widgets/vista_asincrona.h"
#include "core/widgets/vista_lista.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>

class QLabel;
class QPushButton;
class QVBoxLayout;

class PestanaClinica : public QWidget
{
    Q_OBJECT
public:
    PestanaClinica(const QString &residenteId, int anchoMaximo, QWidget *parent = nullptr);

    const QString &residenteId() const { return residenteId_; }
    // Where the tab adds its header, form or tiles (above the list).
    QVBoxLayout *columna() const { return columna_; }
    VistaAsincrona *vista() const { return vista_; }
    // What the rows shown now show, in order.
    QList<DatosTarjeta> tarjetas() const;

    // Adds the list of `entrada` below what the tab put so far, as cards painted from `dibujo` (no
    // widget per row), keyed by `clave`; `accion` runs on a row's trailing action, `abrir` when a
    // row is chosen (a click, Enter). The list is read when the tab is first shown.
    template<typename T, typename E>
    void listarTarjetas(const E &entrada, const QString &textoError, const QString &textoVacio,
                        std::function<QString(const T &)> clave, std::function<DatosTarjeta(const T &)> dibujo,
                        std::function<void(const T &)> accion = {}, std::function<void(const T &)> abrir = {})
    {
        auto *modelo = new ModeloLista<T>(std::move(clave), std::move(dibujo), this);
        prepararTarjetas(textoError, textoVacio, modelo);
        if (accion) {
            connect(listaTarjetas_, &VistaLista::accion, this,
                    [modelo, accion](int fila) { accion(modelo->fila(fila)); });
        }
        if (abrir) {
            connect(listaTarjetas_, &VistaLista::activada, this,
                    [modelo, abrir](int fila) { abrir(modelo->fila(fila)); });
        }
        QPointer<state::Container> contenedor(state::Container::current());
        leer_ = [this, contenedor, entrada, modelo]() {
            if (!contenedor)
                return;
            vista_->mostrar(*contenedor, entrada, [modelo](const QList<T> &lista) { modelo->setFilas(lista); });
        };
        if (isVisible())
            empezar();
    }
    // The list of listarTarjetas(); null before it.
    VistaLista *listaTarjetas() const { return listaTarjetas_; }

    // A header row: the title in the medium title style and, at its end, `boton` (may be null).
    static QWidget *encabezado(const QString &titulo, QWidget *boton);
    // A button with a line icon: "primary" (filled) or "text".
    static QPushButton *boton(const QString &texto, const QString &icono, const char *nombre, bool relleno);

protected:
    void showEvent(QShowEvent *event) override;
    // True while the tab is still on screen (on the shown page of the window).
    bool muestra() const;

private:
    void prepararTarjetas(const QString &textoError, const QString &textoVacio, QAbstractItemModel *modelo);
    void empezar();

    QString residenteId_;
    QVBoxLayout *columna_;
    VistaAsincrona *vista_ = nullptr;
    VistaLista *listaTarjetas_ = nullptr;
    std::function<void()> leer_;
};

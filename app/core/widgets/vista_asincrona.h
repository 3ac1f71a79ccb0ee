#pragma once
// The view of an entry's read: a spinner while the first read runs, the content once a value is
// there, and, when nothing could be read, the page's error text with "Reintentar". The widget owns
// the watch (it ends with the widget). While a refresh runs, and after a refresh that failed, the
// last value stays on screen; the content is drawn again only when a read brings a value.
//
// A read with an input (the week, the month, a filter: a holder the entry watches, or another member
// of a family given to mostrar() again) is a reload: the content of the old input goes at once and
// the loading page shows until the new input's value comes; when that read fails, the error page
// shows and "Reintentar" reads the new input again. The header given to setCabecera() (the period
// header, filter chips) stays above the pages and usable meanwhile. A late reply for an old input is
// dropped by the container (its read was superseded) or by this view (it watches the new member).
//
//     vista_ = new VistaAsincrona(contenido, QStringLiteral("No pudimos cargar las notificaciones."));
//     vista_->mostrar(notificacionesProvider, [this](const NotificacionesModel &m) { modelo_->setFilas(m.data); });
//     vista_->refrescarDesde(this);   // the frame's refresh button and F5
//
// The entry is a future entry or a member of a future family, of the current container unless one
// is given.

#include "core/state/state.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>

class AppScaffold;
class QLabel;
class QStackedLayout;

namespace detail {
// Reads `entrada` again and ends when that read has; its failure is the entry's state, which the
// view shows.
template<typename E>
QCoro::Task<> releer(QPointer<state::Container> contenedor, E entrada)
{
    if (!contenedor)
        co_return;
    try {
        co_await contenedor->refresh(entrada);
    } catch (...) {
    }
}
} // namespace detail

class VistaAsincrona : public QWidget
{
    Q_OBJECT
public:
    enum class Estado { cargando, error, contenido };
    Q_ENUM(Estado)

    // `contenido` shows the value; `textoError` is the page's text when nothing could be read.
    VistaAsincrona(QWidget *contenido, const QString &textoError, QWidget *parent = nullptr);
    ~VistaAsincrona() override;

    // Watches `entrada` and calls `dibujar(const T &)` with each value read.
    template<typename E, typename F>
    void mostrar(state::Container &contenedor, const E &entrada, F dibujar)
    {
        QPointer<state::Container> c(&contenedor);
        invalidar_ = [c, entrada]() {
            if (c)
                c->invalidate(entrada);
        };
        releer_ = [c, entrada]() { return detail::releer(c, entrada); };
        dibujado_ = false;
        ++generacion_;
        watch_ = state::watch(this, contenedor, entrada,
                              [this, generacion = generacion_, dibujar = std::move(dibujar)](const auto &valor) {
                                  if (generacion != generacion_)
                                      return; // the watch of an entry this view no longer shows
                                  // A refresh keeps the value already drawn; only a value just read is
                                  // drawn again, and never one of a previous input.
                                  if (valor.hasCurrentValue() && (valor.hasData() || !dibujado_)) {
                                      dibujar(valor.value());
                                      dibujado_ = true;
                                  }
                                  if (valor.hasError())
                                      ponerTextoError(valor.errorMessage());
                                  ponerEstado(estadoDe(valor.hasCurrentValue() && dibujado_, valor.hasError(),
                                                       valor.isLoading()));
                              });
    }
    template<typename E, typename F>
    void mostrar(const E &entrada, F dibujar)
    {
        if (state::Container *contenedor = state::Container::current())
            mostrar(*contenedor, entrada, std::move(dibujar));
    }

    // The title row of `marco` gets the refresh button and F5: they read the entry again.
    void refrescarDesde(AppScaffold *marco);
    // Reads the entry again; ends when that read has ended (well or not).
    QCoro::Task<> refrescar();
    // "Reintentar": reads the entry again.
    void reintentar();

    // A header above the pages (the period header, filter chips, the page's own controls): shown and
    // usable whatever the read's state. The view takes it.
    void setCabecera(QWidget *cabecera);
    // The page's own loading widget in place of the spinner. The view takes it.
    void setCargando(QWidget *cargando);
    // The page's own failure widget in place of the text and "Reintentar" (an empty widget: the
    // read's failure shows nothing). The view takes it.
    void setError(QWidget *error);
    // The failure page's text made from the failure's own text ("Error: " and it) in place of the
    // fixed one.
    void setTextoError(std::function<QString(const QString &)> texto);
    // The failure page says why: "Error: " and the failure's own text (a refusal of the service
    // shows at once, the others after the read's retries).
    void mostrarMotivo();

    Estado estado() const { return estado_; }
    QWidget *contenido() const { return contenido_; }

Q_SIGNALS:
    void estadoCambiado(VistaAsincrona::Estado estado);

private:
    static Estado estadoDe(bool valorActual, bool error, bool leyendo);
    void ponerEstado(Estado estado);
    void ponerTextoError(const QString &error);
    void ponerCabeceraPrimeraEnTab();

    QStackedLayout *paginas_;
    QWidget *cabecera_ = nullptr;
    QWidget *cargando_;
    QWidget *error_;
    QLabel *textoError_;
    std::function<QString(const QString &)> hacerTextoError_;
    QWidget *contenido_;
    Estado estado_ = Estado::cargando;
    bool dibujado_ = false;
    quint64 generacion_ = 0;
    std::function<void()> invalidar_;
    std::function<QCoro::Task<>()> releer_;
    state::Watch watch_;
};

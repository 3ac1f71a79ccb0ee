/*
 * Shows the held-back cash operations as cards and carries out the user's decision on each
 * register. The repository's watch calls mostrar(), which replaces the model's rows and shows or
 * hides the panel; tarjeta() turns each row into a card. A card's button reaches decidir() with
 * its row and button index, and a coroutine there asks, runs the repository call and then
 * refreshes the cash controller. The cards are not edited by hand after a decision: they change
 * when the watch reports a new list. One decision runs at a time for the whole panel, held by
 * ocupado_.
 */
#include "screens/caja/widgets/operaciones_retenidas.h"

#include "core/async.h"
#include "core/formato.h"
#include "core/theme/app_colors.h"
#include "core/widgets/dialogo.h"
#include "core/widgets/piezas.h"
#include "core/widgets/vista_lista.h"
#include "providers/caja_providers.h"

#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Narrower than this, a card's two buttons go under its texts.
constexpr int kAnchoAccionesRetenidas = 560;

// Shown in the device's time zone: 15:30 UTC reads 12:30 on a device at UTC-3. An invalid date
// gives an empty text.
QString momentoRetenida(const QDateTime &cuando)
{
    return cuando.toLocalTime().toString(QStringLiteral("dd/MM/yyyy HH:mm"));
}

// One line of the card. Openings and closings are matched by their type; whatever is left is
// written as a movement, and a movement that is not "retiro" reads "Ingreso". The note is added
// only when it has more than spaces.
QString lineaRetenida(const OperacionCajaRetenida &op)
{
    if (op.tipoOperacion == QLatin1String("abrir_caja"))
        return QString(QStringLiteral("Apertura: ") + dinero(op.monto));
    if (op.tipoOperacion == QLatin1String("cerrar_caja"))
        return QString(QStringLiteral("Cierre: declarado ") + dinero(op.monto));
    const QString tipo = op.tipoMovimiento == QLatin1String("retiro") ? QStringLiteral("Retiro") : QStringLiteral("Ingreso");
    QString texto = tipo + QStringLiteral(": ") + dinero(op.monto);
    if (!op.nota.trimmed().isEmpty())
        texto += QStringLiteral(" — ") + op.nota.trimmed();
    return texto;
}

} // namespace

DatosTarjeta OperacionesRetenidasPanel::tarjeta(const CajaRetenida &caja)
{
    const bool conApertura = std::any_of(caja.operaciones.cbegin(), caja.operaciones.cend(),
                                         [](const OperacionCajaRetenida &op) {
                                             return op.tipoOperacion == QLatin1String("abrir_caja");
                                         });
    // The card is dated by the first operation in the list, so the list's order matters. first()
    // must not be called on an empty list, hence the invalid date in that case.
    const QDateTime desde = caja.operaciones.isEmpty() ? QDateTime() : caja.operaciones.first().ocurridaEn;
    DatosTarjeta t;
    t.titulo = QString((conApertura ? QStringLiteral("Caja abierta sin conexión el ") : QStringLiteral("Caja del "))
                       + momentoRetenida(desde));
    QStringList lineas;
    if (!caja.motivo.isEmpty())
        lineas << QString(QStringLiteral("El servicio rechazó la apertura: ") + caja.motivo);
    for (const OperacionCajaRetenida &op : caja.operaciones)
        lineas << lineaRetenida(op);
    t.subtitulo = lineas.join(QLatin1Char('\n'));
    t.icono = QStringLiteral("sync_problem");
    t.colorIcono = QColor::fromRgba(AppColors::warning);
    t.tinte = QColor::fromRgba(AppColors::warning);
    // Each action names the register it decides on, for whoever hears the list.
    const QString deCual = QString(QStringLiteral(": caja del ") + momentoRetenida(desde));
    // The order of these two is a contract with the constructor's accionExtra handler: index 0
    // discards and index 1 retries. Swapping them here alone would make "Reintentar" delete the
    // operations.
    t.accionesExtra = {
            {.icono = {}, .nombre = QString(QStringLiteral("Descartar") + deCual), .texto = QStringLiteral("Descartar"),
             .forma = AccionTarjeta::Forma::texto, .tono = Tone::Error, .habilitada = true},
            {.icono = QStringLiteral("refresh"), .nombre = QString(QStringLiteral("Reintentar") + deCual),
             .texto = QStringLiteral("Reintentar"), .forma = AccionTarjeta::Forma::contorno, .tono = {},
             .habilitada = true},
    };
    t.anchoAccionesEnLinea = kAnchoAccionesRetenidas;
    return t;
}

OperacionesRetenidasPanel::OperacionesRetenidasPanel(QWidget *parent)
    : QWidget(parent),
      modelo_(new ModeloLista<CajaRetenida>([](const CajaRetenida &c) { return c.cajaId; },
                                            &OperacionesRetenidasPanel::tarjeta, this))
{
    setObjectName(QStringLiteral("cajaRetenidas"));
    auto *columna = new QVBoxLayout(this);
    columna->setContentsMargins(0, 0, 0, 16);
    columna->setSpacing(8);
    auto *titulo = operaciones::texto(QStringLiteral("Operaciones de caja sin enviar"), QStringLiteral("tituloSeccion"));
    columna->addWidget(titulo);
    auto *explicacion = operaciones::texto(
            QStringLiteral("El servicio no aceptó la apertura de una caja hecha sin conexión, así que sus "
                           "movimientos y su cierre no se enviaron. Reintentá cuando la otra caja esté cerrada, "
                           "o descartalos."),
            QString(), QStringLiteral("gris"));
    explicacion->setWordWrap(true);
    columna->addWidget(explicacion);
    auto *tarjetas = new ListaTarjetas(DelegadoTarjeta::Estilo::tarjeta);
    tarjetas->setObjectName(QStringLiteral("cajasRetenidas"));
    tarjetas->setAccessibleName(QStringLiteral("Operaciones de caja sin enviar"));
    tarjetas->setAjustada(true);
    tarjetas->setModel(modelo_);
    lista_ = new VistaLista(tarjetas);
    columna->addWidget(lista_);
    connect(lista_, &VistaLista::accionExtra, this, [this](int fila, int indice) { decidir(fila, indice == 1); });
    // Hidden until the watch delivers a list with something in it; without a container it stays
    // so.
    hide();

    contenedor_ = state::Container::current();
    if (!contenedor_)
        return; // a page built on its own (tests): nothing to follow
    repositorio_ = contenedor_->read(cajaRepositoryProvider);
    QPointer<OperacionesRetenidasPanel> self(this);
    // The callback holds a QPointer because it may be called when the panel is already gone. The
    // handle is kept in a member so that it lasts as long as the panel.
    watch_ = repositorio_->observarRetenidas([self](const QList<CajaRetenida> &cajas) {
        if (self)
            self->mostrar(cajas);
    });
}

void OperacionesRetenidasPanel::mostrar(const QList<CajaRetenida> &cajas)
{
    modelo_->setFilas(cajas);
    setVisible(!cajas.isEmpty());
}

// Runs one decision from start to end. Register id and repository are copied before the first
// wait, because the watch can replace the rows meanwhile and the row number would then point at
// another register.
void OperacionesRetenidasPanel::decidir(int fila, bool reintentar)
{
    // The row is checked again here, as the list may have shrunk since the card was drawn.
    if (ocupado_ || fila < 0 || fila >= modelo_->rowCount() || !repositorio_)
        return;
    const QString caja = modelo_->fila(fila).cajaId;
    const std::shared_ptr<CajaRepository> repositorio = repositorio_;
    QPointer<OperacionesRetenidasPanel> self(this);
    // Set before the coroutine starts, so it also covers the time the question is open: no second
    // click can stack another question or send a retry in between.
    ocupado_ = true;
    launch(this, [self, repositorio, caja, reintentar]() -> QCoro::Task<> {
        bool hecho = false;
        try {
            if (!reintentar) {
                QCoro::Task<bool> pregunta = confirmar(
                        self, QStringLiteral("Descartar operaciones de caja"),
                        QStringLiteral("Estas operaciones no se van a enviar al servicio y se borran de este equipo."),
                        QStringLiteral("Descartar"));
                const bool seguro = co_await std::move(pregunta);
                // The panel may be destroyed while the question is open; then nothing is deleted,
                // even on a yes.
                if (seguro && self) {
                    QCoro::Task<int> descarte = repositorio->descartarRetenidas(caja);
                    hecho = co_await std::move(descarte) > 0;
                }
            } else {
                QCoro::Task<int> reintento = repositorio->reintentarRetenidas(caja);
                // The call returns a count, and zero means nothing was changed: no notice and no
                // refresh follow.
                hecho = co_await std::move(reintento) > 0;
            }
        } catch (const std::exception &e) {
            if (self)
                operaciones::avisar(self, QString::fromUtf8(e.what()));
        }
        if (!self)
            co_return;
        // Comes before the early return, so the buttons work again after a refused question, an
        // error or a call that changed nothing.
        self->ocupado_ = false;
        if (!hecho)
            co_return;
        if (reintentar)
            operaciones::avisar(self, QStringLiteral("Se van a enviar en la próxima sincronización."));
        // The device's register may be another one now.
        if (state::Container *contenedor = self->contenedor_.data()) {
            const std::shared_ptr<CajaController> controlador = contenedor->read(cajaControllerNotifierProvider);
            co_await controlador->refresh();
        }
    });
}

/*
 * Lists the devices that have used a register and acts on them from their cards. A click arrives
 * in accion as a row number, and the device's state picks between closing its register remotely
 * and switching it on or off. The ids in ocupados_ mark operations under way; the card builder
 * reads them, so ponerOcupado has to make the model rebuild its cards. After a success the
 * affected providers are invalidated, and the new list comes back through the view.
 */
#include "screens/caja/dispositivos_list_screen.h"

#include "core/async.h"
#include "core/formato.h"
#include "core/navigation/app_navigator.h"
#include "core/theme/app_colors.h"
#include "core/widgets/accion_guardar.h"
#include "core/widgets/centered_column.h"
#include "core/widgets/dialogo.h"
#include "core/widgets/piezas.h"
#include "core/widgets/vista_asincrona.h"
#include "core/widgets/vista_lista.h"
#include "providers/caja_providers.h"
#include "providers/dispositivos_providers.h"
#include "screens/caja/widgets/caja_dialogs.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace {

constexpr int kAnchoMaximoDispositivos = 820;

// Worded to fit inside a sentence, as in "la caja abierta en este dispositivo"; the card uses "Sin
// nombre" as a title instead.
QString nombreDe(const DispositivoModel &d)
{
    return d.nombre && !d.nombre->isEmpty() ? *d.nombre : QStringLiteral("este dispositivo");
}

} // namespace

DispositivosListScreen::DispositivosListScreen(QWidget *parent)
    : AppScaffold(QStringLiteral("Dispositivos"), new QWidget, {}, parent),
      dispositivos_(new ModeloLista<DispositivoModel>(
              [](const DispositivoModel &d) { return d.id; },
              [this](const DispositivoModel &d) { return tarjeta(d, ocupados_.contains(d.id)); }, this))
{
    setObjectName(QStringLiteral("DispositivosListScreen"));

    auto *filas = new ListaTarjetas(DelegadoTarjeta::Estilo::fila);
    filas->setModel(dispositivos_);
    lista_ = new VistaLista(filas);
    lista_->setTextoVacio(QStringLiteral("Ningún dispositivo abrió caja todavía"));
    connect(lista_, &VistaLista::accion, this, &DispositivosListScreen::accion);

    auto *pagina = new QWidget;
    auto *columna = new QVBoxLayout(pagina);
    columna->setContentsMargins(16, 16, 16, 16);
    columna->addWidget(lista_);

    vista_ = new VistaAsincrona(pagina, QStringLiteral("No pudimos cargar los dispositivos."));
    vista_->mostrarMotivo();
    vista_->mostrar(dispositivosListProvider,
                    [this](const QList<DispositivoModel> &lista) { dispositivos_->setFilas(lista); });
    vista_->refrescarDesde(this);

    auto *cuerpoLayout = new QVBoxLayout(cuerpo());
    cuerpoLayout->setContentsMargins(0, 0, 0, 0);
    cuerpoLayout->addWidget(new ColumnaCentrada(vista_, kAnchoMaximoDispositivos));
}

// The order of the branches matters. A busy device shows progress and no action. An open register
// comes next, so such a device offers "Cerrar caja" whether it is active or not, and "Desactivar"
// or "Reactivar" appear only without one. accion decides in the same order; change both together,
// or the button would do something other than what it says.
DatosTarjeta DispositivosListScreen::tarjeta(const DispositivoModel &d, bool ocupado)
{
    QStringList partes {d.activo() ? QStringLiteral("Activo") : QStringLiteral("Desactivado")};
    if (d.conCajaAbierta)
        partes << QStringLiteral("Caja abierta");
    partes << QStringLiteral("Última vez: ") + fechaCorta(d.vistoPorUltimaVez);
    DatosTarjeta t {.titulo = d.nombre && !d.nombre->isEmpty() ? *d.nombre : QStringLiteral("Sin nombre"),
                    .subtitulo = partes.join(QStringLiteral(" · ")),
                    .icono = d.activo() ? QStringLiteral("point_of_sale") : QStringLiteral("power_settings_new"),
                    .colorIcono = QColor::fromRgba(d.activo() ? AppColors::success : AppColors::cancelled),
                    .insigniaIcono = true};
    if (ocupado) {
        t.iconoFinal = QStringLiteral("schedule");
        t.chips = {{QStringLiteral("Actualizando…")}};
    } else if (d.conCajaAbierta) {
        t.accion = QStringLiteral("lock");
        t.nombreAccion = QStringLiteral("Cerrar caja");
    } else if (d.activo()) {
        t.accion = QStringLiteral("power_settings_new");
        t.nombreAccion = QStringLiteral("Desactivar");
    } else {
        t.accion = QStringLiteral("refresh");
        t.nombreAccion = QStringLiteral("Reactivar");
    }
    return t;
}

// For "Barra" and 5 March 2024 at 18:30 the text starts "Vas a cerrar la caja abierta en Barra
// desde el 05/03/2024 a las 18:30." The full stop belongs to the last piece, so without a date the
// sentence still ends properly after the name.
QString DispositivosListScreen::textoConfirmacion(const QString &nombre, const std::optional<QDateTime> &desde)
{
    QString texto = QStringLiteral("Vas a cerrar la caja abierta en ") + nombre;
    if (desde) {
        texto += QStringLiteral(" desde el ") + desde->toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" a las ")
                + desde->toString(QStringLiteral("HH:mm"));
    }
    return texto
            + QStringLiteral(".\n\nUsalo cuando ese equipo ya no está disponible. Si todavía se usa, conviene "
                             "cerrarla desde ahí.");
}

// A difference of -300 at "Barra" gives "Caja de Barra cerrada: faltan ", dinero(300) and a full
// stop. A missing difference reads as "sin diferencia".
QString DispositivosListScreen::textoCierre(const QString &nombre, std::optional<qint64> diferencia)
{
    const qint64 d = diferencia.value_or(0);
    const QString detalle = d == 0 ? QStringLiteral("sin diferencia")
                            : d < 0 ? QString(QStringLiteral("faltan ") + dinero(-d))
                                    : QString(QStringLiteral("sobran ") + dinero(d));
    return QStringLiteral("Caja de ") + nombre + QStringLiteral(" cerrada: ") + detalle + QLatin1Char('.');
}

void DispositivosListScreen::ponerOcupado(const QString &id, bool ocupado)
{
    if (ocupado)
        ocupados_.insert(id);
    else
        ocupados_.remove(id);
    // Hands the model its own rows again. The devices are the same, but the cards must be rebuilt
    // to pick up the change in ocupados_.
    dispositivos_->setFilas(dispositivos_->filas());
}

void DispositivosListScreen::accion(int fila)
{
    if (fila < 0 || fila >= dispositivos_->rowCount())
        return;
    // A copy, because starting an operation sets the rows again while the device is still in use.
    const DispositivoModel d = dispositivos_->fila(fila);
    // Busy devices are tracked by id rather than by row, so the mark stays on the right one if a
    // reload changes the order.
    if (ocupados_.contains(d.id))
        return;
    if (d.conCajaAbierta)
        cerrarCaja(d);
    else
        cambiarEstado(d);
}

// Needs an exception being handled, so it belongs in a catch block.
void DispositivosListScreen::mostrarError()
{
    operaciones::avisar(this, QStringLiteral("No se pudo actualizar: ")
                                      + AccionGuardar::textoDeError(std::current_exception(), QString()));
}

void DispositivosListScreen::cambiarEstado(const DispositivoModel &d)
{
    state::Container *contenedor = state::Container::current();
    if (!contenedor)
        return;
    QPointer<DispositivosListScreen> self(this);
    QPointer<state::Container> c(contenedor);
    const auto repo = contenedor->read(dispositivosRepositoryProvider);
    // The coroutine can outlive d, so it gets copies of what it needs. The direction is fixed at
    // the click too: an active device is deactivated, and any other is reactivated.
    const QString id = d.id;
    const bool desactivar = d.activo();
    ponerOcupado(id, true);
    launch(this, [self, c, repo, id, desactivar]() -> QCoro::Task<> {
        try {
            if (desactivar)
                co_await repo->desactivar(id);
            else
                co_await repo->reactivar(id);
            // Depends on the container alone, not on the page, because other readers may share the
            // list.
            if (c)
                c->invalidate(dispositivosListProvider);
        } catch (const std::exception &) {
            if (self)
                self->mostrarError();
        }
        if (self)
            self->ponerOcupado(id, false);
    });
}

// Asks twice, first for confirmation and then for the counted cash, before calling the repository.
// The row is marked busy from before the first dialog, so further clicks on it are ignored while
// the questions are open. The texts and totals are prepared up front, since d is not available
// inside the coroutine.
void DispositivosListScreen::cerrarCaja(const DispositivoModel &d)
{
    state::Container *contenedor = state::Container::current();
    if (!contenedor)
        return;
    QPointer<DispositivosListScreen> self(this);
    QPointer<state::Container> c(contenedor);
    const auto repo = contenedor->read(dispositivosRepositoryProvider);
    const QString nombre = nombreDe(d);
    const QString id = d.id;
    const std::optional<ResumenCierre> resumen
            = d.resumen ? std::optional<ResumenCierre>(ResumenCierre {d.resumen->totalEfectivo,
                                                                       d.resumen->totalCuentaCorriente})
                        : std::nullopt;
    const QString pregunta = textoConfirmacion(nombre, d.cajaAbiertaDesde);
    ponerOcupado(id, true);
    launch(this, [self, c, repo, nombre, id, resumen, pregunta]() -> QCoro::Task<> {
        auto *confirmar = new MarcoDialogo(QStringLiteral("Cerrar caja de otro equipo"), self);
        confirmar->setObjectName(QStringLiteral("confirmarCierreRemoto"));
        confirmar->setAttribute(Qt::WA_DeleteOnClose);
        auto *texto = new QLabel(pregunta);
        texto->setObjectName(QStringLiteral("textoConfirmacion"));
        // Shows a device name containing markup characters literally and keeps the blank line of
        // the question.
        texto->setTextFormat(Qt::PlainText);
        texto->setWordWrap(true);
        confirmar->cuerpo()->addWidget(texto);
        confirmar->acciones({{QStringLiteral("Cancelar")}, {QStringLiteral("Continuar"), MarcoDialogo::Primaria}});
        QCoro::Task<int> pregunto = abrirDialogo(confirmar);
        const int respuesta = co_await std::move(pregunto);
        // Stays empty if either dialog is cancelled or the page stops being shown; the closing
        // call is then skipped and the row is still released at the end.
        std::optional<qint64> contado;
        if (self && respuesta == QDialog::Accepted && AppNavigator::muestra(self)) {
            QCoro::Task<std::optional<qint64>> dialogo = CerrarCajaDialog::pedir(self, resumen);
            contado = co_await std::move(dialogo);
        }
        if (self && contado && AppNavigator::muestra(self)) {
            try {
                const CajaModel cerrada = co_await repo->cerrarCaja(id, *contado);
                if (c) {
                    // The close affects the devices list, the history and, if it was this device's
                    // own register, the register screen, so all three are read again.
                    c->invalidate(dispositivosListProvider);
                    c->invalidate(cajaControllerProvider);
                    c->invalidate(cajaHistorialProvider);
                }
                operaciones::avisar(self, textoCierre(nombre, cerrada.diferencia));
            } catch (const std::exception &) {
                if (self)
                    self->mostrarError();
            }
        }
        // Cancelling, failing and finishing all pass through here; an early return above would
        // leave the card on "Actualizando…".
        if (self)
            self->ponerOcupado(id, false);
    });
}

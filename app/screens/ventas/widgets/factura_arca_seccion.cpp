/*
 * Shows the electronic invoice of one sale and runs the requests around it. dibujar works out the
 * whole panel from venta_, activo_ and ocupada_, so code that changes one of them calls it
 * afterwards. facturar and enlace take the busy flag, launch a coroutine that works on copies, and
 * the coroutine gives the flag back at its end. A new voucher is not stored here: alCambiar_ tells
 * the owner, and the panel changes when setVenta brings the sale with its voucher. Printing and
 * sharing run beside this, without the flag.
 */
#include "screens/ventas/widgets/factura_arca_seccion.h"

#include "controllers/impresion_factura.h"
#include "core/async.h"
#include "core/logging.h"
#include "core/network/validation_errors.h"
#include "core/platform/app_services.h"
#include "core/platform/platform_registry.h"
#include "core/state/async_value.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/widgets/flujo.h"
#include "core/widgets/iconos.h"
#include "core/widgets/piezas.h"
#include "core/widgets/spinner.h"
#include "providers/arca_providers.h"

#include <QClipboard>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

const QString kDireccionInvalida = QStringLiteral("No se abrió WhatsApp: la dirección que mandó el servicio no es válida.");

QLabel *etiquetaFactura(const QString &texto, const QString &rol = {}, const QString &tono = {})
{
    QLabel *l = operaciones::texto(texto, rol, tono);
    l->setWordWrap(true);
    return l;
}

QPushButton *botonDe(const QString &texto, const QString &icono, const char *nombre)
{
    auto *b = new QPushButton(texto);
    b->setObjectName(QString::fromLatin1(nombre));
    b->setProperty("class", QStringLiteral("outlined"));
    if (!icono.isEmpty())
        b->setIcon(QIcon(iconoPixmap(icono, QColor::fromRgba(AppColors::purple), 18)));
    return b;
}

// The message of a failed request: the service's general message; any other failure its text.
QString textoDeFallo(const std::exception_ptr &error)
{
    // An exception_ptr cannot be examined directly, so it is thrown again and sorted by type.
    // `error` must hold an exception, since rethrowing a null one is undefined. Something that is
    // not a std::exception falls through to the general sentence below.
    try {
        std::rethrow_exception(error);
    } catch (const RequestError &e) {
        return ValidationErrors::fromRequestError(e).message();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
    }
    return QStringLiteral("Ocurrió un error. Intentá de nuevo.");
}

} // namespace

FacturaArcaSeccion::FacturaArcaSeccion(const VentaModel &venta, std::function<void()> alCambiar, QWidget *parent)
    : QWidget(parent), venta_(venta), alCambiar_(std::move(alCambiar))
{
    setObjectName(QStringLiteral("facturaArcaSeccion"));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 8, 0, 8);

    hacer_ = botonDe(QStringLiteral("Hacer factura electrónica"), QStringLiteral("long_receipt"), "botonHacerFactura");
    connect(hacer_, &QPushButton::clicked, this, &FacturaArcaSeccion::facturar);
    col->addWidget(hacer_, 0, Qt::AlignLeft);

    caja_ = new QFrame;
    caja_->setObjectName(QStringLiteral("cajaComprobante"));
    auto *cajaCol = new QVBoxLayout(caja_);
    cajaCol->setContentsMargins(14, 12, 14, 12);
    cajaCol->setSpacing(6);
    auto *filaTitulo = new QHBoxLayout;
    filaTitulo->setSpacing(8);
    icono_ = new QLabel;
    filaTitulo->addWidget(icono_);
    titulo_ = etiquetaFactura(QString(), QStringLiteral("negrita"));
    titulo_->setObjectName(QStringLiteral("tituloComprobante"));
    filaTitulo->addWidget(titulo_, 1);
    prueba_ = etiquetaFactura(QStringLiteral("Prueba"), QStringLiteral("chip"), QStringLiteral("aviso"));
    prueba_->setObjectName(QStringLiteral("chipPrueba"));
    prueba_->setWordWrap(false);
    filaTitulo->addWidget(prueba_);
    cajaCol->addLayout(filaTitulo);
    detalle_ = etiquetaFactura(QString());
    detalle_->setObjectName(QStringLiteral("detalleComprobante"));
    cajaCol->addWidget(detalle_);

    auto *botones = new QWidget;
    filaBotones_ = new QHBoxLayout(botones);
    filaBotones_->setContentsMargins(0, 4, 0, 0);
    filaBotones_->setSpacing(8);
    accionesAutorizado_ = new QWidget;
    auto *filaAutorizado = new Flujo(8, accionesAutorizado_);
    auto *a4 = botonDe(QStringLiteral("Imprimir A4"), QStringLiteral("print"), "botonImprimirA4");
    connect(a4, &QPushButton::clicked, this, [this]() { imprimir(false); });
    filaAutorizado->addWidget(a4);
    auto *ticket = botonDe(QStringLiteral("Ticket 80 mm"), QStringLiteral("long_receipt"), "botonTicket");
    connect(ticket, &QPushButton::clicked, this, [this]() { imprimir(true); });
    filaAutorizado->addWidget(ticket);
    whatsapp_ = botonDe(QStringLiteral("Enviar por WhatsApp"), QStringLiteral("chat"), "botonWhatsapp");
    connect(whatsapp_, &QPushButton::clicked, this, [this]() { enlace(false); });
    filaAutorizado->addWidget(whatsapp_);
    copiar_ = botonDe(QStringLiteral("Copiar enlace"), QStringLiteral("content_copy"), "botonCopiarEnlace");
    connect(copiar_, &QPushButton::clicked, this, [this]() { enlace(true); });
    filaAutorizado->addWidget(copiar_);
    auto *pdf = botonDe(QStringLiteral("PDF"), QStringLiteral("picture_as_pdf"), "botonPdf");
    connect(pdf, &QPushButton::clicked, this, &FacturaArcaSeccion::compartir);
    filaAutorizado->addWidget(pdf);
    cajaCol->addWidget(accionesAutorizado_);
    reintentar_ = botonDe(QStringLiteral("Reintentar ahora"), QStringLiteral("refresh"), "botonReintentarFactura");
    // A retry is the same request as the first attempt, for the same sale id.
    connect(reintentar_, &QPushButton::clicked, this, &FacturaArcaSeccion::facturar);
    filaBotones_->addWidget(reintentar_);
    girando_ = new Spinner(QColor::fromRgba(AppColors::purple), 20, 2.5);
    girando_->setObjectName(QStringLiteral("girandoFactura"));
    filaBotones_->addWidget(girando_);
    filaBotones_->addStretch(1);
    cajaCol->addWidget(botones);
    col->addWidget(caja_);

    // Without a container activo_ keeps its initial value and nothing updates it later.
    if (state::Container *c = state::Container::current()) {
        watch_ = state::watch(this, *c, arcaEstadoProvider, [this](const auto &v) {
            // While the provider has no current value, the service counts as inactive and the
            // button for a new invoice stays hidden.
            activo_ = v.hasCurrentValue() && v.value().activo;
            dibujar();
        });
    }
    dibujar();
}

void FacturaArcaSeccion::setVenta(const VentaModel &venta)
{
    venta_ = venta;
    dibujar();
}

// The order decides: authorised first, then rejected, and whatever is left reads as waiting. An
// authorised "Factura B" with the number "0001-00000012" is titled "Factura B 0001-00000012";
// without a number the title is the type and a space.
FacturaArcaSeccion::Aspecto FacturaArcaSeccion::aspecto(const ComprobanteArcaModel &c)
{
    if (c.autorizado())
        return {c.nombreTipo + QLatin1Char(' ') + c.numeroCompleto.value_or(QString()), AppColors::success,
                QStringLiteral("check_circle")};
    if (c.rechazado())
        return {c.nombreTipo + QStringLiteral(": ARCA la rechazó"), AppColors::error, QStringLiteral("error")};
    return {c.nombreTipo + QStringLiteral(": esperando a ARCA"), AppColors::warning, QStringLiteral("schedule")};
}

void FacturaArcaSeccion::dibujar()
{
    const std::optional<ComprobanteArcaModel> &c = venta_.comprobanteArca;
    if (!c) {
        caja_->hide();
        // With no voucher the panel exists just to offer one. If the service is inactive, or the
        // sale is annulled or still offline, the whole widget hides and leaves no gap in its
        // owner's layout.
        const bool ofrecer = activo_ && !venta_.estaAnulada() && !venta_.offline;
        hacer_->setVisible(ofrecer);
        hacer_->setEnabled(!ocupada_);
        setVisible(ofrecer);
        return;
    }
    // An existing voucher is shown whatever activo_ says, and also for an annulled sale. This
    // undoes the hiding done above when an earlier draw had no voucher.
    setVisible(true);
    hacer_->hide();
    caja_->show();
    const Aspecto a = aspecto(*c);
    AppTheme::darRol(caja_, QStringLiteral("banner"), AppTheme::nombreTono(QColor::fromRgba(a.color)));
    icono_->setPixmap(iconoPixmap(a.icono, QColor::fromRgba(a.color), 22, devicePixelRatioF()));
    titulo_->setText(a.titulo);
    // Any environment other than exactly "produccion" is marked as a test, an empty one included.
    prueba_->setVisible(c->ambiente != QLatin1String("produccion"));
    if (c->autorizado()) {
        detalle_->setText(QStringLiteral("CAE ") + c->cae.value_or(QString()) + QStringLiteral(" · vence el ")
                          + (c->caeVence ? c->caeVence->toString(QStringLiteral("dd/MM/yyyy")) : QString()));
        // The same label serves each state, so each branch that shows it sets its role and tone
        // again; otherwise the look of the previous state could remain.
        AppTheme::darRol(detalle_, {});
        detalle_->show();
    } else if (c->pendiente()) {
        detalle_->setText(c->error.value_or(QStringLiteral("Se pide sola apenas ARCA responda.")));
        AppTheme::darRol(detalle_, {}, QStringLiteral("gris"));
        detalle_->show();
    } else if (c->rechazado()) {
        detalle_->setText(c->error.value_or(QString()));
        AppTheme::darRol(detalle_, {}, QStringLiteral("error"));
        detalle_->show();
    } else {
        detalle_->hide();
    }
    accionesAutorizado_->setVisible(c->autorizado());
    whatsapp_->setEnabled(!ocupada_);
    copiar_->setEnabled(!ocupada_);
    // The retry button and the spinner swap places while a request runs on a voucher that is not
    // authorised. On an authorised one neither shows, and the busy state is seen in the disabled
    // WhatsApp and copy buttons.
    reintentar_->setVisible(!c->autorizado() && !ocupada_);
    reintentar_->setEnabled(!ocupada_);
    girando_->setVisible(!c->autorizado() && ocupada_);
}

void FacturaArcaSeccion::setOcupada(bool ocupada)
{
    ocupada_ = ocupada;
    dibujar();
}

// ocupada_ is shared with enlace, so an invoice and a link are never requested at once from this
// panel, and a double click sends one request. The flag is set before the launch to leave no room
// for a second click.
void FacturaArcaSeccion::facturar()
{
    if (ocupada_)
        return;
    setOcupada(true);
    QPointer<FacturaArcaSeccion> self(this);
    launch(this, [self, id = venta_.id, alCambiar = alCambiar_]() { return correrFacturar(self, id, alCambiar); });
}

// Takes the id and the callback as copies and reaches the panel through `self`, since the panel
// can be destroyed during the wait.
QCoro::Task<> FacturaArcaSeccion::correrFacturar(QPointer<FacturaArcaSeccion> self, QString ventaId,
                                                 std::function<void()> alCambiar)
{
    state::Container *c = state::Container::current();
    std::shared_ptr<ArcaRepository> repo = c ? c->read(arcaRepositoryProvider) : nullptr;
    std::optional<ComprobanteArcaModel> comprobante;
    std::exception_ptr fallo;
    try {
        // Thrown inside the try so that a missing container ends as a notice and the busy flag is
        // still released.
        if (!repo)
            throw std::logic_error("el panel de la factura no tiene contenedor de estado");
        comprobante = co_await repo->facturar(ventaId);
    } catch (...) {
        fallo = std::current_exception();
    }
    // Getting a voucher back counts as an answer even when it is rejected or pending. A rejected
    // one with an error shows that text, a pending one without an error shows the default
    // sentence, and an authorised one shows no notice. In all three cases the owner is told.
    if (comprobante) {
        if (self && !comprobante->autorizado())
            operaciones::avisar(self, comprobante->error.value_or(QStringLiteral("ARCA no la autorizó todavía.")));
        // The sale reloads even when the panel has gone: the voucher now exists.
        if (alCambiar)
            alCambiar();
    } else if (self) {
        operaciones::avisar(self, textoDeFallo(fallo));
    }
    // Checked again because alCambiar may have rebuilt the owner's view and destroyed this panel.
    if (self)
        self->setOcupada(false);
}

void FacturaArcaSeccion::enlace(bool soloCopiar)
{
    if (ocupada_)
        return;
    setOcupada(true);
    QPointer<FacturaArcaSeccion> self(this);
    launch(this, [self, id = venta_.id, soloCopiar]() { return correrEnlace(self, id, soloCopiar); });
}

// Asks for the link and then either copies it or opens WhatsApp. A failure on either path becomes
// a notice, and the last lines release the flag in each case where the panel still exists.
QCoro::Task<> FacturaArcaSeccion::correrEnlace(QPointer<FacturaArcaSeccion> self, QString ventaId, bool soloCopiar)
{
    state::Container *c = state::Container::current();
    std::shared_ptr<ArcaRepository> repo = c ? c->read(arcaRepositoryProvider) : nullptr;
    try {
        if (!repo)
            throw std::logic_error("el panel de la factura no tiene contenedor de estado");
        const FacturaEnlace e = co_await repo->enlaceFactura(ventaId);
        if (soloCopiar) {
            // The copy is made even if the panel has gone; it is the notice that needs a living
            // widget.
            QGuiApplication::clipboard()->setText(e.enlace);
            if (self)
                operaciones::avisar(self, QStringLiteral("Enlace copiado"));
        } else if (!platform::isOpenableUrl(QUrl(e.whatsapp))) {
            // The address comes from the service, so its scheme is checked before the system is
            // asked to open it. The log line records the refusal without the address.
            qCWarning(lcUi) << "Dirección de WhatsApp rechazada por su esquema";
            if (self)
                operaciones::avisar(self, kDireccionInvalida);
        } else {
            const bool abierta = co_await appservices::urlLauncher().open(e.whatsapp);
            if (!abierta && self)
                operaciones::avisar(self, QStringLiteral("No se pudo abrir WhatsApp."));
        }
    } catch (const PlatformException &e) {
        // The launcher can refuse an address too. Its refusal gets the same sentence as the check
        // above, while its other errors add their own message.
        if (self)
            operaciones::avisar(self, e.code() == QLatin1String(platform::codes::kUrlNotAllowed)
                                              ? kDireccionInvalida
                                              : QStringLiteral("No se pudo abrir WhatsApp: ") + e.message());
    } catch (...) {
        if (self)
            operaciones::avisar(self, textoDeFallo(std::current_exception()));
    }
    if (self)
        self->setOcupada(false);
}

void FacturaArcaSeccion::imprimir(bool ticket)
{
    // Printing leaves the busy flag alone: it never waits on the voucher's requests.
    QPointer<FacturaArcaSeccion> self(this);
    // The sale is copied at the click, so a setVenta during the printing does not change what is
    // printed.
    launch(this, [self, venta = venta_, ticket]() -> QCoro::Task<> {
        state::Container *c = state::Container::current();
        if (!c)
            co_return;
        try {
            co_await imprimirFactura(*c, venta, ticket);
        } catch (...) {
            if (self)
                operaciones::avisar(self, textoDeFallo(std::current_exception()));
        }
    });
}

// Its button lies among the actions shown for an authorised voucher, and nothing here checks that
// again, so another caller must make sure of it. As in imprimir, the work uses a copy of the sale
// and may overlap a running request.
void FacturaArcaSeccion::compartir()
{
    QPointer<FacturaArcaSeccion> self(this);
    launch(this, [self, venta = venta_]() -> QCoro::Task<> {
        state::Container *c = state::Container::current();
        if (!c)
            co_return;
        try {
            co_await compartirFactura(*c, venta);
        } catch (...) {
            // A save that failed never looks saved.
            if (self)
                operaciones::avisar(self, textoDeFallo(std::current_exception()));
        }
    });
}

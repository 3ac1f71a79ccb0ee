/*
 * Drives a phone pairing from its start to the scanned codes, redrawing one content column from
 * the state fields. iniciar() awaits the pairing, stores its token and paired flag, redraws and
 * then connects the realtime client; a failure ends up in errorInicio_. usarOtroCelular() deletes
 * the stored pairing, disconnects, clears the state and calls iniciar() again. generacion_ ties
 * them together: a start, a change of phone and the first close raise it, which makes older starts
 * stale. The constructor only draws the waiting view, so iniciar() has to be called separately.
 */
#include "screens/comun/qr_emparejamiento_dialog.h"

#include "core/theme/app_theme.h"

#include "core/async.h"
#include "core/theme/app_colors.h"
#include "core/widgets/iconos.h"
#include "core/widgets/qr_code.h"
#include "core/widgets/spinner.h"
#include "core/widgets/vaciar.h"
#include "providers/sesiones_pos_providers.h"
#include "services/sesiones_pos_emparejamiento.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kAnchoQr = 320;

// `tono`: one of the theme's text tones ("error", "gris"), none for the plain text colour.
QLabel *textoCentrado(const QString &texto, const QString &tono = {})
{
    auto *l = new QLabel(texto);
    l->setWordWrap(true);
    l->setAlignment(Qt::AlignCenter);
    l->setFixedWidth(kAnchoQr);
    if (!tono.isEmpty())
        AppTheme::darRol(l, {}, tono);
    return l;
}

} // namespace

// The base class is initialised first, so it reads the title before `textos` is moved into the
// member.
QrEmparejamientoDialog::QrEmparejamientoDialog(Textos textos, state::Container &container, QWidget *parent)
    : MarcoDialogo(textos.titulo, parent), textos_(std::move(textos)), container_(&container),
      reverb_(new ReverbClient(container.read(realtimeEndpointProvider), this)), contenido_(new QVBoxLayout)
{
    contenido_->setSpacing(12);
    cuerpo()->addLayout(contenido_);
    acciones({{textos_.accion, Cancelar, "accion"}});
    // Makes the dialog follow the size of its content, which changes whenever redibujar() swaps
    // one view for another.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    // With no token yet this draws the spinner and returns before agregarDebajo(), so that virtual
    // hook is not called while the subclass is still unbuilt.
    redibujar();
}

QrEmparejamientoDialog::~QrEmparejamientoDialog() = default;

std::shared_ptr<SesionesPosRepository> QrEmparejamientoDialog::repositorio()
{
    // Read on first use and kept. Reading it here and not in the constructor lets iniciar() catch
    // an exception and show it in the dialog.
    if (!repo_)
        repo_ = container_->read(sesionesPosRepositoryProvider);
    return repo_;
}

void QrEmparejamientoDialog::done(int result)
{
    // done() can be called again on a closed dialog; the disconnection and the new generation
    // happen only the first time, while the base class is called either way.
    if (!cerrado_) {
        cerrado_ = true;
        ++generacion_;
        auto desconexion = reverb_->desconectar(); // not awaited
        Q_UNUSED(desconexion);
    }
    QDialog::done(result);
}

void QrEmparejamientoDialog::iniciar()
{
    // Each start remembers its own number. If start 1 is still waiting when another makes the
    // counter 2, it finds 1 != 2 on resuming and drops its result or its error.
    const int generacion = ++generacion_;
    QPointer<QrEmparejamientoDialog> self(this);
    const SecureStorageService storage = storage_;
    std::shared_ptr<SesionesPosRepository> repo;
    try {
        repo = repositorio();
    } catch (const std::exception &e) {
        errorInicio_ = textos_.prefijoError + textoDeFalla(e);
        redibujar();
        return;
    }
    // `self` is tested first because the other two conditions read through it.
    const auto vigente = [self, generacion]() { return self && self->abierto() && self->generacion_ == generacion; };
    launch(this, [self, storage, repo, vigente]() -> QCoro::Task<> {
        try {
            auto inicio = iniciarEmparejamiento(storage, repo);
            const EmparejamientoPos r = co_await std::move(inicio);
            // The dialog may have closed, gone or started again during the await, so nothing of
            // `self` is touched before this test.
            if (!vigente())
                co_return;
            self->pairingToken_ = r.pairingToken;
            self->yaEmparejado_ = r.yaEmparejado;
            self->redibujar();
            // Codes arrive long after this coroutine has moved on, so the handler checks for
            // itself that the dialog still exists and is open.
            auto alCodigo = [self](const QString &codigo) {
                if (!self || !self->abierto())
                    return;
                if (codigoAceptable(codigo))
                    self->codigoEscaneado(codigo);
                else
                    self->codigoRechazado(codigo);
            };
            // Connecting comes after the redraw, so the QR code or paired view is visible
            // meanwhile; if it fails, the catch below replaces that view with the error.
            auto conexion = self->reverb_->conectarASesion(alCodigo, r.sesionId, r.tokenUsuario);
            co_await std::move(conexion);
        } catch (const std::exception &e) {
            if (!vigente())
                co_return;
            self->errorInicio_ = self->textos_.prefijoError + textoDeFalla(e);
            self->redibujar();
        }
    });
}

void QrEmparejamientoDialog::usarOtroCelular()
{
    // Once at a time: a second tap while the first runs would make and store a second session.
    if (cambiandoCelular_)
        return;
    cambiandoCelular_ = true;
    if (auto *otro = findChild<QPushButton *>(QStringLiteral("usarOtroCelular")))
        otro->setEnabled(false);
    ++generacion_; // a start still running is left behind
    QPointer<QrEmparejamientoDialog> self(this);
    const SecureStorageService storage = storage_;
    launch(this, [self, storage]() -> QCoro::Task<> {
        try {
            auto borrar = storage.deletePairingSession();
            co_await std::move(borrar);
            if (!self)
                co_return;
            auto desconexion = self->reverb_->desconectar();
            co_await std::move(desconexion);
        } catch (const std::exception &e) {
            // The stored session may still be there: the dialog says why, with nothing else started.
            if (!self)
                co_return;
            self->cambiandoCelular_ = false;
            if (!self->abierto())
                co_return;
            self->errorInicio_ = self->textos_.prefijoError + textoDeFalla(e);
            self->redibujar();
            co_return;
        }
        if (!self)
            co_return;
        self->cambiandoCelular_ = false;
        if (!self->abierto())
            co_return;
        // The old token, flag and error go before the redraw; left in place, they would bring back
        // the previous view instead of the spinner while the new start runs.
        self->pairingToken_.reset();
        self->yaEmparejado_ = false;
        self->errorInicio_.reset();
        self->limpiar();
        self->redibujar();
        self->iniciar();
    });
}

bool QrEmparejamientoDialog::codigoAceptable(const QString &codigo)
{
    // The size counts UTF-16 units: 128 pass, 129 do not.
    if (codigo.isEmpty() || codigo.size() > kMaxLargoCodigo)
        return false;
    for (const QChar c : codigo) {
        // A character outside the basic plane is stored as two surrogates, so it is refused as
        // well. "779123" passes, but the same digits followed by a line break do not.
        if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format || c.isSurrogate())
            return false;
    }
    return true;
}

void QrEmparejamientoDialog::redibujar()
{
    vaciarLayout(contenido_);
    // Tested before the token, because a failed connection leaves the token set and the error must
    // still win.
    if (errorInicio_) {
        auto *error = textoCentrado(*errorInicio_, QStringLiteral("error"));
        error->setAlignment(Qt::AlignLeft);
        error->setObjectName(QStringLiteral("errorInicio"));
        contenido_->addWidget(error);
        return;
    }
    if (!pairingToken_) {
        auto *espera = new Spinner(QColor::fromRgba(AppColors::purple), 36, 3);
        espera->setObjectName(QStringLiteral("iniciando"));
        contenido_->addWidget(espera, 0, Qt::AlignCenter);
        contenido_->setContentsMargins(24, 24, 24, 24);
        return;
    }
    // Undoes the 24-pixel margins that the spinner view left on this same layout.
    contenido_->setContentsMargins(0, 0, 0, 0);
    if (yaEmparejado_) {
        auto *telefono = new QLabel;
        telefono->setObjectName(QStringLiteral("telefono"));
        telefono->setPixmap(iconoPixmap(QStringLiteral("smartphone"), QColor::fromRgba(AppColors::success), 48,
                                        devicePixelRatioF()));
        contenido_->addWidget(telefono, 0, Qt::AlignCenter);
        auto *texto = textoCentrado(textos_.yaEmparejado);
        texto->setObjectName(QStringLiteral("textoEmparejado"));
        contenido_->addWidget(texto);
        if (textos_.esperaEnEmparejado)
            contenido_->addWidget(new Spinner(QColor::fromRgba(AppColors::purple), 28, 3), 0, Qt::AlignCenter);
        auto *otro = new QPushButton(QStringLiteral("Usar otro celular"));
        otro->setObjectName(QStringLiteral("usarOtroCelular"));
        otro->setProperty("class", QStringLiteral("text"));
        otro->setAutoDefault(false);
        connect(otro, &QPushButton::clicked, this, &QrEmparejamientoDialog::usarOtroCelular);
        contenido_->addWidget(otro, 0, Qt::AlignCenter);
    } else {
        contenido_->addWidget(textoCentrado(QStringLiteral("Escaneá este código con la app en tu celular:")));
        auto *qr = new QrCode(SesionPosModel::textoQr(*pairingToken_), 220);
        qr->setObjectName(QStringLiteral("qr"));
        contenido_->addWidget(qr, 0, Qt::AlignCenter);
        auto *pie = textoCentrado(textos_.pieQr, QStringLiteral("gris"));
        pie->setObjectName(QStringLiteral("pieQr"));
        contenido_->addWidget(pie);
    }
    agregarDebajo(contenido_);
}

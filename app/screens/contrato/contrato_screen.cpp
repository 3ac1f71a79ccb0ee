/*
 * Builds the page that asks for acceptance of one contract version and sends it. The tick is
 * copied into a flag that aceptar() checks first: unticked, it shows an error under the box and
 * sends nothing; ticked, it runs the request through the save action. That action turns the busy
 * state on and off, picks the text of a failure and re-reads the user when no reply came. The page
 * never closes itself: it goes when the authentication state no longer calls for it.
 */
#include "screens/contrato/contrato_screen.h"

#include "core/async.h"
#include "core/json/json.h"
#include "core/json/json_reader.h"
#include "core/navigation/app_navigator.h"
#include "core/network/http_reply.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/widgets/accion_guardar.h"
#include "core/widgets/centered_column.h"
#include "core/widgets/iconos.h"
#include "core/widgets/primary_button.h"
#include "providers/auth_providers.h"
#include "screens/comun/contrato_checkbox.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The service's "message" of a refused acceptance, or the fixed text.
QString mensajeDeContrato(const std::exception_ptr &error)
{
    // An exception_ptr can only be inspected by throwing it again. Any other exception, or a reply
    // whose body is not an object with a string "message", falls through to the fixed text.
    try {
        std::rethrow_exception(error);
    } catch (const RequestError &e) {
        if (e.hasReply() && e.reply()->body.is_object()) {
            const Json &body = e.reply()->body;
            if (const auto it = body.find("message"); it != body.end() && it->is_string())
                return json::qstr(it->get<std::string>());
        }
    } catch (...) { }
    return ContratoScreen::mensajeFallo();
}

// Reads the signed-in user again: an acceptance that went through lifts the gate.
std::function<void()> releerUsuario()
{
    // The returned function runs later, when the container may be gone; the QPointer then reads as
    // null and nothing is launched.
    QPointer<state::Container> c(state::Container::current());
    return [c]() {
        if (!c)
            return;
        const auto controller = c->read(authControllerNotifierProvider);
        launch(nullptr, [controller]() -> QCoro::Task<> { co_await controller->refrescarUsuario(); });
    };
}

} // namespace

ContratoScreen::ContratoScreen(const QString &version, QWidget *parent)
    : QWidget(parent), version_(version), checkbox_(new ContratoCheckbox),
      aceptar_(new PrimaryButton(QStringLiteral("Aceptar y continuar"), [this]() { aceptar(); })),
      cerrarSesion_(new QPushButton(QStringLiteral("Cerrar sesión")))
{
    setObjectName(QStringLiteral("contratoScreen"));
    // The theme is applied to this widget, so the page is dark on its own account.
    AppTheme::dark().applyTo(this);

    auto *pagina = new ColumnaCentrada(420,
                                       {.margenes = QMargins(24, 24, 24, 24),
                                        .desplazable = true,
                                        .vertical = ColumnaCentrada::Vertical::Centro});
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(pagina);
    QVBoxLayout *col = pagina->column();

    auto *icono = new QLabel;
    icono->setAlignment(Qt::AlignCenter);
    icono->setPixmap(iconoPixmap(QStringLiteral("description_outlined"),
                                 QColor::fromRgba(AppColors::lavender), 72, devicePixelRatioF()));
    col->addWidget(icono);
    col->addSpacing(20);
    col->addWidget(AppTheme::label(QStringLiteral("Contrato de uso"), TextRole::Title, Qt::AlignHCenter));
    col->addSpacing(12);
    col->addWidget(AppTheme::label(
            QStringLiteral("Para seguir usando la app necesitamos que leas y aceptes el contrato. "
                           "Tus datos siguen como estaban."),
            TextRole::Caption, Qt::AlignHCenter));
    col->addSpacing(24);
    col->addWidget(checkbox_);
    col->addSpacing(20);
    aceptar_->setObjectName(QStringLiteral("aceptarContrato"));
    col->addWidget(aceptar_);
    col->addSpacing(8);
    cerrarSesion_->setObjectName(QStringLiteral("cerrarSesionContrato"));
    cerrarSesion_->setProperty("class", QStringLiteral("text"));
    cerrarSesion_->setCursor(Qt::PointingHandCursor);
    col->addWidget(cerrarSesion_, 0, Qt::AlignHCenter);

    // Both buttons are handed to the action along with the busy callback, so setEnviando() is the
    // one place where this page reflects a request in progress.
    guardar_ = new AccionGuardar(this, [this](bool ocupado) { setEnviando(ocupado); }, {aceptar_, cerrarSesion_});
    // The field name "contrato" must match the key aceptar() writes under "errors"; otherwise the
    // message would not be tied to the checkbox. A missing reply is handled apart from a failure,
    // because the acceptance may have been stored.
    guardar_->fallo(&mensajeDeContrato)
            .campo(QStringLiteral("contrato"), checkbox_)
            .sinRespuesta(releerUsuario(), mensajeSinRespuesta());

    // Any change of the tick removes the earlier error, which described the previous state of the
    // box.
    connect(checkbox_, &ContratoCheckbox::changed, this, [this](bool value) {
        aceptado_ = value;
        checkbox_->setErrorText(std::nullopt);
    });
    connect(cerrarSesion_, &QPushButton::clicked, this, &ContratoScreen::cerrarSesion);
}

void ContratoScreen::setEnviando(bool enviando)
{
    // The flag is kept besides the disabled button because cerrarSesion() tests it too.
    enviando_ = enviando;
    aceptar_->setBusy(enviando);
    cerrarSesion_->setEnabled(!enviando);
}

void ContratoScreen::aceptar()
{
    // The local check builds the body {"errors": {"contrato": ["Tenés que aceptar…"]}} and passes
    // it through the same error display as a refused request, so both kinds of error appear in the
    // same place.
    if (!aceptado_) {
        Json body = Json::object();
        body["errors"]["contrato"] = Json::array({mensajeSinAceptar().toStdString()});
        guardar_->mostrarErrores(ValidationErrors::fromBody(body), false);
        return;
    }
    auto *container = state::Container::current();
    if (!container)
        return;
    const auto controller = container->read(authControllerNotifierProvider);
    // The version is copied so that the task carries its own value and does not reach back into
    // this screen, which may be removed once the acceptance takes effect.
    const QString version = version_;
    // Accepted, the gate takes the screen away.
    guardar_->ejecutar([controller, version]() -> QCoro::Task<> { co_await controller->aceptarContrato(version); });
}

void ContratoScreen::cerrarSesion()
{
    auto *container = state::Container::current();
    // Signing out is ignored while an acceptance is being sent, so the two requests do not
    // overlap.
    if (!container || enviando_)
        return;
    const auto controller = container->read(authControllerNotifierProvider);
    launch(this, [controller]() -> QCoro::Task<> { co_await controller->logout(); });
}

/*
 * Builds the registration form and sends it in one request. Each text field is made by
 * crearCampo() under a key that serves to read it in datos() and to place its error message.
 * submit() checks only the IVA condition and the contract, then starts registrar(); the outcome
 * returns through the watched auth state to onSessionState(), which shows the errors or opens the
 * home. Local and remote refusals are both turned into ValidationErrors, so mensajes_ displays
 * them the same way.
 */
#include "screens/auth/register_screen.h"

#include "core/async.h"
#include "core/json/json_reader.h"
#include "core/navigation/app_navigator.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_text_field.h"
#include "core/widgets/accion_guardar.h"
#include "core/widgets/primary_button.h"
#include "providers/auth_providers.h"
#include "screens/auth/widgets/auth_layout.h"
#include "screens/auth/widgets/condicion_iva_dropdown.h"
#include "screens/comun/contrato_checkbox.h"
#include "screens/pantallas.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

// Packs a local text into the "message" and "errors" body that ValidationErrors reads, so that it
// can be shown like a server refusal. Without fieldErrors only the general message is filled.
ValidationErrors soloMensaje(const QString &message, const Json &fieldErrors = Json::object())
{
    return ValidationErrors::fromBody(Json {{"message", json::str(message)}, {"errors", fieldErrors}});
}

// The messages a failed registration shows.
ValidationErrors erroresDe(const std::exception_ptr &error)
{
    // Rethrowing is the way to sort an exception_ptr by type. The order of the tests counts: no
    // reply first, then 429, which gets its own text, then the errors read from the reply.
    // Anything that isn't a RequestError falls through to the general text at the end.
    try {
        std::rethrow_exception(error);
    } catch (const RequestError &e) {
        if (!e.hasReply())
            return soloMensaje(QStringLiteral("No se pudo conectar con el servidor. Revisá tu conexión."));
        if (e.status() == 429)
            return soloMensaje(QStringLiteral("Demasiados intentos. Esperá un minuto y probá de nuevo."));
        return ValidationErrors::fromRequestError(e);
    } catch (...) { }
    return soloMensaje(QStringLiteral("No pudimos crear tu residencia. Probá de nuevo."));
}

} // namespace

// The three widgets are created without a parent; adding them to the form's column gives them one,
// and with it an owner.
RegisterScreen::RegisterScreen(QWidget *parent)
    : QWidget(parent), condicion_(new CondicionIvaDropdown), contrato_(new ContratoCheckbox),
      crear_(new PrimaryButton(QStringLiteral("Crear residencia"), [this]() { submit(); }))
{
    setObjectName(QStringLiteral("registerScreen"));
    auto *form = new QWidget;
    auto *column = new QVBoxLayout(form);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(AuthLayout::title(QStringLiteral("Registrá tu residencia"), form));
    column->addSpacing(20);

    seccion(column, QStringLiteral("Datos de la residencia"));
    crearCampo(column, QStringLiteral("Nombre comercial"), QStringLiteral("nombre_comercio"));
    crearCampo(column, QStringLiteral("Titular"), QStringLiteral("titular"));
    crearCampo(column, QStringLiteral("Dirección"), QStringLiteral("direccion"));
    // A numeric keyboard is all that is set for the CUIT here: the value stays text and its format
    // isn't checked in this class.
    crearCampo(column, QStringLiteral("CUIT"), QStringLiteral("cuit"), {.teclado = Teclado::Numero});
    column->addWidget(condicion_);
    column->addSpacing(16);
    crearCampo(column, QStringLiteral("Celular"), QStringLiteral("telefono_contacto"),
               {.teclado = Teclado::Telefono});
    column->addSpacing(12);
    seccion(column, QStringLiteral("Datos de acceso"));
    crearCampo(column, QStringLiteral("Tu nombre"), QStringLiteral("name"));
    crearCampo(column, QStringLiteral("Email"), QStringLiteral("email"), {.teclado = Teclado::Email});
    crearCampo(column, QStringLiteral("Contraseña"), QStringLiteral("password"), {.oculto = true});
    crearCampo(column, QStringLiteral("Repetir contraseña"), QStringLiteral("password_confirmation"),
               {.oculto = true});
    column->addWidget(contrato_);
    column->addSpacing(20);
    crear_->setObjectName(QStringLiteral("crearResidencia"));
    column->addWidget(crear_);

    // The messages of a refusal: every field its own, the general one as a transient message.
    mensajes_ = new AccionGuardar(this, nullptr);
    // Must follow the last crearCampo() call: a field added after this loop would be in campos_
    // but have no place for its error. The IVA dropdown isn't in campos_, so it is registered by
    // hand under its own key.
    for (auto it = campos_.cbegin(); it != campos_.cend(); ++it)
        mensajes_->campo(it.key(), it.value());
    mensajes_->campo(QStringLiteral("condicion_iva"), condicion_);

    // condicionElegida_ stays empty until the dropdown reports a change, which is how submit()
    // knows that nothing was chosen.
    connect(condicion_, &CondicionIvaDropdown::changed, this,
            [this](CondicionIva value) { condicionElegida_ = value; });
    // Either change of the box, ticking or unticking, takes the contract error away; it comes back
    // only on the next submit() without acceptance.
    connect(contrato_, &ContratoCheckbox::changed, this, [this](bool value) {
        aceptado_ = value;
        mostrarErrorContrato_ = false;
        mostrarErrorContrato();
    });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new AuthLayout(form, true, false, this));

    if (state::Container::current())
        watch_ = state::watch(this, authControllerProvider,
                              [this](const AuthState &s) { onSessionState(s); });
}

RegisterScreen::~RegisterScreen() = default;

// The key does three jobs: object name, key in campos_ and, through mensajes_, the name under
// which an error finds this field. It therefore has to match the keys used in the error body and
// in datos().
AppTextField *RegisterScreen::crearCampo(QVBoxLayout *column, const QString &label, const QString &key,
                                         CampoOpciones opciones)
{
    AppTextField::Options options;
    options.obscure = opciones.oculto;
    options.teclado = opciones.teclado;
    auto *field = new AppTextField(label, options);
    field->setObjectName(key);
    campos_.insert(key, field);
    column->addWidget(field);
    column->addSpacing(16);
    return field;
}

QLabel *RegisterScreen::seccion(QVBoxLayout *column, const QString &text)
{
    QLabel *heading = AppTheme::label(text, TextRole::Caption);
    AppTheme::setRole(heading, TextRole::Caption, true);
    column->addWidget(heading);
    column->addSpacing(16);
    return heading;
}

TenantRegistrationData RegisterScreen::datos(CondicionIva condicion) const
{
    // Each key asked for here must have been created in the constructor: for an unknown one
    // value() gives a null pointer, which is used at once.
    const auto texto = [this](const char *key) {
        return campos_.value(QString::fromLatin1(key))->text().trimmed();
    };
    TenantRegistrationData d;
    d.nombreComercio = texto("nombre_comercio");
    d.titular = texto("titular");
    // The form has no field for this one; it is the same constant for each registration made here.
    d.rubro = TenantRegistrationData::kRubroResidencia;
    d.direccion = texto("direccion");
    d.cuit = texto("cuit");
    d.condicionIva = condicion;
    d.telefonoContacto = texto("telefono_contacto");
    d.name = texto("name");
    d.email = texto("email");
    d.password = campos_.value(QStringLiteral("password"))->text();
    d.passwordConfirmation = campos_.value(QStringLiteral("password_confirmation"))->text();
    return d;
}

void RegisterScreen::submit()
{
    // The checks stop at the first failure: with neither a condition nor the contract accepted,
    // only the IVA error appears, and the contract one on the next try. The text fields aren't
    // checked here.
    if (!condicionElegida_) {
        errores_ = soloMensaje(ValidationErrors::mensajeRevisar(),
                               Json {{"condicion_iva", Json::array({"Elegí tu condición frente al IVA."})}});
        mensajes_->mostrarErrores(*errores_);
        return;
    }
    if (!aceptado_) {
        mostrarErrorContrato_ = true;
        mostrarErrorContrato();
        return;
    }
    // Messages of an earlier attempt are removed before sending, so a field corrected since then
    // doesn't keep its old error during the request.
    errores_.reset();
    mensajes_->limpiarCampos();
    auto *container = state::Container::current();
    if (!container)
        return;
    const auto controller = container->read(authControllerNotifierProvider);
    // The check at the top guarantees a chosen condition. The data is a copy taken now, so edits
    // made while the request runs don't reach it.
    const TenantRegistrationData data = datos(*condicionElegida_);
    launch(this, [controller, data]() -> QCoro::Task<> { co_await controller->registrar(data); });
}

void RegisterScreen::onSessionState(const AuthState &s)
{
    // Set before any return, so the button leaves its busy state even if the page is no longer
    // shown.
    crear_->setBusy(s.isLoading());
    // The state as it stood when the screen opened (a failed sign-in on the login) is not news.
    const bool first = !sessionHeard_;
    sessionHeard_ = true;
    if (first || s.isLoading())
        return;
    AppNavigator *nav = AppNavigator::of(this);
    // A page that has left the stack but isn't deleted yet still hears the state; it must neither
    // show errors nor navigate.
    if (!nav || !AppNavigator::muestra(this))
        return;
    if (s.hasError()) {
        // Kept as a member as well as displayed, since errores() exposes the last refusal.
        errores_ = erroresDe(s.error());
        mensajes_->mostrarErrores(*errores_);
    } else if (s.hasValue() && s.value().has_value()) {
        // Clears the stack, not just this page: the login that opened the registration lies
        // beneath and would otherwise remain under the home.
        nav->pushAndRemoveUntil(crearInicio());
    }
}

void RegisterScreen::mostrarErrorContrato()
{
    // An empty optional takes the error text away, so this one method both shows and clears it
    // according to mostrarErrorContrato_.
    contrato_->setErrorText(mostrarErrorContrato_ ? std::optional<QString>(
                                    QStringLiteral("Tenés que aceptar el contrato para crear tu residencia."))
                                                  : std::nullopt);
}

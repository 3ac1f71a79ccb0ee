/*
 * Builds the form for one staff member from an optional PersonalModel and turns it back into the
 * body that the personal repository saves. Typed text stays in the inputs, found by key in
 * campos_, while the position, start date, application user and active flag live in members that
 * the input handlers update. guardar() has cuerpoActual() join the two, then hands the request to
 * guardar_, which knows the red lines where errors belong. The user list arrives separately
 * through a watched provider and may be rebuilt while the form is open. Deleting takes its own
 * path: a coroutine that asks first, calls the repository and then closes the page or shows the
 * refusal.
 */
#include "screens/personal/personal_form_screen.h"

#include "core/async.h"
#include "core/clock.h"
#include "core/form_values.h"
#include "core/navigation/app_navigator.h"
#include "core/network/api_client.h"
#include "core/theme/app_colors.h"
#include "core/widgets/dialogo.h"
#include "core/widgets/boton_icono.h"
#include "core/json/json.h"
#include "core/widgets/accion_guardar.h"
#include "core/widgets/campos.h"
#include "core/widgets/lineas_error.h"
#include "core/widgets/centered_column.h"
#include "core/widgets/primary_button.h"
#include "core/widgets/snack_bar.h"
#include "providers/empleados_providers.h"
#include "providers/personal_providers.h"
#include "screens/personal/montos.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace {

// Plain text format makes Qt show the string literally, so a "<" in it is never read as markup.
QLabel *grisPersonalForm(const QString &texto)
{
    auto *l = new QLabel(texto);
    l->setWordWrap(true);
    l->setTextFormat(Qt::PlainText);
    l->setProperty("secondary", true);
    return l;
}

} // namespace

// The order matters at both ends: the first entry is the default for a new person, and the last,
// "Otro", is what the combo shows for a stored position that is not listed.
const QStringList &PersonalFormScreen::puestos()
{
    static const QStringList lista {
            QStringLiteral("Enfermería"), QStringLiteral("Cuidador/a"), QStringLiteral("Médico/a"),
            QStringLiteral("Cocina"), QStringLiteral("Limpieza"), QStringLiteral("Mantenimiento"),
            QStringLiteral("Administración"), QStringLiteral("Kinesiología"), QStringLiteral("Recreación"),
            QStringLiteral("Otro")};
    return lista;
}

// The base class is initialised before the members, so `persona` is still intact while the title
// and the actions are built from it, and is moved into persona_ only afterwards. A new person gets
// no delete button.
PersonalFormScreen::PersonalFormScreen(std::optional<PersonalModel> persona, QWidget *parent)
    : AppScaffold(persona ? persona->nombre : QStringLiteral("Sumar persona"), new QWidget,
                  {.acciones = persona ? QList<QWidget *> {[] {
                       auto *b = new BotonIcono(QStringLiteral("delete"), Qt::white, QStringLiteral("Borrar"), 22);
                       b->setObjectName(QStringLiteral("borrarPersona"));
                       return b;
                   }()}
                                       : QList<QWidget *> {}},
                  parent),
      persona_(std::move(persona))
{
    setObjectName(QStringLiteral("PersonalFormScreen"));
    // A default model stands in for a new person, so the fields below can be filled the same way
    // in both cases. The position and the active flag are set apart because a new person starts
    // with the first position and as active.
    const PersonalModel p = persona_.value_or(PersonalModel {});
    puesto_ = persona_ ? p.puesto : puestos().first();
    ingreso_ = p.fechaIngreso;
    userId_ = p.userId;
    activo_ = persona_ ? p.activo : true;

    // The button was created inside the base class's arguments, before members could be assigned,
    // so it is fetched here by its object name. For a new person nothing is found and borrar_
    // stays null.
    borrar_ = findChild<BotonIcono *>(QStringLiteral("borrarPersona"));
    if (borrar_) {
        connect(borrar_, &QToolButton::clicked, this, [this]() { borrarPersona(); });
    }

    auto *pagina = new ColumnaCentrada(720, {.margenes = QMargins(16, 16, 16, 32), .desplazable = true,
                                             .vertical = ColumnaCentrada::Vertical::Arriba});
    auto *outer = new QVBoxLayout(cuerpo());
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(pagina);
    QVBoxLayout *col = pagina->column();
    col->setSpacing(10);

    // Creates a text input and registers it in campos_ under `clave`. cuerpoActual() looks inputs
    // up by the same keys and uses the pointer unchecked, so a key renamed here must be renamed
    // there too.
    auto texto = [this](const QString &clave, const QString &etiqueta, const std::optional<QString> &valor,
                        OpcionesCampoTexto opciones = {}) {
        auto *c = new CampoTexto(etiqueta, std::move(opciones));
        c->setObjectName(QStringLiteral("campo_") + clave);
        c->setText(valor.value_or(QString()));
        campos_.insert(clave, c);
        return c;
    };

    col->addWidget(texto(QStringLiteral("nombre"), QStringLiteral("Nombre y apellido *"), persona_ ? std::optional(p.nombre) : std::nullopt));
    errorNombre_ = lineaRoja(QStringLiteral("errorNombre"));
    col->addWidget(errorNombre_);

    puestoCombo_ = new QComboBox;
    puestoCombo_->setObjectName(QStringLiteral("puesto"));
    puestoCombo_->addItems(puestos());
    // A stored position outside the list gives -1, and with ten entries the combo then shows index
    // 9, "Otro". puesto_ keeps the stored text, so saving without touching the combo sends it back
    // unchanged.
    const int i = int(puestos().indexOf(puesto_));
    puestoCombo_->setCurrentIndex(i >= 0 ? i : int(puestos().size()) - 1);
    // `activated` fires on a user's choice and not on setCurrentIndex, so the selection made above
    // cannot overwrite puesto_. It also fires when the entry already shown is picked again, which
    // is how an unlisted position can be replaced by "Otro".
    connect(puestoCombo_, &QComboBox::activated, this, [this](int indice) {
        if (indice >= 0)
            puesto_ = puestos().value(indice);
    });
    col->addWidget(conEtiqueta(QStringLiteral("Puesto"), puestoCombo_));

    col->addLayout(filaDeDos(texto(QStringLiteral("dni"), QStringLiteral("DNI"), p.dni, {.teclado = Teclado::Numero}),
                       texto(QStringLiteral("cuil"), QStringLiteral("CUIL"), p.cuil)));
    col->addLayout(filaDeDos(texto(QStringLiteral("telefono"), QStringLiteral("Teléfono"), p.telefono, {.teclado = Teclado::Telefono}),
                       texto(QStringLiteral("email"), QStringLiteral("Email"), p.email, {.teclado = Teclado::Email})));

    // The callback stores the date for saving and also writes it back into the field. The upper
    // bound is today in local time, taken when the form is built: at 01:00 UTC on the 2nd, a clock
    // at UTC-3 still gives the 1st.
    ingresoCampo_ = new CampoFecha(
            QStringLiteral("Fecha de ingreso"), ingreso_,
            [this](std::optional<QDate> d) {
                ingreso_ = d;
                ingresoCampo_->setValor(d);
            },
            QDate(1970, 1, 1), appClock().now().toLocalTime().date());
    ingresoCampo_->setObjectName(QStringLiteral("fechaIngreso"));
    col->addWidget(ingresoCampo_);
    if (persona_ && p.antiguedad) {
        antiguedad_ = grisPersonalForm(QStringLiteral("Antigüedad: ") + textoAntiguedad(p.antiguedad));
        antiguedad_->setObjectName(QStringLiteral("antiguedad"));
        col->addWidget(antiguedad_);
    }

    auto *sueldo = texto(QStringLiteral("sueldo"), QStringLiteral("Sueldo mensual"),
                         p.sueldoBase ? std::optional(montoEditable(*p.sueldoBase)) : std::nullopt,
                         {.ayuda = QStringLiteral("Se usa para generar la nómina"), .teclado = Teclado::Numero});
    errorSueldo_ = lineaRoja(QStringLiteral("errorSueldo"));
    // The salary and its error line share one box so that the message sits directly under its
    // input in the two-column row.
    auto *sueldoCaja = new QWidget;
    auto *sueldoCol = new QVBoxLayout(sueldoCaja);
    sueldoCol->setContentsMargins(0, 0, 0, 0);
    sueldoCol->setSpacing(4);
    sueldoCol->addWidget(sueldo);
    sueldoCol->addWidget(errorSueldo_);
    auto *cbuCaja = new QWidget;
    auto *cbuCol = new QVBoxLayout(cbuCaja);
    cbuCol->setContentsMargins(0, 0, 0, 0);
    cbuCol->addWidget(texto(QStringLiteral("cbu"), QStringLiteral("CBU o alias"), p.cbuAlias));
    // Takes up the spare height, keeping this input at the top when the salary's error makes the
    // row taller.
    cbuCol->addStretch(1);
    col->addLayout(filaDeDos(sueldoCaja, cbuCaja));

    usuarioCombo_ = new QComboBox;
    usuarioCombo_->setObjectName(QStringLiteral("usuarioApp"));
    // The entry without an id, "No usa la app", clears userId_; the others store the employee's
    // id.
    connect(usuarioCombo_, &QComboBox::activated, this, [this](int indice) {
        const QString v = usuarioCombo_->itemData(indice).toString();
        userId_ = v.isEmpty() ? std::nullopt : std::optional(v);
    });
    col->addWidget(conEtiqueta(QStringLiteral("Usuario de la app (opcional)"), usuarioCombo_,
                               QStringLiteral("Si además entra a la app con su cuenta")));

    col->addWidget(texto(QStringLiteral("observaciones"), QStringLiteral("Observaciones"), p.observaciones, {.lineas = 2}));

    // Only an existing person can be marked as no longer working; for a new one these widgets stay
    // null and activo_ remains true.
    if (persona_) {
        activoCheck_ = new QCheckBox(QStringLiteral("Trabaja actualmente"));
        activoCheck_->setObjectName(QStringLiteral("trabajaActualmente"));
        activoCheck_->setChecked(activo_);
        activoSub_ = grisPersonalForm(QString());
        activoSub_->setObjectName(QStringLiteral("subtituloActivo"));
        connect(activoCheck_, &QCheckBox::toggled, this, [this](bool v) {
            activo_ = v;
            mostrarActivo();
        });
        col->addWidget(activoCheck_);
        col->addWidget(activoSub_);
        // Needed for the first text: setChecked ran before the handler was connected, and it emits
        // nothing when the box was already in that state.
        mostrarActivo();
    }

    general_ = lineaRoja(QStringLiteral("errorGeneral"));
    col->addWidget(general_);
    boton_ = new PrimaryButton(QStringLiteral("Guardar"), [this]() { guardar(); });
    boton_->setObjectName(QStringLiteral("guardarPersona"));
    boton_->setIcon(QIcon(QStringLiteral(":/assets/icons/check.svg")));
    col->addSpacing(8);
    col->addWidget(boton_);

    guardar_ = new AccionGuardar(this, boton_);
    // The names on the left are the ones the service uses in its errors, which can differ from the
    // form's keys: "sueldo_base" is shown at the input stored as "sueldo".
    guardar_->general(enLinea(general_))
            .campo(QStringLiteral("nombre"), enLinea(errorNombre_), campos_.value(QStringLiteral("nombre")))
            .campo(QStringLiteral("sueldo_base"), enLinea(errorSueldo_), campos_.value(QStringLiteral("sueldo")));

    // Gives the combo its "No usa la app" entry at once, before the employees arrive or when there
    // is no container. While the provider has no data the list is again just that entry; userId_
    // is untouched, so the selection returns once the employees are there.
    armarUsuarios({});
    if (state::Container *c = state::Container::current()) {
        empleados_ = state::watch(this, *c, empleadosListProvider,
                                  [this](const state::AsyncValue<QList<EmpleadoModel>> &v) {
                                      armarUsuarios(v.hasData() ? v.value() : QList<EmpleadoModel> {});
                                  });
    }
}

PersonalFormScreen::~PersonalFormScreen() = default;

// Requires activoSub_, so it may be called only when the form edits an existing person.
void PersonalFormScreen::mostrarActivo()
{
    activoSub_->setText(activo_ ? QStringLiteral("Aparece en la grilla de turnos y en la nómina")
                                : QStringLiteral("Dado de baja: queda su historia de pagos"));
}

// Rebuilds the entries and finds the selection again from userId_, not from the combo's previous
// index. If userId_ is "u7" and no employee has that id, findData gives -1 and index 0 is shown,
// yet userId_ keeps "u7" and is still what a save sends.
void PersonalFormScreen::armarUsuarios(const QList<EmpleadoModel> &empleados)
{
    usuarioCombo_->clear();
    usuarioCombo_->addItem(QStringLiteral("No usa la app"), QString());
    for (const EmpleadoModel &e : empleados)
        usuarioCombo_->addItem(e.name, e.id);
    const int i = userId_ ? usuarioCombo_->findData(*userId_) : 0;
    usuarioCombo_->setCurrentIndex(i < 0 ? 0 : i);
}

// Reads the salary first and updates its error line as a side effect, so a corrected amount also
// hides the old message. The name is sent trimmed, even when that leaves it empty: judging it is
// left to the service.
std::optional<CuerpoPersonal> PersonalFormScreen::cuerpoActual()
{
    const MontoLeido sueldo = leerMonto(campos_.value(QStringLiteral("sueldo"))->text());
    errorSueldo_->setText(sueldo.error);
    errorSueldo_->setVisible(!sueldo.error.isEmpty());
    if (!sueldo.error.isEmpty())
        return std::nullopt;
    auto valor = [this](const QString &clave) { return textoONull(campos_.value(clave)->text()); };
    CuerpoPersonal c;
    c.nombre = campos_.value(QStringLiteral("nombre"))->text().trimmed();
    c.puesto = puesto_;
    c.dni = valor(QStringLiteral("dni"));
    c.cuil = valor(QStringLiteral("cuil"));
    c.telefono = valor(QStringLiteral("telefono"));
    c.email = valor(QStringLiteral("email"));
    c.fechaIngreso = ingreso_;
    c.sueldoBase = sueldo.valor;
    c.cbuAlias = valor(QStringLiteral("cbu"));
    c.observaciones = valor(QStringLiteral("observaciones"));
    c.userId = userId_;
    c.activo = activo_;
    return c;
}

void PersonalFormScreen::guardar()
{
    const std::optional<CuerpoPersonal> cuerpo = cuerpoActual();
    if (!cuerpo) {
        // Wraps the local salary message in the shape of a service error, {"errors":
        // {"sueldo_base": ["..."]}}, so that it is shown through the same route as a refusal from
        // the service.
        Json body = Json::object();
        body["errors"]["sueldo_base"] = Json::array({errorSueldo_->text().toStdString()});
        guardar_->mostrarErrores(ValidationErrors::fromBody(body), false);
        return;
    }
    // Unlike the constructor, saving requires a current container.
    auto repo = state::Container::current()->read(personalRepositoryProvider);
    const std::optional<QString> id = persona_ ? std::optional(persona_->id) : std::nullopt;
    // The body is copied into the task, so edits made while the request runs do not change what is
    // sent. An `id` of none means a new person.
    guardar_->ejecutarYCerrar([repo, id, cuerpo = *cuerpo]() -> QCoro::Task<QVariant> {
        co_await repo->guardarPersonal(id, cuerpo);
        co_return QVariant(true);
    });
}

void PersonalFormScreen::borrarPersona()
{
    if (!persona_)
        return;
    auto repo = state::Container::current()->read(personalRepositoryProvider);
    const QString id = persona_->id;
    const QString titulo = QStringLiteral("¿Borrar a ") + persona_->nombre + QStringLiteral("?");
    // The page can be destroyed while the dialog or the request is pending; the QPointer then
    // turns null, which is why it is tested after each wait. The id and the title are copied
    // beforehand for the same reason.
    QPointer<PersonalFormScreen> self(this);
    launch(this, [self, repo, id, titulo]() -> QCoro::Task<> {
        QCoro::Task<bool> pregunta = confirmar(
                self, titulo, QStringLiteral("Se borra del equipo con sus datos. No se puede deshacer."));
        if (!co_await std::move(pregunta) || !self)
            co_return;
        std::optional<ValidationErrors> errores;
        try {
            co_await repo->borrarPersonal(id);
        } catch (const RequestError &e) {
            errores = ValidationErrors::fromRequestError(e);
        }
        // Past this point the deletion has already been accepted or refused; leaving here only
        // skips the closing or the message.
        if (!self || !AppNavigator::muestra(self))
            co_return;
        if (!errores) {
            // The result is set before the page is removed, while the page is still there to carry
            // it.
            AppNavigator::setResult(self, true);
            if (AppNavigator *nav = AppNavigator::of(self))
                nav->removePage(self);
            co_return;
        }
        // A message tied to a field is preferred over the general one. It goes to the snack bar
        // because a refused deletion does not concern what was typed in an input.
        const QString texto = errores->hasFieldErrors() ? errores->fieldErrors().first().second : errores->message();
        SnackBar::showMessage(self, texto);
    });
}

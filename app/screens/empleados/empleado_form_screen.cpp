/*
 * Collects the data of a new employee and creates the user. guardar() works in a fixed order: it
 * stops if a save is running, checks the required fields, reads the commission, and only then
 * takes the repository and starts the request, so a rejected form leaves no trace beyond a
 * message. After a successful creation the employee list is invalidated, so that it is read again,
 * and the page closes with the new user's id as its result.
 */
#include "screens/empleados/empleado_form_screen.h"

#include "core/widgets/accion_guardar.h"
#include "core/widgets/campos.h"
#include "core/widgets/centered_column.h"
#include "core/widgets/primary_button.h"
#include "core/widgets/snack_bar.h"
#include "providers/empleados_providers.h"
#include "screens/empleados/empleados_list_screen.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

const QString EmpleadoFormScreen::kIncompleto
        = QStringLiteral("Completá nombre, email y una contraseña de al menos 6 caracteres");

EmpleadoFormScreen::EmpleadoFormScreen(QWidget *parent)
    : AppScaffold(QStringLiteral("Nuevo empleado"), new QWidget, {}, parent)
{
    setObjectName(QStringLiteral("EmpleadoFormScreen"));
    auto *pagina = new ColumnaCentrada(560, {.margenes = QMargins(16, 16, 16, 32), .desplazable = true,
                                             .vertical = ColumnaCentrada::Vertical::Arriba});
    auto *exterior = new QVBoxLayout(cuerpo());
    exterior->setContentsMargins(0, 0, 0, 0);
    exterior->addWidget(pagina);
    QVBoxLayout *col = pagina->column();
    col->setSpacing(12);

    nombre_ = new CampoTexto(QStringLiteral("Nombre"));
    nombre_->setObjectName(QStringLiteral("campo_name"));
    email_ = new CampoTexto(QStringLiteral("Email"), {.teclado = Teclado::Email});
    email_->setObjectName(QStringLiteral("campo_email"));
    password_ = new CampoTexto(QStringLiteral("Contraseña temporal"),
                               {.ayuda = QStringLiteral("El empleado va a poder cambiarla después desde su Perfil")});
    password_->setObjectName(QStringLiteral("campo_password"));
    // The field exposes its editor as a general widget; hiding the characters needs a real
    // QLineEdit, hence the checked cast.
    if (auto *linea = qobject_cast<QLineEdit *>(password_->editor()))
        linea->setEchoMode(QLineEdit::Password);
    rol_ = new QComboBox;
    rol_->setObjectName(QStringLiteral("rol"));
    // The visible text and the stored role differ: "Empleado" carries "cajero" as its data, and
    // the data is what guardar() sends. The first item added becomes the current one, so an
    // untouched form creates a "cajero".
    rol_->addItem(QStringLiteral("Empleado"), QStringLiteral("cajero"));
    rol_->addItem(QStringLiteral("Administrador"), QStringLiteral("admin_comercio"));
    comision_ = new CampoTexto(QStringLiteral("Comisión sobre sus ventas (%)"), {.teclado = Teclado::Numero});
    comision_->setObjectName(QStringLiteral("campo_comision"));
    if (auto *linea = qobject_cast<QLineEdit *>(comision_->editor()))
        linea->setPlaceholderText(QStringLiteral("Vacío = sin comisión"));
    col->addWidget(nombre_);
    col->addWidget(email_);
    col->addWidget(password_);
    col->addWidget(conEtiqueta(QStringLiteral("Rol"), rol_));
    col->addWidget(comision_);
    boton_ = new PrimaryButton(QStringLiteral("Guardar"), [this]() { guardar(); });
    boton_->setObjectName(QStringLiteral("guardarEmpleado"));
    col->addSpacing(8);
    col->addWidget(boton_);

    accionGuardar_ = new AccionGuardar(this, boton_);
    accionGuardar_->fallo(QStringLiteral("No se pudo guardar: "));
}

EmpleadoFormScreen::~EmpleadoFormScreen() = default;

void EmpleadoFormScreen::guardar()
{
    // guardar() is public and can be called without the button, so the button's own state is not
    // enough to keep a second save from starting.
    if (accionGuardar_->ocupada())
        return;
    const QString nombre = nombre_->text().trimmed();
    const QString email = email_->text().trimmed();
    const QString password = password_->text(); // as typed: blanks count and are sent
    // Name and e-mail are judged after trimming, so blanks alone count as empty. The password is
    // judged untrimmed: "12345" is refused, while five characters and a space pass.
    if (nombre.isEmpty() || email.isEmpty() || password.size() < 6) {
        SnackBar::showMessage(this, kIncompleto);
        return;
    }
    // Two levels of optional tell two cases apart: an empty outer one means the text could not be
    // read as a commission and stops the save, while an empty inner one means no commission and is
    // passed on to the creation.
    const std::optional<std::optional<qint64>> comision = EmpleadosListScreen::leerComision(comision_->text());
    if (!comision) {
        SnackBar::showMessage(this, EmpleadosListScreen::kComisionInvalida);
        return;
    }
    state::Container *contenedor = state::Container::current();
    if (!contenedor)
        return;
    const auto repo = contenedor->read(empleadosRepositoryProvider);
    const QString rol = rol_->currentData().toString();
    const std::optional<qint64> porcentaje = *comision;
    QPointer<state::Container> c(contenedor);
    // Everything the task needs is captured by value, so edits made in the fields during the
    // request do not change what is sent. The container is held through a QPointer because it may
    // be gone by the time the reply arrives.
    accionGuardar_->ejecutarYCerrar(
            [repo, nombre, email, password, rol, porcentaje, c]() -> QCoro::Task<QVariant> {
                const EmpleadoModel creado = co_await repo->crear(nombre, email, password, rol, porcentaje);
                // Reached only when the creation succeeded: a failure leaves the coroutine by
                // exception, with the list still valid.
                if (c)
                    c->invalidate(empleadosListProvider);
                co_return QVariant(creado.id);
            });
}

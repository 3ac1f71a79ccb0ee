/*
 * Shows the business's users as a list of rows and carries out the changes chosen from a row's
 * menu. The provider's list fills the model, and the model turns each user into a row through
 * EmpleadoTile. A click on a row's action opens menuDe, whose entries go to ejecutar, then to
 * aplicar, after a yes when preguntaDe has a question. Role, state and commission changes meet in
 * cambiar, which sends the request and invalidates the list provider, so rows change by being read
 * again and are not edited in place. The signed-in user's id decides which row is the own one.
 */
#include "screens/empleados/empleados_list_screen.h"

#include "core/app_sections.h"
#include "core/async.h"
#include "core/errors.h"
#include "core/navigation/app_navigator.h"
#include "core/widgets/accion_guardar.h"
#include "core/theme/app_colors.h"
#include "core/widgets/boton_icono.h"
#include "core/widgets/campos.h"
#include "core/widgets/centered_column.h"
#include "core/widgets/dialogo.h"
#include "core/widgets/iconos.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/vista_asincrona.h"
#include "core/widgets/vista_lista.h"
#include "providers/auth_providers.h"
#include "providers/empleados_providers.h"
#include "screens/empleados/comisiones_screen.h"
#include "screens/empleados/empleado_form_screen.h"
#include "screens/empleados/empleado_permisos_screen.h"

#include <QCursor>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace {

constexpr int kAnchoMaximoEmpleados = 900;
constexpr QRgb kVerdeEmpleado = 0xFF4F9D6E;

} // namespace

// Shown when leerComision returns the outer none; the range in the text has to stay in step with
// the limits checked there.
const QString EmpleadosListScreen::kComisionInvalida
        = QStringLiteral("La comisión tiene que ser un número entero entre 0 y 100.");

QString EmpleadoTile::subtitulo(const EmpleadoModel &e)
{
    QString texto = e.email + QStringLiteral(" · ")
            + (e.isAdminComercio() ? QStringLiteral("Administrador") : QStringLiteral("Empleado"));
    // Tests that a commission is set, not that it is above zero: a commission of 0 still reads "0%
    // comisión", while none adds nothing.
    if (e.comisionPorcentaje)
        texto += QStringLiteral(" · %1% comisión").arg(*e.comisionPorcentaje);
    if (!e.activo())
        texto += QStringLiteral(" · Suspendido");
    return texto;
}

// The caller decides whether the row is the signed-in user's own, so this needs no session and
// depends on its arguments alone.
DatosTarjeta EmpleadoTile::tarjeta(const EmpleadoModel &e, bool propio)
{
    DatosTarjeta t {.titulo = e.name,
                    .subtitulo = subtitulo(e),
                    .icono = e.isAdminComercio() ? QStringLiteral("badge") : QStringLiteral("person"),
                    .colorIcono = QColor::fromRgba(e.isAdminComercio() ? AppColors::purple : kVerdeEmpleado),
                    .insigniaIcono = true};
    if (propio) {
        t.textoFinal = QStringLiteral("Vos");
    } else {
        // Only other users' rows get the action button. menuDe refuses the own row as well, and
        // the two have to agree or a button would open nothing.
        t.accion = QStringLiteral("more_vert");
        t.nombreAccion = QStringLiteral("Acciones de ") + e.name;
    }
    return t;
}

// Works on the trimmed text in three steps: empty, shape, range. "" gives a set outer value with
// no commission, " 10 " gives 10, "101" has the right shape but fails the range, and "12.5", "-5"
// and "1000" fail the shape.
std::optional<std::optional<qint64>> EmpleadosListScreen::leerComision(const QString &texto)
{
    const QString t = texto.trimmed();
    if (t.isEmpty())
        return std::optional<qint64>();
    // At most three digits get through, so the conversion below cannot fail or overflow. Leading
    // zeros are accepted: "007" is read as 7.
    static const QRegularExpression entero(QStringLiteral("^\\d{1,3}$"));
    if (!entero.match(t).hasMatch())
        return std::nullopt;
    const qint64 valor = t.toLongLong();
    if (valor > 100)
        return std::nullopt;
    return std::optional<qint64>(valor);
}

// The values are the keys that preguntaDe and aplicar compare against, so a new entry needs its
// branch in aplicar or choosing it does nothing. An active employee gets make administrator,
// permissions, commission and suspend; a suspended administrator gets make employee, commission
// and reactivate.
QList<std::pair<QString, QString>> EmpleadosListScreen::entradasMenu(const EmpleadoModel &e)
{
    QList<std::pair<QString, QString>> m;
    if (!e.isAdminComercio())
        m.append({QStringLiteral("Hacer administrador"), QStringLiteral("hacer_admin")});
    else
        m.append({QStringLiteral("Hacer empleado"), QStringLiteral("hacer_empleado")});
    if (!e.isAdminComercio())
        m.append({QStringLiteral("Permisos"), QStringLiteral("permisos")});
    m.append({QStringLiteral("Editar comisión"), QStringLiteral("comision")});
    // Any state other than "active" offers the way back, so the two entries never appear together.
    if (e.status == QLatin1String("active"))
        m.append({QStringLiteral("Suspender"), QStringLiteral("suspender")});
    else
        m.append({QStringLiteral("Reactivar"), QStringLiteral("reactivar")});
    return m;
}

EmpleadosListScreen::EmpleadosListScreen(QWidget *parent)
    : AppScaffold(QStringLiteral("Empleados"), new QWidget,
                  {.seccion = AppSection::empleados,
                   .acciones = [] {
                       auto *b = new BotonIcono(QStringLiteral("payments"), QColor::fromRgba(AppColors::white),
                                                QStringLiteral("Comisiones"));
                       b->setObjectName(QStringLiteral("botonComisiones"));
                       return QList<QWidget *> {b};
                   }(),
                   .botonFlotante = botonFlotantePrimario({}, QStringLiteral("add"), QStringLiteral("nuevoEmpleado"), 24,
                                                          QStringLiteral("Nuevo empleado"))},
                  parent),
      empleados_(new ModeloLista<EmpleadoModel>([](const EmpleadoModel &e) { return e.id; },
                                                [this](const EmpleadoModel &e) {
                                                    // Asks for the id each time a row is built, so
                                                    // setting the rows again is enough to move the "Vos"
                                                    // mark to another user.
                                                    return EmpleadoTile::tarjeta(e, e.id == usuarioId());
                                                },
                                                this))
{
    setObjectName(QStringLiteral("EmpleadosListScreen"));
    // Both buttons are made inside the arguments of the base constructor, before this class's
    // members exist, so they are found again by object name. Renaming one there without changing
    // it here would leave a null pointer.
    nuevo_ = findChild<QPushButton *>(QStringLiteral("nuevoEmpleado"));
    comisiones_ = findChild<BotonIcono *>(QStringLiteral("botonComisiones"));
    connect(comisiones_, &QToolButton::clicked, this, [this]() {
        // The page is created only when there is a navigator to take it; otherwise the click does
        // nothing.
        if (AppNavigator *nav = AppNavigator::of(this))
            nav->push(new ComisionesScreen);
    });
    connect(nuevo_, &QPushButton::clicked, this, [this]() {
        if (AppNavigator *nav = AppNavigator::of(this))
            nav->push(new EmpleadoFormScreen);
    });

    auto *filas = new ListaTarjetas(DelegadoTarjeta::Estilo::fila);
    filas->setModel(empleados_);
    lista_ = new VistaLista(filas);
    lista_->setTextoVacio(QStringLiteral("No hay empleados cargados"));
    connect(lista_, &VistaLista::accion, this, [this](int fila) {
        QMenu *menu = menuDe(fila);
        if (!menu)
            return;
        // The menu is a child of the screen, so without this each opening would leave one more
        // menu alive until the screen goes.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(QCursor::pos());
    });

    vista_ = new VistaAsincrona(lista_, QStringLiteral("No pudimos cargar los empleados."));
    // Each list the provider delivers replaces the rows, which is how a change made through
    // cambiar reaches the screen.
    vista_->mostrar(empleadosListProvider, [this](const QList<EmpleadoModel> &l) { empleados_->setFilas(l); });
    vista_->refrescarDesde(this);

    auto *pagina = new QWidget;
    auto *columna = new QVBoxLayout(pagina);
    columna->setContentsMargins(16, 16, 16, 0);
    columna->addWidget(vista_, 1);
    auto *exterior = new QVBoxLayout(cuerpo());
    exterior->setContentsMargins(0, 0, 0, 0);
    exterior->addWidget(new ColumnaCentrada(pagina, kAnchoMaximoEmpleados));

    // Without a current container there is no session to follow, and usuarioId then returns an
    // empty id.
    if (state::Container *contenedor = state::Container::current())
        usuario_ = state::watch(this, *contenedor, authControllerProvider, [this](const AuthState &) {
            // The own row follows the signed-in user: every row is drawn again.
            empleados_->setFilas(QList<EmpleadoModel>(empleados_->filas()));
        });
}

EmpleadosListScreen::~EmpleadosListScreen() = default;

// Reads the session afresh on each call and keeps no copy. The state may hold no value yet, or
// hold a value with no user in it; both give an empty id.
QString EmpleadosListScreen::usuarioId() const
{
    state::Container *c = state::Container::current();
    if (!c)
        return {};
    const AuthState s = c->read(authControllerProvider);
    return s.hasValue() && s.value() ? s.value()->id : QString();
}

QMenu *EmpleadosListScreen::menuDe(int fila)
{
    // The row number comes from the view, so it is checked against the model's present rows before
    // it is used.
    if (fila < 0 || fila >= empleados_->filas().size())
        return nullptr;
    const EmpleadoModel e = empleados_->fila(fila);
    if (e.id == usuarioId())
        return nullptr;
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("menuEmpleado"));
    for (const auto &[texto, valor] : entradasMenu(e)) {
        QAction *a = menu->addAction(texto);
        a->setData(valor);
        // The user is captured by copy: the entry acts on the person the menu was opened for, even
        // if the list is reloaded and the row now holds someone else.
        connect(a, &QAction::triggered, this, [this, e, valor = valor]() { ejecutar(e, valor); });
    }
    return menu;
}

// Reactivating, permissions and commission fall through to none, so ejecutar runs them at once.
std::optional<EmpleadosListScreen::Pregunta> EmpleadosListScreen::preguntaDe(const EmpleadoModel &e,
                                                                             const QString &valor)
{
    if (valor == QLatin1String("hacer_admin"))
        return Pregunta {QStringLiteral("Hacer administrador"),
                         e.name + QStringLiteral(" va a poder entrar a todas las secciones, cambiar precios y manejar "
                                                 "a los demás empleados."),
                         QStringLiteral("Hacer administrador")};
    if (valor == QLatin1String("hacer_empleado"))
        return Pregunta {QStringLiteral("Quitar el rol de administrador"),
                         e.name + QStringLiteral(" deja de ser administrador: solo va a poder usar las secciones "
                                                 "de los permisos que le des."),
                         QStringLiteral("Hacer empleado")};
    if (valor == QLatin1String("suspender"))
        return Pregunta {QStringLiteral("Suspender a ") + e.name,
                         e.name + QStringLiteral(" no va a poder entrar al sistema hasta que lo reactives."),
                         QStringLiteral("Suspender")};
    return std::nullopt;
}

void EmpleadosListScreen::ejecutar(const EmpleadoModel &e, const QString &valor)
{
    if (const std::optional<Pregunta> p = preguntaDe(e, valor)) {
        // The screen can be closed while the question is open. The pointer then turns null and the
        // answer is dropped, even a yes.
        QPointer<EmpleadosListScreen> self(this);
        launch(this, [self, e, valor, pregunta = *p]() -> QCoro::Task<> {
            const bool si = co_await preguntar(self, pregunta.titulo, pregunta.texto, pregunta.si);
            if (si && self)
                self->aplicar(e, valor);
        });
        return;
    }
    aplicar(e, valor);
}

// Translates menu values into the repository's own words: "hacer_empleado" sends the role
// "cajero", and "suspender" sends the state "suspended". An unknown value matches no branch and
// does nothing.
void EmpleadosListScreen::aplicar(const EmpleadoModel &e, const QString &valor)
{
    const QString id = e.id;
    const QString rol = QStringLiteral("No se pudo cambiar el rol: ");
    const QString actualizar = QStringLiteral("No se pudo actualizar: ");
    if (valor == QLatin1String("hacer_admin") || valor == QLatin1String("hacer_empleado")) {
        const QString nuevo = valor == QLatin1String("hacer_admin") ? QStringLiteral("admin_comercio")
                                                                     : QStringLiteral("cajero");
        cambiar([id, nuevo](std::shared_ptr<EmpleadosRepository> r) { return r->cambiarRole(id, nuevo); }, rol);
    } else if (valor == QLatin1String("suspender") || valor == QLatin1String("reactivar")) {
        const QString estado = valor == QLatin1String("suspender") ? QStringLiteral("suspended")
                                                                    : QStringLiteral("active");
        cambiar([id, estado](std::shared_ptr<EmpleadosRepository> r) { return r->cambiarEstado(id, estado); },
                actualizar);
    } else if (valor == QLatin1String("permisos")) {
        if (AppNavigator *nav = AppNavigator::of(this))
            nav->push(new EmpleadoPermisosScreen(e));
    } else if (valor == QLatin1String("comision")) {
        editarComision(e);
    }
}

// Callers supply only the request and the start of the error text. The repository is read before
// the task starts and captured by it, so the request does not need the screen to stay alive.
void EmpleadosListScreen::cambiar(std::function<QCoro::Task<EmpleadoModel>(std::shared_ptr<EmpleadosRepository>)> pedido,
                                  const QString &prefijo)
{
    state::Container *contenedor = state::Container::current();
    if (!contenedor)
        return;
    const auto repo = contenedor->read(empleadosRepositoryProvider);
    QPointer<state::Container> c(contenedor);
    QPointer<EmpleadosListScreen> self(this);
    launch(this, [self, c, repo, pedido, prefijo]() -> QCoro::Task<> {
        std::optional<QString> fallo;
        try {
            // The request is made inside the try, so an error thrown while creating it is handled
            // like one thrown while waiting for it.
            QCoro::Task<EmpleadoModel> tarea = pedido(repo);
            co_await std::move(tarea);
            // Depends on the container and not on the screen: a change that succeeds after the
            // user has left still makes the list be read again.
            if (c)
                c->invalidate(empleadosListProvider);
        } catch (...) {
            fallo = AccionGuardar::textoDeError(std::current_exception(), {});
        }
        // A failure is told only while this screen exists and the navigator's check on it passes;
        // otherwise it goes unreported. Success shows no message.
        if (fallo && self && AppNavigator::muestra(self))
            SnackBar::showMessage(self, prefijo + *fallo);
    });
}

// Opens a dialog with the present percentage, waits for it, and sends the result through cambiar.
// Only the id and the starting text are copied into the task, so it does not rely on the caller's
// user object.
void EmpleadosListScreen::editarComision(const EmpleadoModel &e)
{
    const QString id = e.id;
    // No commission starts the field empty, which leerComision reads back as none, so saving an
    // untouched field keeps the same meaning.
    const QString inicial = e.comisionPorcentaje ? QString::number(*e.comisionPorcentaje) : QString();
    QPointer<EmpleadosListScreen> self(this);
    launch(this, [self, id, inicial]() -> QCoro::Task<> {
        auto *d = new MarcoDialogo(QStringLiteral("Comisión sobre sus ventas"), self);
        d->setObjectName(QStringLiteral("dialogoComision"));
        d->setAttribute(Qt::WA_DeleteOnClose);
        d->setMinimumWidth(340);
        auto *campo = new CampoTexto(QStringLiteral("Porcentaje (%)"), {.teclado = Teclado::Numero});
        campo->setObjectName(QStringLiteral("porcentaje"));
        if (auto *linea = qobject_cast<QLineEdit *>(campo->editor()))
            linea->setPlaceholderText(QStringLiteral("Vacío = sin comisión"));
        campo->setText(inicial);
        d->cuerpo()->addWidget(campo);
        d->acciones({{QStringLiteral("Cancelar"), MarcoDialogo::Cancelar, "cancelar"},
                     {QStringLiteral("Guardar"), MarcoDialogo::Primaria, "guardar"}});
        // The dialog deletes itself on closing and the field lives inside it, so this pointer
        // tells whether the field can still be read after the wait.
        QPointer<MarcoDialogo> guardia(d);
        const int r = co_await abrirDialogo(d, campo->editor());
        if (!self || !guardia || r != QDialog::Accepted)
            co_return;
        const std::optional<std::optional<qint64>> valor = leerComision(campo->text());
        // The dialog has already been accepted by now: a bad number shows the message and sends
        // nothing, and the user has to open it again.
        if (!valor) {
            SnackBar::showMessage(self, kComisionInvalida);
            co_return;
        }
        // May be empty on purpose: a blank field sends no commission, which differs from sending
        // 0.
        const std::optional<qint64> porcentaje = *valor;
        self->cambiar([id, porcentaje](std::shared_ptr<EmpleadosRepository> rp) {
            return rp->cambiarComision(id, porcentaje);
        }, QStringLiteral("No se pudo actualizar: "));
    });
}

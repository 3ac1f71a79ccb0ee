/*
 * Edits the permission slugs of one employee through checkboxes built from a fixed catalogue. The
 * list of chosen slugs is the real state: it starts from the employee's permissions, each tick
 * changes it through marcar(), and guardar() sends it whole. The checkboxes only mirror the part
 * of it that the catalogue knows, so a slug without a checkbox is still sent back. After a
 * successful save the employee list is invalidated and the page closes.
 */
#include "screens/empleados/empleado_permisos_screen.h"

#include "core/theme/app_theme.h"
#include "core/widgets/accion_guardar.h"
#include "core/widgets/centered_column.h"
#include "providers/empleados_providers.h"

#include <QCheckBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

const QList<EmpleadoPermisosScreen::Grupo> &EmpleadoPermisosScreen::catalogo()
{
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid. Each slug is both the value sent and the checkbox's object name, so it must be
    // unique across groups; the label beside it can be reworded freely.
    static const QList<Grupo> c {
            {QStringLiteral("Residentes"),
             {{QStringLiteral("modificar_clientes"),
               QStringLiteral("Dar de alta residentes, editar sus datos, familia, camas y egresos")},
              {QStringLiteral("ver_historia_clinica"),
               QStringLiteral("Ver y cargar lo clínico: medicación, signos vitales, evoluciones, cuidados, incidencias "
                              "y estudios")}}},
            {QStringLiteral("Ventas y caja"),
             {{QStringLiteral("ingresar_ventas"), QStringLiteral("Vender y cobrar")},
              {QStringLiteral("consultar_ventas"), QStringLiteral("Ver ventas y estadísticas")},
              {QStringLiteral("ingresar_devoluciones"), QStringLiteral("Hacer devoluciones")},
              {QStringLiteral("abrir_caja"), QStringLiteral("Abrir y cerrar caja")},
              {QStringLiteral("actualizar_caja"), QStringLiteral("Registrar movimientos de caja")}}},
            {QStringLiteral("Mercadería"),
             {{QStringLiteral("modificar_articulos"), QStringLiteral("Crear y cambiar artículos y precios")},
              {QStringLiteral("modificar_proveedores"), QStringLiteral("Crear y cambiar proveedores")},
              {QStringLiteral("ingresar_compras"), QStringLiteral("Cargar compras")}}},
            {QStringLiteral("Reportes"), {{QStringLiteral("ver_reportes"), QStringLiteral("Ver reportes")}}},
    };
    return c;
}

EmpleadoPermisosScreen::EmpleadoPermisosScreen(EmpleadoModel empleado, QWidget *parent)
    : AppScaffold(QStringLiteral("Permisos de ") + empleado.name, new QWidget, {}, parent),
      empleado_(std::move(empleado))
{
    setObjectName(QStringLiteral("EmpleadoPermisosScreen"));
    // Repeated slugs are dropped and the first position wins: a, b, a becomes a, b. The rest of
    // the class relies on the list having no duplicates.
    for (const QString &slug : std::as_const(empleado_.permissions)) {
        if (!elegidos_.contains(slug))
            elegidos_.append(slug);
    }
    auto *pagina = new ColumnaCentrada(560, {.margenes = QMargins(16, 16, 16, 32), .desplazable = true,
                                             .vertical = ColumnaCentrada::Vertical::Arriba});
    auto *exterior = new QVBoxLayout(cuerpo());
    exterior->setContentsMargins(0, 0, 0, 0);
    exterior->addWidget(pagina);
    QVBoxLayout *col = pagina->column();
    col->setSpacing(6);
    for (const Grupo &g : catalogo()) {
        col->addSpacing(8);
        QLabel *titulo = AppTheme::label(g.titulo, TextRole::Subtitle);
        AppTheme::setRole(titulo, TextRole::Subtitle, true);
        col->addWidget(titulo);
        for (const Permiso &p : g.permisos) {
            auto *casilla = new QCheckBox(p.etiqueta);
            // casilla() finds a checkbox by this name.
            casilla->setObjectName(p.slug);
            // The initial tick is set before the signal is connected. The other way round,
            // setChecked(true) would call marcar(), which moves the slug to the end, and merely
            // opening the page would reorder the list.
            casilla->setChecked(elegidos_.contains(p.slug));
            // The slug is copied into the handler, which outlives the loop variable.
            connect(casilla, &QCheckBox::toggled, this, [this, slug = p.slug](bool on) { marcar(slug, on); });
            casillas_.append(casilla);
            col->addWidget(casilla);
        }
    }
    col->addSpacing(16);
    boton_ = new QPushButton(QStringLiteral("Guardar"));
    boton_->setObjectName(QStringLiteral("guardarPermisos"));
    boton_->setProperty("class", QStringLiteral("primary"));
    boton_->setMinimumHeight(48);
    connect(boton_, &QPushButton::clicked, this, &EmpleadoPermisosScreen::guardar);
    col->addWidget(boton_);
    accionGuardar_ = new AccionGuardar(this, [this](bool guardando) { setGuardando(guardando); }, {boton_});
    // The exception is ignored on purpose of a single text: every failure that reaches this
    // handler reads the same.
    accionGuardar_->fallo([](const std::exception_ptr &) -> QString {
        return QStringLiteral("No se pudieron guardar los permisos.");
    });
}

EmpleadoPermisosScreen::~EmpleadoPermisosScreen() = default;

QCheckBox *EmpleadoPermisosScreen::casilla(const QString &slug) const
{
    // A slug outside the catalogue gives null even if the employee has it, so callers must check
    // the result.
    for (QCheckBox *c : casillas_) {
        if (c->objectName() == slug)
            return c;
    }
    return nullptr;
}

void EmpleadoPermisosScreen::marcar(const QString &slug, bool elegido)
{
    // Removing before adding keeps the slug unique even if it is marked twice. With a, b, c,
    // ticking a gives b, c, a, and unticking it gives b, c.
    elegidos_.removeAll(slug);
    if (elegido)
        elegidos_.append(slug);
}

void EmpleadoPermisosScreen::setGuardando(bool guardando)
{
    boton_->setEnabled(!guardando);
    boton_->setText(guardando ? QStringLiteral("Guardando...") : QStringLiteral("Guardar"));
}

void EmpleadoPermisosScreen::guardar()
{
    state::Container *contenedor = state::Container::current();
    if (!contenedor)
        return;
    const auto repo = contenedor->read(empleadosRepositoryProvider);
    const QString id = empleado_.id;
    // The list is copied at this moment, so ticks changed while the request runs are not part of
    // it.
    const QStringList permisos = elegidos_;
    QPointer<state::Container> c(contenedor);
    accionGuardar_->ejecutarYCerrar([c, repo, id, permisos]() -> QCoro::Task<QVariant> {
        // The list is sent whole rather than as a difference, which is why slugs without a
        // checkbox must be kept in it.
        co_await repo->cambiarPermisos(id, permisos);
        // Skipped when the request throws, or when the container has gone in the meantime.
        if (c)
            c->invalidate(empleadosListProvider);
        co_return QVariant(true);
    });
}

/*
 * Edits a supplier, or creates one when none is given. The constructor makes the text fields and
 * files them in a hash by key; datos() reads them back by the same keys, and guardar() checks the
 * name, builds the request body and runs it through the save action. Whether a supplier was passed
 * in decides the title, the "Activo" box and the choice between update and create.
 */
#include "screens/proveedores/proveedor_form_screen.h"

#include "core/widgets/accion_guardar.h"
#include "core/widgets/campos.h"
#include "core/widgets/centered_column.h"
#include "core/widgets/primary_button.h"
#include "core/widgets/snack_bar.h"
#include "providers/proveedores_providers.h"

#include <QCheckBox>
#include <QPointer>
#include <QVBoxLayout>

// The base is initialised before the members, so the title is chosen from the parameter before it
// is moved into proveedor_.
ProveedorFormScreen::ProveedorFormScreen(std::optional<ProveedorModel> proveedor, QWidget *parent)
    : AppScaffold(proveedor ? QStringLiteral("Editar proveedor") : QStringLiteral("Nuevo proveedor"), new QWidget, {},
                  parent),
      proveedor_(std::move(proveedor))
{
    setObjectName(QStringLiteral("ProveedorFormScreen"));
    // A new supplier starts from a default model, so the same lines fill the fields in both modes.
    const ProveedorModel p = proveedor_.value_or(ProveedorModel {});

    auto *pagina = new ColumnaCentrada(560, {.margenes = QMargins(16, 16, 16, 32), .desplazable = true,
                                             .vertical = ColumnaCentrada::Vertical::Arriba});
    auto *exterior = new QVBoxLayout(cuerpo());
    exterior->setContentsMargins(0, 0, 0, 0);
    exterior->addWidget(pagina);
    QVBoxLayout *col = pagina->column();
    col->setSpacing(12);

    // The key serves twice: as the hash key that datos() and campo() look up, and, after "campo_",
    // as the object name.
    auto texto = [this, col](const QString &clave, const QString &etiqueta, const std::optional<QString> &valor,
                             OpcionesCampoTexto opciones = {}) {
        auto *campo = new CampoTexto(etiqueta, std::move(opciones));
        campo->setObjectName(QStringLiteral("campo_") + clave);
        campo->setText(valor.value_or(QString()));
        campos_.insert(clave, campo);
        col->addWidget(campo);
    };
    texto(QStringLiteral("nombre"), QStringLiteral("Nombre"), p.nombre);
    texto(QStringLiteral("cuit"), QStringLiteral("CUIT"), p.cuit);
    texto(QStringLiteral("contacto"), QStringLiteral("Contacto"), p.contacto);
    texto(QStringLiteral("direccion"), QStringLiteral("Dirección"), p.direccion);
    texto(QStringLiteral("telefono"), QStringLiteral("Teléfono"), p.telefono, {.teclado = Teclado::Telefono});
    texto(QStringLiteral("email"), QStringLiteral("Email"), p.email, {.teclado = Teclado::Email});

    // When creating, activo_ stays null, and datos() relies on that to leave the active flag
    // unset.
    if (esEdicion()) {
        activo_ = new QCheckBox(QStringLiteral("Activo"));
        activo_->setObjectName(QStringLiteral("activo"));
        activo_->setChecked(p.activo);
        col->addWidget(activo_);
    }

    boton_ = new PrimaryButton(QStringLiteral("Guardar"), [this]() { guardar(); });
    boton_->setObjectName(QStringLiteral("guardarProveedor"));
    col->addSpacing(8);
    col->addWidget(boton_);

    accionGuardar_ = new AccionGuardar(this, boton_);
    accionGuardar_->fallo(QStringLiteral("Error al guardar: "));
}

ProveedorFormScreen::~ProveedorFormScreen() = default;

ProveedoresRepository::DatosProveedor ProveedorFormScreen::datos() const
{
    // The lookup gives null for an unknown key and the result is dereferenced at once, so each key
    // here must match one registered in the constructor.
    auto t = [this](const char *clave) { return campos_.value(QLatin1String(clave))->text(); };
    ProveedoresRepository::DatosProveedor d;
    d.nombre = t("nombre");
    d.cuit = t("cuit");
    d.contacto = t("contacto");
    d.direccion = t("direccion");
    d.telefono = t("telefono");
    d.email = t("email");
    if (activo_)
        d.activo = activo_->isChecked();
    return d;
}

void ProveedorFormScreen::guardar()
{
    // A second press during a save is dropped, so the same supplier is not sent twice.
    if (accionGuardar_->ocupada())
        return;
    const ProveedoresRepository::DatosProveedor d = datos();
    // A name made of spaces counts as empty; the check comes before any request.
    if (d.nombre.trimmed().isEmpty()) {
        SnackBar::showMessage(this, QStringLiteral("El nombre es obligatorio"));
        return;
    }
    state::Container *contenedor = state::Container::current();
    if (!contenedor)
        return;
    // The body is built before the coroutine runs, so typing during the save does not change what
    // is sent.
    const Json cuerpo = ProveedoresRepository::cuerpoProveedor(d);
    const auto repo = contenedor->read(proveedoresRepositoryProvider);
    const std::optional<QString> id = proveedor_ ? std::optional(proveedor_->id) : std::nullopt;
    QPointer<state::Container> c(contenedor);
    // A save the service took is done even when its reply cannot be read.
    accionGuardar_->ejecutarYCerrar([repo, id, cuerpo, c]() -> QCoro::Task<QVariant> {
        if (id)
            co_await repo->actualizar(*id, cuerpo);
        else
            co_await repo->crear(cuerpo);
        // A save that throws leaves the coroutine above this point, and nothing is invalidated.
        // The container may have gone during the wait, hence the test.
        if (c) {
            if (id)
                c->invalidate(proveedorDetailProvider(*id));
            c->invalidate(proveedoresListProvider);
        }
        co_return QVariant();
    });
}

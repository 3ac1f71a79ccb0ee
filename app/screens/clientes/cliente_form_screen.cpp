/*
 * Builds the form for creating or editing a customer and sends what was typed to the repository.
 * The constructor fills the inputs from the given customer, or from a default one, and files each
 * text field in campos_ under a key. On saving, guardar() takes the raw texts from entrada() and
 * passes them to cuerpoCliente(), which gives back either a message to show or the JSON body to
 * send. The presence of cliente_ is what separates the two modes: it decides the title, the
 * "Activo" box, the repository call and which cached reads are dropped afterwards.
 */
#include "screens/clientes/cliente_form_screen.h"

#include "core/form_values.h"
#include "core/formato.h"
#include "core/widgets/accion_guardar.h"
#include "core/widgets/campos.h"
#include "core/widgets/centered_column.h"
#include "core/widgets/primary_button.h"
#include "core/widgets/snack_bar.h"
#include "providers/clientes_providers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPointer>
#include <QVBoxLayout>

namespace {

constexpr int kAnchoFormulario = 560;

} // namespace

// The test is on the optional and not on the amount, so a limit of zero still gives text, while
// only a missing limit gives the empty field that the form explains as "sin límite".
QString textoLimiteCliente(const std::optional<qint64> &limite)
{
    // dinero() without its "$": "2.50", "-1.50".
    return limite ? dinero(*limite).mid(1) : QString();
}

// The title reads cliente before it is moved into cliente_: bases are initialised before members,
// so the parameter is still whole at that point. From the body on, only cliente_ may be used.
ClienteFormScreen::ClienteFormScreen(std::optional<ClienteModel> cliente, QWidget *parent)
    : AppScaffold(cliente ? QStringLiteral("Editar cliente") : QStringLiteral("Nuevo cliente"), new QWidget, {},
                  parent),
      cliente_(std::move(cliente))
{
    setObjectName(QStringLiteral("ClienteFormScreen"));
    const ClienteModel c = cliente_.value_or(ClienteModel {});

    auto *pagina = new ColumnaCentrada(kAnchoFormulario, {.margenes = QMargins(16, 16, 16, 32), .desplazable = true,
                                                          .vertical = ColumnaCentrada::Vertical::Arriba});
    auto *exterior = new QVBoxLayout(cuerpo());
    exterior->setContentsMargins(0, 0, 0, 0);
    exterior->addWidget(pagina);
    QVBoxLayout *col = pagina->column();
    col->setSpacing(12);

    // The key ties three places together: the object name "campo_" + key, the entry in campos_,
    // and the lookups in entrada(). Renaming a key here means renaming it there too. Fields appear
    // in the order of these calls.
    auto texto = [this, col](const QString &clave, const QString &etiqueta, const QString &valor,
                             OpcionesCampoTexto opciones = {}) {
        auto *campo = new CampoTexto(etiqueta, std::move(opciones));
        campo->setObjectName(QStringLiteral("campo_") + clave);
        campo->setText(valor);
        campos_.insert(clave, campo);
        col->addWidget(campo);
        return campo;
    };

    texto(QStringLiteral("nombre"), QStringLiteral("Nombre"), c.nombre);
    texto(QStringLiteral("dni_cuit"), QStringLiteral("DNI/CUIT"), c.dniCuit.value_or(QString()));

    condicion_ = new QComboBox;
    condicion_->setObjectName(QStringLiteral("condicionIva"));
    for (const auto &[valor, etiqueta] : etiquetasCondicionIva())
        condicion_->addItem(etiqueta, valor);
    // A stored condition outside the table is one more entry under its label, so that saving
    // without picking another sends it back unchanged.
    if (condicion_->findData(c.condicionIva) < 0)
        condicion_->addItem(etiquetaCondicionIva(c.condicionIva), c.condicionIva);
    // The index found here is valid even for an unlisted condition, since the step above has just
    // added it. The entry's data, not its label, is what entrada() reads back.
    condicion_->setCurrentIndex(condicion_->findData(c.condicionIva));
    col->addWidget(conEtiqueta(QStringLiteral("Condición IVA"), condicion_));

    texto(QStringLiteral("direccion"), QStringLiteral("Dirección"), c.direccion.value_or(QString()));
    texto(QStringLiteral("telefono"), QStringLiteral("Teléfono"), c.telefono.value_or(QString()),
          {.teclado = Teclado::Telefono});
    texto(QStringLiteral("email"), QStringLiteral("Email"), c.email.value_or(QString()), {.teclado = Teclado::Email});
    texto(QStringLiteral("zona"), QStringLiteral("Zona"), c.zona.value_or(QString()));
    // A discount below 1 leaves the field empty instead of showing "0"; a discount of 10 shows
    // "10".
    texto(QStringLiteral("porcentaje_descuento"), QStringLiteral("Descuento (%)"),
          c.porcentajeDescuento >= 1 ? QString::number(c.porcentajeDescuento) : QString(),
          {.teclado = Teclado::Numero});
    texto(QStringLiteral("limite_cuenta_corriente"), QStringLiteral("Límite de cuenta corriente"),
          textoLimiteCliente(c.limiteCuentaCorriente),
          {.ayuda = QStringLiteral("Vacío = sin límite"), .teclado = Teclado::Numero});

    // The box exists only when editing. For a new customer activo_ stays null, and both entrada()
    // and users of activo() have to allow for that.
    if (edicion()) {
        activo_ = new QCheckBox(QStringLiteral("Activo"));
        activo_->setObjectName(QStringLiteral("activo"));
        activo_->setChecked(c.activo);
        col->addWidget(activo_);
    }

    boton_ = new PrimaryButton(QStringLiteral("Guardar"), [this]() { guardar(); });
    boton_->setObjectName(QStringLiteral("guardarCliente"));
    col->addSpacing(8);
    col->addWidget(boton_);

    accionGuardar_ = new AccionGuardar(this, boton_);
    accionGuardar_->fallo(QStringLiteral("Error al guardar: "));
}

ClienteFormScreen::~ClienteFormScreen() = default;

CampoTexto *ClienteFormScreen::campo(const QString &clave) const
{
    // An unknown key gives a null pointer, not an error.
    return campos_.value(clave);
}

EntradaCliente ClienteFormScreen::entrada() const
{
    // The lookup is dereferenced directly, so each key used below must be one the constructor has
    // inserted.
    auto t = [this](const char *clave) { return campos_.value(QLatin1String(clave))->text(); };
    EntradaCliente e;
    e.nombre = t("nombre");
    e.dniCuit = t("dni_cuit");
    e.condicionIva = condicion_->currentData().toString();
    e.direccion = t("direccion");
    e.telefono = t("telefono");
    e.email = t("email");
    e.zona = t("zona");
    e.descuento = t("porcentaje_descuento");
    e.limite = t("limite_cuenta_corriente");
    // Without the box, as in a new customer, the entry counts as active.
    e.activo = activo_ ? activo_->isChecked() : true;
    return e;
}

void ClienteFormScreen::guardar()
{
    if (accionGuardar_->ocupada())
        return;
    const std::variant<Json, QString> armado = cuerpoCliente(entrada(), edicion());
    // The variant holds either a message or the body. With a message the method ends before the
    // repository is touched, so the form stays open for correction.
    if (const QString *mensaje = std::get_if<QString>(&armado)) {
        SnackBar::showMessage(this, *mensaje);
        return;
    }
    const Json cuerpo = std::get<Json>(armado);
    state::Container *contenedor = state::Container::current();
    if (!contenedor)
        return;
    const auto repo = contenedor->read(clientesRepositoryProvider);
    // The id is copied out so that the task below works from its own captures and does not touch
    // the form. An empty id means a creation.
    const std::optional<QString> id = cliente_ ? std::optional(cliente_->id) : std::nullopt;
    // The container may be destroyed while the request is pending. QPointer then turns null, and
    // the invalidation is skipped instead of using a dangling pointer.
    QPointer<state::Container> c(contenedor);
    // Closes the page on success (a creation kept for the sync too), with the customer's id.
    accionGuardar_->ejecutarYCerrar([repo, id, cuerpo, c]() -> QCoro::Task<QVariant> {
        ClienteModel guardado;
        if (id)
            guardado = co_await repo->actualizar(*id, cuerpo);
        else
            guardado = co_await repo->crear(cuerpo);
        // Reached only when the repository call returned normally: an exception leaves the task at
        // the co_await, and the cached reads stay as they were. A new customer invalidates just
        // the list, because it had no id before this call under which a detail could have been
        // read.
        if (c) {
            if (id)
                c->invalidate(clienteDetailProvider(*id));
            c->invalidate(clientesListProvider);
        }
        // The id is taken from the saved record and not from the captured id, which is empty for a
        // creation.
        co_return QVariant(guardado.id);
    });
}

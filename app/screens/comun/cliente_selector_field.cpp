/*
 * Lets the user pick, clear or create the customer of a document. A click on the field opens
 * ClienteBuscadorDialog, which searches the repository and reports the choice through the callback
 * handed down from the field. Its new-customer button opens NuevoClienteDialog, and a customer
 * created there is chosen just like a hit. The field's text changes only through setCliente, so
 * the owner has to call it after each callback. The launched coroutines hold QPointers, because a
 * widget or the container may go while a reply is pending, and cerrado_ marks a dialog that is
 * closed but not yet destroyed.
 */
#include "screens/comun/cliente_selector_field.h"

#include "core/async.h"
#include "core/clock.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/widgets/campo_con_error.h"
#include "core/widgets/dialogo.h"
#include "core/widgets/dialogos.h"
#include "core/widgets/iconos.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/spinner.h"
#include "core/widgets/vista_lista.h"
#include "providers/clientes_providers.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <stdexcept>

namespace {

// Turns a container that has gone into an exception, so a coroutine about to read a provider fails
// with a message instead of dereferencing null. In guardarCliente the throw falls inside the try
// and is handled like a failed request.
state::Container &contenedor(const QPointer<state::Container> &c)
{
    if (!c)
        throw std::logic_error("el selector de clientes no tiene contenedor de estado");
    return *c;
}

// One hit of the search: the name and, when there is one, the document number.
DatosTarjeta tarjetaCliente(const ClienteModel &c)
{
    return DatosTarjeta {.titulo = c.nombre, .subtitulo = c.dniCuit.value_or(QString())};
}

} // namespace

// ---- ClienteSelectorField

ClienteSelectorField::ClienteSelectorField(std::optional<ClienteModel> cliente, AlCambiarCliente onChanged,
                                           state::Container *container, QWidget *parent)
    : CampoElegir(QStringLiteral("Cliente"), QStringLiteral("clienteSelector"), parent),
      onChanged_(std::move(onChanged)), container_(container ? container : state::Container::current())
{
    quitar_ = new QToolButton(this);
    quitar_->setObjectName(QStringLiteral("clienteSelectorQuitar"));
    quitar_->setIcon(QIcon(iconoPixmap(QStringLiteral("close"), QColor::fromRgba(AppColors::muted), 22,
                                       devicePixelRatioF())));
    quitar_->setToolTip(QStringLiteral("Quitar cliente"));
    quitar_->setAutoRaise(true);
    connect(quitar_, &QToolButton::clicked, this, [this]() {
        // Only tells the owner: the old name stays on the field until setCliente is called with
        // none. The test is needed because calling an empty std::function throws.
        if (onChanged_)
            onChanged_(std::nullopt);
    });
    agregarAlFinal(quitar_);
    connect(this, &CampoElegir::elegir, this, &ClienteSelectorField::abrirBusqueda);
    // Comes after quitar_ is created, since setCliente sets its visibility.
    setCliente(std::move(cliente));
}

void ClienteSelectorField::setCliente(std::optional<ClienteModel> cliente)
{
    cliente_ = std::move(cliente);
    setTexto(cliente_ ? cliente_->nombre : QStringLiteral("Consumidor final"));
    // The two icons take turns: this one shows without a customer, quitar_ with one.
    lupa()->setVisible(!cliente_);
    quitar_->setVisible(cliente_.has_value());
}

void ClienteSelectorField::abrirBusqueda()
{
    QPointer<ClienteSelectorField> self(this);
    // The callback and the container are copied now, so the coroutine reads no member of a field
    // that may be destroyed before it runs.
    AlCambiarCliente alCambiar = onChanged_;
    QPointer<state::Container> container = container_;
    launch(this, [self, alCambiar, container]() -> QCoro::Task<> {
        if (self)
            co_await ClienteBuscadorDialog::abrir(self, alCambiar, container);
    });
}

// ---- ClienteBuscadorDialog

ClienteBuscadorDialog::ClienteBuscadorDialog(AlCambiarCliente onChanged, state::Container *container,
                                             QWidget *parent)
    : QDialog(parent), onChanged_(std::move(onChanged)),
      container_(container ? container : state::Container::current())
{
    setObjectName(QStringLiteral("clienteBuscadorDialog"));
    setWindowTitle(QStringLiteral("Elegir cliente"));
    setFixedWidth(400);
    auto *columna = new QVBoxLayout(this);
    columna->addWidget(dialogos::titulo(QStringLiteral("Elegir cliente"), this));

    // The search captures this pointer and not the dialog, so a search still running when the
    // dialog goes does not touch its members.
    QPointer<state::Container> contenedorDeBusqueda = container_;
    busqueda_ = new CajaBusqueda<ClienteModel>(
            {.nombre = QStringLiteral("clienteBuscador"),
             .textoAyuda = QStringLiteral("Buscar por nombre o DNI/CUIT...")},
            [](const ClienteModel &c) { return c.id; }, &tarjetaCliente,
            [contenedorDeBusqueda](QString texto) -> QCoro::Task<QList<ClienteModel>> {
                // The repository is looked up anew for each search, and the local keeps hold of it
                // while the reply is awaited.
                const auto repo = contenedor(contenedorDeBusqueda).read(clientesRepositoryProvider);
                co_return (co_await repo->listar(texto)).data;
            },
            this);
    columna->addWidget(busqueda_);

    auto *lista = new ListaTarjetas(DelegadoTarjeta::Estilo::fila);
    lista->setObjectName(QStringLiteral("clienteBuscadorLista"));
    lista->setModel(busqueda_->modelo());
    area_ = new VistaLista(lista, this);
    area_->setFixedHeight(280);
    vacio_ = new QLabel(QStringLiteral("Buscá para ver resultados"));
    vacio_->setObjectName(QStringLiteral("clienteBuscadorVacio"));
    vacio_->setAlignment(Qt::AlignCenter);
    vacio_->setProperty("secondary", true);
    area_->setVacio(vacio_);
    connect(area_, &VistaLista::activada, this, [this](int fila) {
        // The row number comes from the view, so it is checked against the model's present size
        // before the hit is read.
        if (fila >= 0 && fila < busqueda_->modelo()->rowCount())
            elegir(busqueda_->modelo()->fila(fila));
    });
    columna->addWidget(area_);

    auto *acciones = new QHBoxLayout;
    auto boton = [&](const QString &texto, const char *clase) {
        auto *b = new QPushButton(texto, this);
        b->setProperty("class", clase);
        // Buttons in a QDialog are auto-default unless told otherwise, and Enter would then press
        // one of them while the user is typing a search.
        b->setAutoDefault(false);
        acciones->addWidget(b);
        return b;
    };
    nuevo_ = boton(QStringLiteral("+ Nuevo cliente"), "text");
    acciones->addStretch(1);
    consumidorFinal_ = boton(QStringLiteral("Consumidor final"), "text");
    auto *cancelar = boton(QStringLiteral("Cancelar"), "text");
    connect(nuevo_, &QPushButton::clicked, this, &ClienteBuscadorDialog::crearNuevo);
    connect(consumidorFinal_, &QPushButton::clicked, this, [this]() { elegir(std::nullopt); });
    // Closes without calling the callback, so the owner's choice stays as it was.
    connect(cancelar, &QPushButton::clicked, this, &QDialog::reject);
    columna->addLayout(acciones);

    setFocusProxy(busqueda_);
    // QDialog emits finished for accept and reject alike. From then until the object is deleted,
    // cerrado_ stops crearNuevo from choosing a customer in a dialog the user has already left.
    connect(this, &QDialog::finished, this, [this]() {
        cerrado_ = true;
        busqueda_->cerrar();
    });
}

ClienteBuscadorDialog::~ClienteBuscadorDialog() = default;

void ClienteBuscadorDialog::elegir(const std::optional<ClienteModel> &cliente)
{
    // The callback is copied first so that calling it does not depend on the dialog outliving
    // accept(). The dialog closes before the owner hears of the choice, so whatever the owner
    // opens in response does not appear under a modal window.
    const AlCambiarCliente alCambiar = onChanged_;
    accept();
    if (alCambiar)
        alCambiar(cliente);
}

// The search dialog stays open beneath the new one. Cancelling there returns to the search as it
// was, while a created customer goes through elegir, which closes this dialog as well.
void ClienteBuscadorDialog::crearNuevo()
{
    QPointer<ClienteBuscadorDialog> self(this);
    QPointer<state::Container> container = container_;
    launch(this, [self, container]() -> QCoro::Task<> {
        const std::optional<ClienteModel> nuevo = co_await NuevoClienteDialog::pedir(self, container);
        // Nothing is chosen if this dialog was destroyed, was closed in the meantime, or the user
        // cancelled. The pointer must be tested first, because cerrado_ is read through it.
        if (!self || self->cerrado_ || !nuevo)
            co_return;
        self->elegir(*nuevo);
    });
}

QCoro::Task<> ClienteBuscadorDialog::abrir(QWidget *parent, AlCambiarCliente onChanged,
                                           state::Container *container)
{
    QPointer<ClienteBuscadorDialog> dialogo
            = new ClienteBuscadorDialog(std::move(onChanged), container, dialogos::ventana(parent));
    co_await abrirDialogo(dialogo, dialogo->campo());
    // The parent window may have destroyed the dialog during the wait, hence the test. deleteLater
    // leaves the deletion to the event loop, after any handler of the dialog that is still
    // running.
    if (dialogo)
        dialogo->deleteLater();
}

// ---- NuevoClienteDialog

NuevoClienteDialog::NuevoClienteDialog(state::Container *container, QWidget *parent)
    : QDialog(parent), container_(container ? container : state::Container::current())
{
    setObjectName(QStringLiteral("nuevoClienteDialog"));
    setWindowTitle(QStringLiteral("Nuevo cliente"));
    auto *columna = new QVBoxLayout(this);
    columna->addWidget(dialogos::titulo(QStringLiteral("Nuevo cliente"), this));
    nombre_ = new CampoConError(QStringLiteral("Nombre"), QString(), this);
    columna->addWidget(nombre_);
    telefono_ = new CampoConError(QStringLiteral("Teléfono (opcional)"), QString(), this);
    // Only a hint to on-screen keyboards: other characters can still be typed or pasted, so the
    // text may hold anything.
    telefono_->editor()->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    columna->addWidget(telefono_);

    auto *acciones = new QHBoxLayout;
    acciones->addStretch(1);
    cancelar_ = new QPushButton(QStringLiteral("Cancelar"), this);
    cancelar_->setProperty("class", "text");
    cancelar_->setAutoDefault(false);
    connect(cancelar_, &QPushButton::clicked, this, &QDialog::reject);
    acciones->addWidget(cancelar_);
    guardar_ = new QPushButton(QStringLiteral("Guardar"), this);
    guardar_->setObjectName(QStringLiteral("dialogoConfirmar"));
    guardar_->setProperty("class", "primary");
    guardar_->setAutoDefault(false);
    // Keeps the button from shrinking when setGuardando empties its text.
    guardar_->setMinimumWidth(96);
    // The button gets a layout of its own so the spinner sits centred inside it, where the text
    // was.
    auto *enBoton = new QHBoxLayout(guardar_);
    enBoton->setContentsMargins(0, 0, 0, 0);
    spinner_ = new Spinner(QColor::fromRgba(AppColors::white), 16, 2, guardar_);
    spinner_->hide();
    enBoton->addWidget(spinner_, 0, Qt::AlignCenter);
    connect(guardar_, &QPushButton::clicked, this, &NuevoClienteDialog::guardarCliente);
    acciones->addWidget(guardar_);
    columna->addLayout(acciones);

    setFocusProxy(nombre_->editor());
    connect(this, &QDialog::finished, this, [this]() { cerrado_ = true; });
}

Json NuevoClienteDialog::cuerpo(const QString &nombre, const QString &telefono)
{
    return cuerpoClienteRapido(nombre, telefono);
}

// Moves the flag, both buttons, the label and the spinner together, so what the user sees matches
// what guardarCliente will accept.
void NuevoClienteDialog::setGuardando(bool guardando)
{
    guardando_ = guardando;
    cancelar_->setEnabled(!guardando);
    guardar_->setEnabled(!guardando);
    guardar_->setText(guardando ? QString() : QStringLiteral("Guardar"));
    spinner_->setVisible(guardando);
}

void NuevoClienteDialog::guardarCliente()
{
    // The method is public, so it can be called without the button; this keeps a second call from
    // creating the customer twice while the first is running.
    if (guardando_)
        return;
    // Trimming serves this test only: a name of blanks is refused, but cuerpo receives the text as
    // typed.
    if (nombre_->text().trimmed().isEmpty()) {
        nombre_->setError(QStringLiteral("Escribí el nombre del cliente."));
        return;
    }
    nombre_->setError(std::nullopt);
    setGuardando(true);
    // Built before the coroutine starts, because the fields stay editable during the save and the
    // dialog may go.
    const Json body = cuerpo(nombre_->text(), telefono_->text());
    QPointer<NuevoClienteDialog> self(this);
    QPointer<state::Container> container = container_;
    launch(this, [self, container, body]() -> QCoro::Task<> {
        std::optional<ClienteModel> creado;
        QString error;
        // A failure leaves creado empty and its reason in error, so the code after the wait
        // handles every outcome in one place and these exceptions do not leave the coroutine.
        try {
            const auto repo = contenedor(container).read(clientesRepositoryProvider);
            creado = co_await repo->crear(body);
        } catch (const AppError &e) {
            error = e.message();
        } catch (const std::exception &e) {
            error = QString::fromUtf8(e.what());
        }
        // Escape can still close the dialog during a save, although Cancel is disabled. The
        // request is not cancelled then; its outcome is just neither shown nor returned.
        if (!self || self->cerrado_)
            co_return;
        // Done before the outcome is examined, so after a failure the dialog stays open with its
        // text and working buttons for another try.
        self->setGuardando(false);
        if (!creado) {
            SnackBar::showMessage(self, QStringLiteral("No pudimos crear el cliente: ") + error);
            co_return;
        }
        // Stored before accept(), so resultado() already holds the customer when finished is
        // emitted.
        self->resultado_ = creado;
        self->accept();
    });
}

QCoro::Task<std::optional<ClienteModel>> NuevoClienteDialog::pedir(QWidget *parent,
                                                                   state::Container *container)
{
    auto *dialogo = new NuevoClienteDialog(container, parent);
    co_return co_await dialogos::esperar<NuevoClienteDialog, ClienteModel>(dialogo);
}

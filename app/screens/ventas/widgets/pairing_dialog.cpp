/*
 * Looks up each scanned code in its own coroutine, puts the article found in the cart and logs one
 * line about it. The lookup is an injected function that returns a description and a callback, so
 * the dialog itself handles neither the repository nor the cart. The log lives in a list of
 * strings from which the list widget is built. Since a lookup can end after the dialog has closed
 * or been destroyed, its state is checked again after the wait.
 */
#include "screens/ventas/widgets/pairing_dialog.h"

#include "core/async.h"
#include "core/state/state.h"
#include "core/widgets/dialogo.h"
#include "providers/articulos_providers.h"
#include "providers/cart_providers.h"

#include <QFrame>
#include <QListWidget>
#include <QVBoxLayout>

#include <stdexcept>

PairingDialog::PairingDialog(Buscar buscar, state::Container &container, QWidget *parent)
    : QrEmparejamientoDialog(
              Textos {QStringLiteral("Emparejar celular"),
                      QStringLiteral("Celular ya emparejado — escaneá y se agrega solo al carrito."),
                      QStringLiteral("Queda emparejado para todo el día — no hace falta volver a escanear."),
                      QStringLiteral("No pudimos iniciar el emparejamiento: "), QStringLiteral("Listo"), false},
              container, parent),
      buscar_(std::move(buscar))
{
    setObjectName(QStringLiteral("pairingDialog"));
    // By now buscar_ is set and this class's overrides are in force; a virtual call made from the
    // base constructor would not reach them.
    _iniciar();
}

PairingDialog::PairingDialog(state::Container &container, QWidget *parent)
    : PairingDialog(buscarEnCatalogo(container), container, parent)
{ }

namespace {

// The arguments are taken by value, so the coroutine shares ownership of the repository and the
// cart until the lookup ends.
QCoro::Task<std::optional<PairingDialog::ArticuloEscaneado>>
buscarCodigo(std::shared_ptr<ArticulosRepository> repo, std::shared_ptr<CartNotifier> cart, QString codigo)
{
    const std::optional<ProductoLookupResult> r = co_await repo->buscarPorCodigo(std::move(codigo));
    if (!r || !r->esArticuloPropio())
        co_return std::nullopt;
    const ArticuloModel articulo = *r->articulo;
    // Nothing is added yet: the callback holds the cart and a copy of the article, and the caller
    // decides after the wait whether to run it.
    co_return PairingDialog::ArticuloEscaneado {articulo.descripcion, [cart, articulo]() { cart->agregar(articulo); }};
}

} // namespace

PairingDialog::Buscar PairingDialog::buscarEnCatalogo(state::Container &container)
{
    // The returned function may outlive the container, so it holds a pointer that turns null and
    // not a reference.
    QPointer<state::Container> contenedor(&container);
    return [contenedor](QString codigo) -> QCoro::Task<std::optional<ArticuloEscaneado>> {
        if (!contenedor)
            throw state::Disposed();
        // This lambda is not a coroutine itself: it reads both providers at once and returns the
        // task of buscarCodigo, which needs none of the lambda's captures while it waits.
        return buscarCodigo(contenedor->read(articulosRepositoryProvider), contenedor->read(cartNotifierProvider),
                            std::move(codigo));
    };
}

void PairingDialog::codigoEscaneado(const QString &codigo)
{
    _onCodigoEscaneado(codigo);
}

// Each code is looked up on its own: codes that arrive together are looked up at the same time, and
// each line goes in when its own lookup ends.
void PairingDialog::_onCodigoEscaneado(const QString &codigo)
{
    QPointer<PairingDialog> self(this);
    // The coroutine gets a copy of the lookup, so it does not read a member of a dialog that may
    // be gone.
    const Buscar buscar = buscar_;
    launch(this, [self, buscar, codigo]() -> QCoro::Task<> {
        std::optional<ArticuloEscaneado> articulo;
        try {
            if (!buscar)
                throw std::logic_error("sin búsqueda de artículos");
            // The call can throw before there is a task to wait for, as buscarEnCatalogo's
            // function does when its container is gone, so it stands inside the try as well.
            auto busqueda = buscar(codigo);
            articulo = co_await std::move(busqueda);
        } catch (const std::exception &e) {
            qCDebug(lcUi).noquote() << "No se pudo buscar el código escaneado:" << QString::fromUtf8(e.what());
            // After closing, a failure goes to the debug log alone.
            if (self && self->abierto())
                self->anotar(QStringLiteral("✗ ") + codigo + QStringLiteral(" — error al buscar"));
            co_return;
        }
        if (!self || !self->abierto())
            co_return; // closed meanwhile: nothing is added anywhere
        if (articulo) {
            if (articulo->agregarAlCarrito)
                articulo->agregarAlCarrito();
            self->anotar(QStringLiteral("✓ ") + articulo->descripcion);
        } else {
            self->anotar(QStringLiteral("✗ ") + codigo + QStringLiteral(" — no encontrado, cargalo primero"));
        }
    });
}

void PairingDialog::anotar(const QString &linea)
{
    escaneos_.prepend(linea);
    redibujar();
}

void PairingDialog::agregarDebajo(QVBoxLayout *layout)
{
    if (escaneos_.isEmpty())
        return;
    // The widgets are created without a parent; adding them to the layout gives them to the widget
    // it belongs to.
    auto *divisor = new QFrame;
    divisor->setFrameShape(QFrame::HLine);
    divisor->setProperty("divider", true);
    layout->addWidget(divisor);
    auto *lista = new QListWidget;
    lista->setObjectName(QStringLiteral("escaneos"));
    lista->setFixedHeight(120);
    lista->setFocusPolicy(Qt::NoFocus);
    lista->setSelectionMode(QAbstractItemView::NoSelection);
    lista->addItems(escaneos_);
    layout->addWidget(lista);
}

QCoro::Task<> PairingDialog::abrir(QWidget *parent, Buscar buscar, state::Container *container)
{
    // An explicit container wins over the current one. With neither, the exception reaches whoever
    // awaits the task.
    if (!container)
        container = state::Container::current();
    if (!container)
        throw std::logic_error("no hay contenedor de estado");
    // The dialog can be destroyed together with its parent window during the wait, so it is held
    // by a guarded pointer and tested before deleteLater().
    QPointer<PairingDialog> dialogo
            = new PairingDialog(std::move(buscar), *container, parent ? parent->window() : nullptr);
    co_await abrirDialogo(dialogo);
    if (dialogo)
        dialogo->deleteLater();
}

QCoro::Task<> PairingDialog::abrir(QWidget *parent, state::Container *container)
{
    if (!container)
        container = state::Container::current();
    if (!container)
        throw std::logic_error("no hay contenedor de estado");
    // The container is settled before this point because the lookup needs a reference to it;
    // passing it on makes the dialog and the lookup use the same one.
    auto dialogo = abrir(parent, buscarEnCatalogo(*container), container);
    co_await std::move(dialogo);
}

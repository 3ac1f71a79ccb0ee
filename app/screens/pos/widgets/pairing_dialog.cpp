/*
 * Turns the codes a paired phone sends into units in the cart and lines in a scan log. A code
 * enters through onCodigoEscaneado, which merges it with a pending one, starts its lookup, queues
 * it or refuses it; buscar() runs the lookup as a coroutine, and when it ends frees the place,
 * starts the next code, adds the units and writes the lines. The three share veces_, enEspera_ and
 * enCurso_: a code stays in veces_ from its acceptance until its lookup ends.
 */
#include "screens/pos/widgets/pairing_dialog.h"

#include "core/async.h"
#include "core/state/state.h"
#include "core/widgets/dialogo.h"
#include "core/widgets/modelo_lista.h"
#include "core/widgets/vista_lista.h"
#include "providers/articulos_providers.h"
#include "providers/cart_providers.h"
#include "screens/pos/pos_logging.h"

#include <QFrame>
#include <QVBoxLayout>

#include <stdexcept>

PairingDialog::PairingDialog(Buscar buscar, state::Container &container, QWidget *parent)
    : QrEmparejamientoDialog(
              Textos {QStringLiteral("Emparejar celular"),
                      QStringLiteral("Celular ya emparejado — escaneá y se agrega solo al carrito."),
                      QStringLiteral("Queda emparejado para todo el día — no hace falta volver a escanear."),
                      QStringLiteral("No pudimos iniciar el emparejamiento: "), QStringLiteral("Listo"), false},
              container, parent),
      buscar_(std::move(buscar)),
      lineas_(new ModeloLista<Linea>([](const Linea &l) { return QString::number(l.numero); },
                                     [](const Linea &l) { return DatosTarjeta {.titulo = l.texto}; }, this))
{
    setObjectName(QStringLiteral("pairingDialog"));
    // Called from this body, when buscar_ and lineas_ exist and virtual calls already reach this
    // class's overrides; during the base's construction they would not.
    iniciar();
}

PairingDialog::~PairingDialog() = default;

PairingDialog::PairingDialog(state::Container &container, QWidget *parent)
    : PairingDialog(buscarEnCatalogo(container), container, parent)
{ }

namespace {

// The parameters are taken by value so that the coroutine owns them across its wait, whatever
// happens to the caller's copies.
QCoro::Task<std::optional<PairingDialog::ArticuloEscaneado>>
buscarCodigo(std::shared_ptr<ArticulosRepository> repo, std::shared_ptr<CartNotifier> cart, QString codigo)
{
    const std::optional<ProductoLookupResult> r = co_await repo->buscarPorCodigo(std::move(codigo));
    if (!r || !r->esArticuloPropio())
        co_return std::nullopt;
    const ArticuloModel articulo = *r->articulo;
    // The closure holds its own article and a share of the cart, so it can run after this
    // coroutine has ended, once per scan.
    co_return PairingDialog::ArticuloEscaneado {articulo.descripcion, [cart, articulo]() { cart->agregar(articulo); }};
}

} // namespace

PairingDialog::Buscar PairingDialog::buscarEnCatalogo(state::Container &container)
{
    QPointer<state::Container> contenedor(&container);
    // The providers are read at each lookup, not when the function is made. The lambda is no
    // coroutine itself, so with the container gone it throws from the call, before there is a task
    // to await.
    return [contenedor](QString codigo) -> QCoro::Task<std::optional<ArticuloEscaneado>> {
        if (!contenedor)
            throw state::Disposed();
        return buscarCodigo(contenedor->read(articulosRepositoryProvider), contenedor->read(cartNotifierProvider),
                            std::move(codigo));
    };
}

void PairingDialog::codigoEscaneado(const QString &codigo)
{
    onCodigoEscaneado(codigo);
}

void PairingDialog::codigoRechazado(const QString &)
{
    // Not echoed: it may be long, or hold characters that would garble the line.
    anotar(QStringLiteral("✗ Código no válido — ignorado"));
}

void PairingDialog::onCodigoEscaneado(const QString &codigo)
{
    // Tested before the limit, so a repeat counts even with the queue full: a code scanned three
    // times before its lookup ends has 3 here and adds three units.
    if (const auto it = veces_.find(codigo); it != veces_.end()) {
        ++*it; // its lookup is under way or waiting: one more unit when it ends
        return;
    }
    // With 4 lookups running and 64 codes waiting, a 69th different code is refused. It must not
    // enter veces_: later scans of it would only raise a count that no lookup would ever collect.
    if (enCurso_ >= kBusquedasALaVez && enEspera_.size() >= kMaxEnEspera) {
        anotar(QStringLiteral("✗ ") + codigo + QStringLiteral(" — llegaron demasiados códigos juntos, escanealo de nuevo"));
        return;
    }
    veces_.insert(codigo, 1);
    if (enCurso_ < kBusquedasALaVez)
        buscar(codigo);
    else
        enEspera_.append(codigo);
}

// Fills the free places in order of arrival. Each code leaves the queue before its lookup starts,
// and buscar() raises enCurso_, which ends the loop.
void PairingDialog::siguiente()
{
    while (enCurso_ < kBusquedasALaVez && !enEspera_.isEmpty())
        buscar(enEspera_.takeFirst());
}

// Each line goes in when its own lookup ends; a code scanned again meanwhile gets its line and its
// unit with the first.
void PairingDialog::buscar(const QString &codigo)
{
    ++enCurso_;
    QPointer<PairingDialog> self(this);
    const Buscar buscar = buscar_;
    launch(this, [self, buscar, codigo]() -> QCoro::Task<> {
        std::optional<ArticuloEscaneado> articulo;
        std::optional<QString> falla;
        try {
            if (!buscar)
                throw std::logic_error("sin búsqueda de artículos");
            auto busqueda = buscar(codigo);
            articulo = co_await std::move(busqueda);
        } catch (const std::exception &e) {
            falla = QString::fromUtf8(e.what());
        }
        // The dialog may have been destroyed during the wait, so nothing of it is touched before
        // this test.
        if (!self)
            co_return;
        // The place is freed before siguiente(), which would otherwise find none to fill.
        --self->enCurso_;
        // Taking the count also forgets the code, so a scan from here on starts a new lookup.
        const int veces = qMax(1, self->veces_.take(codigo));
        self->siguiente();
        if (falla)
            qCDebug(lcUiPos).noquote() << "No se pudo buscar el código escaneado:" << *falla;
        if (!self->abierto())
            co_return; // closed meanwhile: nothing is added anywhere
        if (articulo && articulo->agregarAlCarrito) {
            for (int i = 0; i < veces; ++i)
                articulo->agregarAlCarrito();
        }
        QString linea;
        if (falla)
            linea = QStringLiteral("✗ ") + codigo + QStringLiteral(" — error al buscar");
        else if (articulo)
            linea = QStringLiteral("✓ ") + articulo->descripcion;
        else
            linea = QStringLiteral("✗ ") + codigo + QStringLiteral(" — no encontrado, cargalo primero");
        for (int i = 0; i < qMin(veces, kMaxLineas); ++i) // more would not show
            self->anotar(linea);
    });
}

QStringList PairingDialog::escaneos() const
{
    QStringList textos;
    for (const Linea &l : lineas_->filas())
        textos.append(l.texto);
    return textos;
}

// numeroDeLinea_ is not reset, so the numbers that identify lines are not reused after clearing.
void PairingDialog::limpiar()
{
    lineas_->setFilas({});
}

void PairingDialog::anotar(const QString &linea)
{
    // Read before the line is added: agregarDebajo() builds no list while the log is empty, so
    // only the first line needs a redraw, and later ones reach the view through the model.
    const bool primera = lineas_->filas().isEmpty();
    QList<Linea> filas = lineas_->filas();
    filas.prepend(Linea {++numeroDeLinea_, linea});
    if (filas.size() > kMaxLineas)
        filas.resize(kMaxLineas);
    lineas_->setFilas(std::move(filas));
    if (primera)
        redibujar(); // the log appears under the view
}

void PairingDialog::agregarDebajo(QVBoxLayout *layout)
{
    if (lineas_->filas().isEmpty())
        return;
    auto *divisor = new QFrame;
    divisor->setFrameShape(QFrame::HLine);
    divisor->setProperty("divider", true);
    layout->addWidget(divisor);
    auto *lista = new ListaTarjetas(DelegadoTarjeta::Estilo::fila);
    lista->setObjectName(QStringLiteral("escaneos"));
    // The model belongs to the dialog and not to this view, so the lines do not depend on the
    // view's life.
    lista->setModel(lineas_);
    lista->setFixedHeight(120);
    lista->setFocusPolicy(Qt::NoFocus);
    lista->setSelectionMode(QAbstractItemView::NoSelection);
    layout->addWidget(lista);
}

QCoro::Task<> PairingDialog::abrir(QWidget *parent, Buscar buscar, state::Container *container)
{
    if (!container)
        container = state::Container::current();
    if (!container)
        throw std::logic_error("no hay contenedor de estado");
    // Held weakly because the parent window may destroy the dialog during the wait; if it is still
    // there, it is deleted below.
    QPointer<PairingDialog> dialogo
            = new PairingDialog(std::move(buscar), *container, parent ? parent->window() : nullptr);
    co_await abrirDialogo(dialogo);
    if (dialogo)
        dialogo->deleteLater();
}

QCoro::Task<> PairingDialog::abrir(QWidget *parent, state::Container *container)
{
    // Resolved here as well as in the other overload, since buscarEnCatalogo needs a real
    // container first.
    if (!container)
        container = state::Container::current();
    if (!container)
        throw std::logic_error("no hay contenedor de estado");
    auto dialogo = abrir(parent, buscarEnCatalogo(*container), container);
    co_await std::move(dialogo);
}

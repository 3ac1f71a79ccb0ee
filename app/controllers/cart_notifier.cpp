/*
 * Edits the cart by copy, check and replace: a change is made on a copy of the lines, dropped if
 * the amounts do not fit, and otherwise passed to reemplazar. That function also retires the
 * attempt id and the Point charge, so line changes must go through it. The attempt id sits in a
 * container entry and the contents it was made for in a member; intentoDeVenta compares both.
 */
#include "controllers/cart_notifier.h"

#include "providers/cart_providers.h"

#include <QUuid>

#include <algorithm>
#include <limits>

CartNotifier::CartNotifier(state::Container &container) : CartNotifier(container, appservices::AudioPlayer()) { }

CartNotifier::CartNotifier(state::Container &container, appservices::AudioPlayer player)
    : state::Controller(container), player_(player)
{ }

namespace {

// Whether every line's amount and the lines' sum fit.
bool caben(const QList<CartItem> &lineas)
{
    return importes::total(lineas, [](const CartItem &i) { return i.importe(); }).has_value();
}

} // namespace

bool CartNotifier::agregar(const ArticuloModel &articulo)
{
    QList<CartItem> lineas = read(cartProvider);
    // The quantity is compared with its maximum before the increment, because overflowing a qint64
    // is undefined and caben would run too late to notice.
    const auto it = std::find_if(lineas.begin(), lineas.end(), [&](const CartItem &i) { return i.articulo.id == articulo.id; });
    if (it == lineas.end())
        lineas.append(CartItem {articulo, 1});
    else if (it->cantidad < std::numeric_limits<qint64>::max())
        ++it->cantidad;
    else
        return false;
    if (!caben(lineas))
        return false;
    player_.play(QString::fromLatin1(kBeep));
    reemplazar(std::move(lineas));
    return true;
}

bool CartNotifier::actualizarCantidad(const QString &articuloId, qint64 cantidad)
{
    // Handled before the size check, since removing a line needs none; an unknown id also returns
    // true.
    if (cantidad <= 0) {
        quitar(articuloId);
        return true;
    }
    QList<CartItem> lineas = read(cartProvider);
    for (CartItem &item : lineas) {
        if (item.articulo.id == articuloId)
            item.cantidad = cantidad;
    }
    if (!caben(lineas))
        return false;
    reemplazar(std::move(lineas));
    return true;
}

void CartNotifier::quitar(const QString &articuloId)
{
    QList<CartItem> lineas = read(cartProvider);
    lineas.removeIf([&](const CartItem &i) { return i.articulo.id == articuloId; });
    reemplazar(std::move(lineas));
}

void CartNotifier::vaciar() { reemplazar({}); }

QString CartNotifier::intentoDeVenta()
{
    const QString id = read(cartIntentoProvider);
    // Reusing the last contents keeps a new id valid for a later request that passes those same
    // contents.
    return id.isEmpty() ? intentoDeVenta(contenidoIntento_) : id;
}

QString CartNotifier::intentoDeVenta(const QByteArray &contenido)
{
    QString id = read(cartIntentoProvider);
    // Contents A give a first id and A again gives the same one; B then gives a second.
    if (id.isEmpty() || contenido != contenidoIntento_) {
        id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        contenidoIntento_ = contenido;
        set(cartIntentoProvider, id);
    }
    return id;
}

void CartNotifier::cerrarIntento(const QString &id)
{
    // The comparison protects a newer attempt: a late confirmation of an earlier sale does not
    // clear the id now in use.
    if (!id.isEmpty() && read(cartIntentoProvider) == id)
        set(cartIntentoProvider, QString());
}

std::optional<CobroPoint> CartNotifier::cobroPoint() const { return read(cartCobroPointProvider); }

void CartNotifier::guardarCobroPoint(CobroPoint cobro) { set(cartCobroPointProvider, std::move(cobro)); }

void CartNotifier::olvidarCobroPoint() { set(cartCobroPointProvider, std::nullopt); }

void CartNotifier::reemplazar(QList<CartItem> lineas)
{
    // Both flags are taken before the lambda moves `lineas`. Setting a quantity to the value it
    // already has is no change, so the id survives and a retry still counts as the same sale.
    const bool cambio = read(cartProvider) != lineas;
    const bool vacio = lineas.isEmpty();
    batch([&] {
        set(cartProvider, std::move(lineas));
        if (cambio)
            set(cartIntentoProvider, QString());
        if (vacio)
            set(cartCobroPointProvider, std::nullopt);
    });
}

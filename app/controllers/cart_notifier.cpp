#include "controllers/cart_notifier.h"

#include "providers/cart_providers.h"

#include <QUuid>

#include <algorithm>
#include <cmath>

qint64 totalConDescuento(qint64 total, qint64 porcentaje)
{
    const auto descuento = qint64(std::llround(double(total) * double(porcentaje) / 100.0));
    return std::clamp<qint64>(total - descuento, 0, std::max<qint64>(total, 0));
}

CartNotifier::CartNotifier(state::Container &container) : CartNotifier(container, appservices::AudioPlayer()) { }

CartNotifier::CartNotifier(state::Container &container, appservices::AudioPlayer player)
    : state::Controller(container), player_(player)
{ }

void CartNotifier::agregar(const ArticuloModel &articulo)
{
    player_.play(QString::fromLatin1(kBeep));
    const QList<CartItem> lineas = read(cartProvider);
    const auto it = std::find_if(lineas.cbegin(), lineas.cend(),
                                 [&](const CartItem &i) { return i.articulo.id == articulo.id; });
    if (it == lineas.cend()) {
        QList<CartItem> nuevas = lineas;
        nuevas.append(CartItem {articulo, 1});
        reemplazar(std::move(nuevas));
        return;
    }
    actualizarCantidad(articulo.id, it->cantidad + 1);
}

void CartNotifier::actualizarCantidad(const QString &articuloId, qint64 cantidad)
{
    if (cantidad <= 0) {
        quitar(articuloId);
        return;
    }
    QList<CartItem> lineas = read(cartProvider);
    for (CartItem &item : lineas) {
        if (item.articulo.id == articuloId)
            item.cantidad = cantidad;
    }
    reemplazar(std::move(lineas));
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
    QString id = read(cartIntentoProvider);
    if (id.isEmpty()) {
        id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        set(cartIntentoProvider, id);
    }
    return id;
}

void CartNotifier::cerrarIntento(const QString &id)
{
    if (!id.isEmpty() && read(cartIntentoProvider) == id)
        set(cartIntentoProvider, QString());
}

std::optional<CobroPoint> CartNotifier::cobroPoint() const { return read(cartCobroPointProvider); }

void CartNotifier::guardarCobroPoint(CobroPoint cobro) { set(cartCobroPointProvider, std::move(cobro)); }

void CartNotifier::olvidarCobroPoint() { set(cartCobroPointProvider, std::nullopt); }

void CartNotifier::reemplazar(QList<CartItem> lineas)
{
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

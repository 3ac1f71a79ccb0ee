#pragma once
// The cart of the sale being prepared: which articles and how many of each, one line per article in
// the order they were first added. It is one entry for the whole run (providers/cart_providers.h),
// changed by the point of sale and by the phone-pairing dialog through CartNotifier; every addition
// beeps. Every line's amount and the cart's total always fit (core/importes.h): a change that would
// make one of them not fit is refused, the cart left as it was.
//
// The cart also owns the id of the current sale attempt: made the first time a confirmation asks for
// it, sent with every retry of that sale (so the service never registers it twice), and dropped when
// the lines or anything else the sale sends change, or once the sale is registered; and the Point charge of that sale, dropped when
// the cart is emptied or the sale registered.
//
//     auto cart = container.read(cartNotifierProvider);
//     cart->agregar(articulo);
//     const QString id = cart->intentoDeVenta(cuerpo);   // the same until the cart or the body changes

#include "core/platform/app_services.h"
#include "core/state/state.h"
#include "models/articulo_model.h"
#include "models/cart_item.h"

#include <QList>
#include <QString>

class CartNotifier : public state::Controller
{
public:
    static constexpr const char *kBeep = ":/assets/audio/beep.wav";

    explicit CartNotifier(state::Container &container);
    CartNotifier(state::Container &container, appservices::AudioPlayer player);

    // What a screen says when a change was refused.
    static QString textoNoCabe() { return QStringLiteral("No se puede: el total de la venta sería demasiado grande."); }

    // One more unit of the article; a new line at the end when it is not in the cart yet. False,
    // without a beep, when the line's amount or the total would not fit.
    bool agregar(const ArticuloModel &articulo);
    // The line's new quantity; 0 or less removes it. An id not in the cart changes nothing. False when
    // the line's amount or the total would not fit.
    bool actualizarCantidad(const QString &articuloId, qint64 cantidad);
    void quitar(const QString &articuloId);
    void vaciar();

    // The current sale attempt's id (a random UUID), made on first request. `contenido` is what the
    // sale sends besides its id (its method of payment, customer, invoice choice, charge, lines): a
    // request with other contents is another sale and gets a new id, so that the service never
    // answers a changed sale with the first one.
    QString intentoDeVenta(const QByteArray &contenido);
    // The current attempt's id whatever it sends (one is made when there is none).
    QString intentoDeVenta();
    // The sale of attempt `id` was registered: the next sale gets a new id.
    void cerrarIntento(const QString &id);

    // The Point charge of this cart's sale, kept across screens until the sale is registered or the
    // cart is emptied (then an approved charge stays on the service without a sale).
    std::optional<CobroPoint> cobroPoint() const;
    void guardarCobroPoint(CobroPoint cobro);
    void olvidarCobroPoint();

private:
    QByteArray contenidoIntento_; // what the current attempt sends besides its id
    void reemplazar(QList<CartItem> lineas);

    appservices::AudioPlayer player_;
};

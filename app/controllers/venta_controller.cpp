#include "controllers/venta_controller.h"

#include "core/formato.h"
#include "providers/caja_providers.h"
#include "providers/cart_providers.h"
#include "providers/notificaciones_providers.h"
#include "providers/ventas_providers.h"

QCoro::Task<> VentaController::confirmar(NuevaVenta venta)
{
    if (!attached())
        co_return;
    const auto cart = read(cartNotifierProvider);
    if (!venta.id) // the attempt follows everything the sale sends
        venta.id = cart->intentoDeVenta(QByteArray::fromStdString(VentasRepository::cuerpo(venta, QString()).dump()));
    const QString intento = *venta.id;
    set(ventaStateHolderProvider, VentaState::loading());

    const auto repo = read(ventasRepositoryProvider);
    std::optional<VentaModel> registrada;
    std::exception_ptr fallo;
    try {
        registrada = co_await repo->crear(std::move(venta));
    } catch (...) {
        fallo = std::current_exception();
    }
    if (!attached())
        co_return;
    if (fallo) {
        set(ventaStateHolderProvider, VentaState::error(fallo));
        co_return;
    }
    // The registered sale leaves the cart whether or not the point of sale is on screen, so that
    // the same lines are never charged twice; its result waits for the point of sale.
    batch([&] {
        set(ventaStateHolderProvider, VentaState::data(registrada));
        set(ventaPorMostrarProvider, registrada);
        cart->vaciar();
        cart->olvidarCobroPoint();
        cart->cerrarIntento(intento);
    });

    const auto caja = read(cajaControllerNotifierProvider);
    co_await caja->refresh();
    invalidate(notificacionesProvider);
}

void VentaController::limpiar() { set(ventaStateHolderProvider, VentaState::data(std::nullopt)); }

ImporteConDescuento VentaController::total(const std::optional<ClienteModel> &cliente) const
{
    return conDescuento(read(cartTotalProvider), cliente ? cliente->porcentajeDescuento : 0);
}

CobroVenta VentaController::cobro(const QString &formaPago, const std::optional<ClienteModel> &cliente)
{
    CobroVenta r;
    if (formaPago == QLatin1String("cuenta_corriente") && !cliente) {
        r.rechazo = QStringLiteral("Elegí un cliente para vender a cuenta corriente");
        return r;
    }
    r.total = total(cliente).total;
    const auto cart = read(cartNotifierProvider);
    r.point = cart->cobroPoint();
    if (r.point && (formaPago != QLatin1String("tarjeta") || r.point->monto != r.total)) {
        if (!r.point->esManual()) {
            // The card was charged for another sale than this one now: nothing is sent.
            r.rechazo = QStringLiteral("Ya se cobraron ") + pesosDeCentavos(r.point->monto)
                    + QStringLiteral(" con Point para esta venta: volvé a tarjeta con ese total.");
            return r;
        }
        cart->olvidarCobroPoint(); // "Registrar sin Point" was for that method and total only
        r.point.reset();
    }
    return r;
}

NuevaVenta VentaController::venta(const QString &formaPago, const std::optional<ClienteModel> &cliente,
                                  bool facturar, QList<CartItem> lineas, const std::optional<CobroPoint> &point)
{
    NuevaVenta v;
    v.clienteId = cliente ? std::optional<QString>(cliente->id) : std::nullopt;
    v.facturar = facturar;
    v.formaPago = formaPago;
    v.items = std::move(lineas);
    if (point && !point->esManual() && formaPago == QLatin1String("tarjeta"))
        v.mpOrderId = point->referencia;
    return v;
}

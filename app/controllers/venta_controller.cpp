#include "controllers/venta_controller.h"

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

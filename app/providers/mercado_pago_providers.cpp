/*
 * Turns a failed connection check into false after logging it, so callers see failure as not
 * connected.
 */
#include "providers/mercado_pago_providers.h"

#include "core/logging.h"

QCoro::Task<bool> mercadoPagoConectadoONo(std::shared_ptr<MercadoPagoRepository> repo)
{
    try {
        co_return co_await repo->estaConectado();
    } catch (const std::exception &e) {
        qCDebug(lcNetwork) << "Estado de Mercado Pago:" << e.what();
    }
    co_return false;
}

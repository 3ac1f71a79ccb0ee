/*
 * Keeps the register entry in step with the operations that change it. Opening and closing hand
 * their known result to fijar, which makes build return it in place of a read, while opening and
 * movements also read the register again.
 */
#include "controllers/caja_controller.h"

#include "core/logging.h"
#include "providers/caja_providers.h"

QCoro::Task<std::optional<CajaModel>> CajaController::build()
{
    // The outer optional says whether a value was planted, the inner one whether there is a
    // register. After a closing it holds an engaged none, returned without a request. It is used
    // once, so the next invalidation reads the repository.
    if (fijada_) {
        const std::optional<CajaModel> caja = *fijada_;
        fijada_.reset();
        co_return caja;
    }
    const auto repo = read(cajaRepositoryProvider);
    co_return co_await repo->actual();
}

void CajaController::fijar(std::optional<CajaModel> caja)
{
    // The entry takes it back at once: build() does not suspend for it.
    fijada_ = std::move(caja);
    invalidate(cajaControllerProvider);
    if (attached())
        read(cajaControllerProvider);
    // Discards a value that build did not collect, as when detached, so a later read cannot return
    // it.
    fijada_.reset();
}

QCoro::Task<> CajaController::refresh()
{
    if (!attached())
        co_return;
    try {
        co_await state::Controller::refresh(cajaControllerProvider);
    } catch (const std::exception &e) {
        qCDebug(lcState) << "No se pudo leer la caja:" << e.what();
    }
}

QCoro::Task<CajaModel> CajaController::abrir(qint64 montoInicial)
{
    const auto repo = read(cajaRepositoryProvider);
    const CajaModel caja = co_await repo->abrir(montoInicial);
    fijar(caja);
    // refresh swallows its own failure, so an opening that succeeded is still returned.
    co_await refresh();
    co_return caja;
}

std::optional<QString> CajaController::cajaAbierta() const
{
    const CajaState estado = read(cajaControllerProvider);
    if (!estado.hasCurrentValue() || !estado.value() || !estado.value()->estaAbierta())
        return std::nullopt;
    return estado.value()->id;
}

QCoro::Task<CajaMovimientoModel> CajaController::registrarMovimiento(qint64 monto, QString nota, QString tipo)
{
    const auto repo = read(cajaRepositoryProvider);
    const CajaMovimientoModel movimiento
            = co_await repo->registrarMovimiento(monto, std::move(nota), std::move(tipo), cajaAbierta());
    co_await refresh();
    co_return movimiento;
}

QCoro::Task<CajaModel> CajaController::cerrar(qint64 montoFinalDeclarado)
{
    const auto repo = read(cajaRepositoryProvider);
    const CajaModel cerrada = co_await repo->cerrar(montoFinalDeclarado, cajaAbierta());
    // Reached only once the service has confirmed; a throw above leaves the entry alone.
    fijar(std::nullopt);
    co_return cerrada;
}

#pragma once
// This device's open cash register as the screens see it: cajaControllerProvider holds it (or
// none), read with CajaRepository::actual() on first use and after every invalidation. Its changes go
// through CajaController (cajaControllerNotifierProvider); callers keep the shared_ptr they got
// while an operation runs.
//
//     watch_ = state::watch(this, cajaControllerProvider, [this](const CajaState &s) { ... });
//     auto caja = container.read(cajaControllerNotifierProvider);
//     launch(this, [caja, monto]() -> QCoro::Task<> { co_await caja->abrir(monto); });

#include "core/state/state.h"
#include "models/caja_model.h"

#include <QCoro/QCoroTask>

#include <optional>

using CajaState = state::AsyncValue<std::optional<CajaModel>>;

class CajaController : public state::Controller
{
public:
    using state::Controller::Controller;

    // The entry's read: a value set by an operation just now, else CajaRepository::actual().
    QCoro::Task<std::optional<CajaModel>> build();
    // Reads the register again (loading, then the register, none or the error); never throws.
    QCoro::Task<> refresh();
    // The operations' failures reach the caller and leave the state as it was.
    QCoro::Task<CajaModel> abrir(qint64 montoInicial);
    QCoro::Task<CajaMovimientoModel> registrarMovimiento(qint64 monto, QString nota, QString tipo);
    // Sets the state to no register, without asking the service again.
    QCoro::Task<CajaModel> cerrar(qint64 montoFinalDeclarado);

private:
    void fijar(std::optional<CajaModel> caja);
    // The open register the state holds, which a movement or a closing names; none while unknown.
    std::optional<QString> cajaAbierta() const;

    std::optional<std::optional<CajaModel>> fijada_;
};

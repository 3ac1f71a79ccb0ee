#pragma once
// A device's cash register: one opening to its closing, its running summary and one cash movement.
// Money in integer cents, times local.

#include "core/errors.h"

#include <QDateTime>
#include <QString>

#include <optional>

struct LocalCaja;

struct CajaResumenModel
{
    qint64 montoInicial = 0;
    qint64 ventas = 0;
    qint64 ingresos = 0;
    qint64 retiros = 0;
    qint64 totalEfectivo = 0; // cash expected in the drawer
    qint64 totalTarjeta = 0;
    qint64 totalTransferencia = 0;
    qint64 totalMercadoPago = 0;
    qint64 totalCuentaCorriente = 0;

    // The first six are required integers; the other three are 0 when absent or null.
    static CajaResumenModel fromJson(const Json &json);

    bool operator==(const CajaResumenModel &) const = default;
};

struct CajaModel
{
    QString id;
    qint64 montoInicial = 0;
    std::optional<qint64> montoFinalDeclarado; // counted at closing
    std::optional<qint64> montoFinalCalculado; // what the service expected at closing
    std::optional<qint64> diferencia; // above zero: more cash than expected
    QString estado; // "abierta" or "cerrada"
    std::optional<QDateTime> cerradaAt;
    std::optional<QString> usuarioNombre; // "usuario" → "name"
    std::optional<QString> nombreDispositivo;
    std::optional<CajaResumenModel> resumen;
    bool offline = false; // figures arrive with the next sync

    // "id", "monto_inicial" and "estado" required; see the fields.
    static CajaModel fromJson(const Json &json);
    // A register of the local table: no user, no summary; offline while the row waits for the sync.
    static CajaModel fromLocal(const LocalCaja &fila);

    bool estaAbierta() const { return estado == QLatin1String("abierta"); }

    bool operator==(const CajaModel &) const = default;
};

struct CajaMovimientoModel
{
    QString id;
    QString tipo;
    qint64 monto = 0;
    std::optional<QString> formaPago;
    std::optional<QString> nota;
    std::optional<QDateTime> createdAt;

    static CajaMovimientoModel fromJson(const Json &json);

    bool operator==(const CajaMovimientoModel &) const = default;
};

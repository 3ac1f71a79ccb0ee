#pragma once
// The sales figures the service computes: the totals of today, this week, this month and this year
// split by payment method, the totals of the last months and the best-selling products of a period.
// Money in integer cents, counts as integers. A required key missing, null or of another type fails
// the whole reply (FormatError); the optional figures read 0 when absent or null.

#include "core/errors.h"

#include <QList>
#include <QString>

struct VentaResumenPeriodo
{
    qint64 total = 0;
    qint64 cantidad = 0;
    qint64 efectivo = 0;
    qint64 tarjeta = 0;
    qint64 cuentaCorriente = 0;
    qint64 transferencia = 0;
    qint64 mercadoPagoDirecto = 0;
    qint64 mercadoPago = 0; // charged on a Point terminal
    qint64 mercadoPagoSinRegistrar = 0; // Point charges no sale records
    qint64 mercadoPagoSinRegistrarCantidad = 0;

    static VentaResumenPeriodo fromJson(const Json &json);

    bool operator==(const VentaResumenPeriodo &) const = default;
};

struct VentasEstadisticasModel
{
    VentaResumenPeriodo hoy;
    VentaResumenPeriodo semana;
    VentaResumenPeriodo mes;
    VentaResumenPeriodo anio;

    static VentasEstadisticasModel fromJson(const Json &json);

    bool operator==(const VentasEstadisticasModel &) const = default;
};

struct EstadisticaMensualModel
{
    qint64 anio = 0;
    qint64 mes = 0; // 1 to 12
    qint64 total = 0;
    qint64 cantidad = 0;

    static EstadisticaMensualModel fromJson(const Json &json);

    bool operator==(const EstadisticaMensualModel &) const = default;
};

struct ProductoMasVendidoModel
{
    QString articuloId;
    QString descripcion;
    qint64 cantidadVendida = 0;
    qint64 totalVendido = 0;

    static ProductoMasVendidoModel fromJson(const Json &json);

    bool operator==(const ProductoMasVendidoModel &) const = default;
};

#pragma once
// The customers of the shop: the record, the labels of its VAT conditions, its current account and
// its purchase totals, and the list's search. Money is integer cents.

#include "core/errors.h"
#include "core/network/paginated_response.h"
#include "models/movimiento_cuenta_model.h"

#include <QList>
#include <QPair>
#include <QString>

#include <optional>

struct ClienteModel
{
    QString id; // the service's, or a random UUID for a customer created offline
    QString nombre;
    std::optional<QString> dniCuit;
    QString condicionIva = QStringLiteral("consumidor_final");
    std::optional<QString> direccion;
    std::optional<QString> telefono;
    std::optional<QString> email;
    std::optional<QString> zona;
    qint64 porcentajeDescuento = 0;
    bool activo = true;
    std::optional<qint64> limiteCuentaCorriente; // none: no limit

    ClienteModel() = default;
    ClienteModel(QString id, QString nombre) : id(std::move(id)), nombre(std::move(nombre)) { }

    static ClienteModel fromJson(const Json &json);

    bool operator==(const ClienteModel &) const = default;
};

// The VAT conditions of a customer, in the order the form offers them, with their labels.
const QList<QPair<QString, QString>> &etiquetasCondicionIva();
// The label of a condition; a code the table does not have, as words ("no_categorizado" is "No
// categorizado").
QString etiquetaCondicionIva(const QString &valor);

struct ClienteCuentaCorrienteModel
{
    qint64 saldo = 0; // positive: what the customer owes
    std::optional<qint64> limite;
    PaginatedResponse<CuentaCorrienteMovimientoModel> movimientos;

    static ClienteCuentaCorrienteModel fromJson(const Json &json);
};

struct ClienteResumenPeriodo
{
    qint64 total = 0;
    qint64 cantidad = 0;

    static ClienteResumenPeriodo fromJson(const Json &json);
};

struct ClienteEstadisticasModel
{
    ClienteResumenPeriodo hoy;
    ClienteResumenPeriodo mes;
    ClienteResumenPeriodo anio;

    static ClienteEstadisticasModel fromJson(const Json &json);
};

// The customer list's search: none at the start; copyWith keeps the text exactly (also empty).
struct ClienteFilters
{
    std::optional<QString> search;

    ClienteFilters copyWith(const QString &texto) const
    {
        ClienteFilters f = *this;
        f.search = texto;
        return f;
    }
    bool operator==(const ClienteFilters &) const = default;
};

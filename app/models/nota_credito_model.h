#pragma once
// Credit notes: units of a sale's lines given back, with a reason. The service numbers them and
// computes their amounts. Money in integer cents; times local.
//
// A required key missing or of another type fails the whole reply (FormatError); an optional one
// must be of its type or null.

#include "core/errors.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

struct NotaCreditoItemModel
{
    QString ventaItemId; // the sale line it returns
    QString descripcion; // "articulo" → "descripcion"; "articulo" must be an object
    qint64 cantidad = 0;
    qint64 precioUnitario = 0;

    // "subtotal" is required as an integer too, and not kept.
    static NotaCreditoItemModel fromJson(const Json &json);

    bool operator==(const NotaCreditoItemModel &) const = default;
};

struct NotaCreditoModel
{
    QString id;
    qint64 numero = 0;
    qint64 total = 0;
    QString motivo;
    std::optional<QDateTime> createdAt;
    std::optional<qint64> subtotal;
    std::optional<QString> clienteNombre; // "cliente" → "nombre"
    std::optional<QString> vendedorNombre; // "vendedor" → "name"
    std::optional<qint64> ventaNumero; // "venta" → "numero"; none when "venta" is null or absent
    std::optional<QList<NotaCreditoItemModel>> items; // none when "items" is absent or null

    static NotaCreditoModel fromJson(const Json &json);

    bool operator==(const NotaCreditoModel &) const = default;
};

// One line to give back when creating a credit note: the sale line and how many units (more than 0).
struct NotaCreditoItemDraft
{
    QString ventaItemId;
    qint64 cantidad = 0;

    bool operator==(const NotaCreditoItemDraft &) const = default;
};

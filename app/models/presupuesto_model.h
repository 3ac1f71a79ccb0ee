#pragma once
// A quote of the shop: a priced offer of articles to a customer (or to nobody in particular), with
// the issuing business as printed on it, its lines, its state and what the customer did with its
// public link. Read strictly from the service's reply; money is integer cents. Quotes are online
// only: nothing of them is stored locally.

#include "core/errors.h"
#include "core/network/paginated_response.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

struct PresupuestoItemModel
{
    std::optional<QString> articuloId;
    QString articuloDescripcion; // "Artículo" when the reply names no article
    qint64 cantidad = 0;
    qint64 precioUnitario = 0;
    qint64 subtotal = 0; // as the service computed it

    static PresupuestoItemModel fromJson(const Json &json);
    bool operator==(const PresupuestoItemModel &) const = default;
};

// The issuing business as printed on a quote.
struct ComercioPresupuesto
{
    QString nombreDelComercio; // empty when the reply has none
    std::optional<QString> cuit;
    std::optional<QString> direccion;
    std::optional<QString> telefonoDeContacto;
    std::optional<QString> emailDeContacto;
    std::optional<QString> urlDelLogo;

    static ComercioPresupuesto fromJson(const Json &json);
    bool operator==(const ComercioPresupuesto &) const = default;
};

struct PresupuestoModel
{
    QString id;
    qint64 numero = 0;
    qint64 total = 0;
    QString estado = QStringLiteral("vigente"); // "vigente", "convertido", "anulado"
    std::optional<QDateTime> fechaDeCreacion;
    std::optional<qint64> subtotal;
    std::optional<qint64> descuento; // the amount, not the percentage
    std::optional<QString> clienteId;
    std::optional<QString> clienteNombre;
    std::optional<QString> clienteTelefono;
    std::optional<QString> clienteDniCuit;
    std::optional<QString> clienteDireccion;
    std::optional<QString> vendedorNombre;
    std::optional<QString> motivoDeAnulacion;
    std::optional<QList<PresupuestoItemModel>> items; // none when the reply carries no lines
    std::optional<QDate> validoHasta;
    bool vencido = false; // the service's decision; the client never compares dates
    std::optional<QString> observaciones;
    std::optional<QString> enlace;
    std::optional<QDateTime> vistoAt;
    std::optional<QString> respuesta; // "aceptado" or "rechazado"
    std::optional<QDateTime> respondidoAt;
    std::optional<QString> comentarioDeRespuesta;
    std::optional<ComercioPresupuesto> comercio;

    static PresupuestoModel fromJson(const Json &json);

    bool estaVigente() const { return estado == QLatin1String("vigente"); }
    bool estaConvertido() const { return estado == QLatin1String("convertido"); }
    bool estaAnulado() const { return estado == QLatin1String("anulado"); }
    bool aceptado() const { return respuesta == QStringLiteral("aceptado"); }
    bool rechazado() const { return respuesta == QStringLiteral("rechazado"); }
    // Still open and not answered by the customer.
    bool editable() const { return estaVigente() && !respuesta; }
    // "Convertido", "Anulado", "Aceptado", "Rechazado", "Vencido", "Vigente" or "Visto".
    QString etiquetaEstado() const;

    bool operator==(const PresupuestoModel &) const = default;
};

// The answer to a link request: the quote's public address and a WhatsApp chat address that
// already carries the message.
struct EnlacePresupuesto
{
    QString enlace;
    QString whatsapp;

    static EnlacePresupuesto fromJson(const Json &json);
};

// A line as sent to the service; without a unit price the service applies the article's list price.
struct LineaPresupuesto
{
    QString articuloId;
    qint64 cantidad = 0;
    std::optional<qint64> precioUnitario;

    Json toJson() const;
    bool operator==(const LineaPresupuesto &) const = default;
};

#pragma once
// Electronic invoicing as the service exchanges it: the business's invoicing state, its settings,
// the voucher of a sale, and the results of the test, certificate-request and invoice-link calls.
// Money in integer cents.

#include "core/errors.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>

#include <optional>

// The issuer data the point of sale and the invoice need. Every key is optional.
struct ArcaEstado
{
    bool activo = false;
    std::optional<QString> ambiente; // "produccion" or "homologacion"
    std::optional<QString> condicionIva; // "monotributista", "responsable_inscripto" or "exento"
    std::optional<QString> razonSocial;
    std::optional<QString> cuit;
    std::optional<QString> domicilio;
    std::optional<QString> ingresosBrutos;
    std::optional<QString> inicioActividades;

    static ArcaEstado fromJson(const Json &json);

    // True unless the environment is "produccion" (none counts as test).
    bool esPrueba() const { return ambiente != QStringLiteral("produccion"); }

    bool operator==(const ArcaEstado &) const = default;
};

// The invoicing settings as the set-up screen edits them.
struct ArcaConfiguracionModel
{
    QString cuit;
    QString razonSocial;
    QString condicionIva;
    qint64 puntoVenta = 0;
    qint64 concepto = 1; // 1 products, 2 services, 3 both
    QString ambiente = QStringLiteral("homologacion");
    bool activo = false;
    bool tieneClave = false;
    bool tieneCertificado = false;
    std::optional<QString> inicioActividades; // year-month-day: the first 10 characters as sent
    std::optional<QString> ingresosBrutos;
    std::optional<QString> domicilio;
    std::optional<QDateTime> certificadoVence; // local time; none when absent or unparsable

    static ArcaConfiguracionModel fromJson(const Json &json);

    bool operator==(const ArcaConfiguracionModel &) const = default;
};

struct IvaDetalle
{
    double alicuota = 0; // percent: 21, 10.5, ...
    qint64 base = 0;
    qint64 importe = 0;

    bool operator==(const IvaDetalle &) const = default;
};

// The electronic voucher of one sale.
struct ComprobanteArcaModel
{
    QString id;
    QString estado = QStringLiteral("pendiente"); // "autorizado", "rechazado" or "pendiente"
    QString letra;
    qint64 tipo = 0;
    QString nombreTipo; // "Factura " and the letter when not sent
    qint64 puntoVenta = 0;
    qint64 importeTotal = 0;
    qint64 importeNeto = 0;
    qint64 importeIva = 0;
    qint64 docTipo = 99; // 80 CUIT, 96 DNI, 99 none
    QString docNro = QStringLiteral("0");
    QString ambiente = QStringLiteral("homologacion");
    qint64 condicionIvaReceptor = 5;
    std::optional<qint64> numero;
    std::optional<QString> numeroCompleto;
    std::optional<QDate> fecha;
    std::optional<QString> cae;
    std::optional<QDate> caeVence;
    std::optional<QString> qrUrl;
    std::optional<QString> error;
    QList<IvaDetalle> ivaDetalle;

    static ComprobanteArcaModel fromJson(const Json &json);
    // A calendar date from the first 10 characters of a text ("2024-03-05T14:10:00-03:00" gives
    // 5 March 2024); none for null, a shorter text or one that does not parse.
    static std::optional<QDate> leerFecha(const Json *value);

    bool autorizado() const { return estado == QLatin1String("autorizado"); }
    bool rechazado() const { return estado == QLatin1String("rechazado"); }
    bool pendiente() const { return estado == QLatin1String("pendiente"); }
    bool esPrueba() const { return ambiente != QLatin1String("produccion"); }

    bool operator==(const ComprobanteArcaModel &) const = default;
};

struct ArcaPruebaResultado
{
    QString mensaje;
    bool ok = false;
    QList<QPair<QString, qint64>> ultimos; // last number per voucher type, in the reply's order

    bool operator==(const ArcaPruebaResultado &) const = default;
};

struct ArcaPedidoCertificado
{
    QString archivo;
    QString csr;

    bool operator==(const ArcaPedidoCertificado &) const = default;
};

struct FacturaEnlace
{
    QString enlace;
    QString whatsapp;

    bool operator==(const FacturaEnlace &) const = default;
};

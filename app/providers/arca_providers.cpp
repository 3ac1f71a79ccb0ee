/*
 * Gets the issuer's data an invoice needs before it is printed or shared. Both container overloads
 * reject a sale without comprobanteArca first, then await emisorDeFacturas, and only then move the
 * sale and the issuer into the overloads that take no container.
 */
#include "providers/arca_providers.h"

#include "services/factura_pdf.h"

namespace {

bool emisorConDatos(const ArcaEstado &e)
{
    // An empty string counts as missing, the same as no value; one filled field of the two is
    // enough.
    const auto hay = [](const std::optional<QString> &v) { return v && !v->isEmpty(); };
    return hay(e.razonSocial) || hay(e.cuit);
}

} // namespace

QCoro::Task<ArcaEstado> emisorDeFacturas(state::Container &container)
{
    const auto &actual = container.read(arcaEstadoProvider);
    if (actual.hasCurrentValue() && emisorConDatos(actual.value()))
        co_return actual.value();
    const auto repo = container.read(arcaRepositoryProvider);
    // Stays empty when the read throws, so a failed read and a state without issuer data end in
    // the same AppError below.
    std::optional<ArcaEstado> leido;
    try {
        leido = co_await repo->estado();
    } catch (const std::exception &) {
    }
    if (!leido || !emisorConDatos(*leido))
        throw AppError(QStringLiteral("No pudimos leer los datos del emisor. Probá de nuevo."));
    co_return *leido;
}

QCoro::Task<void> imprimirFactura(state::Container &container, VentaModel venta, bool ticket)
{
    if (!venta.comprobanteArca)
        throw AppError(QStringLiteral("La venta no tiene factura."));
    ArcaEstado emisor = co_await emisorDeFacturas(container);
    QCoro::Task<void> impresion = imprimirFactura(std::move(venta), std::move(emisor), ticket);
    co_await std::move(impresion);
}

QCoro::Task<bool> compartirFactura(state::Container &container, VentaModel venta)
{
    if (!venta.comprobanteArca)
        throw AppError(QStringLiteral("La venta no tiene factura."));
    ArcaEstado emisor = co_await emisorDeFacturas(container);
    QCoro::Task<bool> envio = compartirFactura(std::move(venta), std::move(emisor));
    co_return co_await std::move(envio);
}

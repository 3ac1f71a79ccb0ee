/*
 * Turns a sale's voucher into a PDF and hands it to the platform to preview or share. Both entry
 * points refuse a sale without a voucher, obtain the issuer, build the document and pass it on;
 * they differ in layout and in the last call.
 */
#include "controllers/impresion_factura.h"

#include "core/errors.h"
#include "core/platform/app_services.h"
#include "providers/arca_providers.h"
#include "services/factura_pdf.h"

#include <optional>

namespace {

// A name or a CUIT is enough; one that is present but blank counts as missing.
bool emisorConDatos(const ArcaEstado &e)
{
    return (e.razonSocial && !e.razonSocial->isEmpty()) || (e.cuit && !e.cuit->isEmpty());
}

// The issuer's data for a print: the state the screens hold when it carries them, else a fresh read.
QCoro::Task<ArcaEstado> emisorParaImprimir(state::Container &container)
{
    const auto &actual = container.read(arcaEstadoProvider);
    if (actual.hasCurrentValue() && emisorConDatos(actual.value()))
        co_return actual.value();
    const auto repo = container.read(arcaRepositoryProvider);
    std::optional<ArcaEstado> leido;
    // The failure is dropped here so that a failed read and a reply without issuer data end in the
    // same message below.
    try {
        leido = co_await repo->estado();
    } catch (const std::exception &) {
    }
    if (!leido || !emisorConDatos(*leido))
        throw AppError(QStringLiteral("No pudimos leer los datos del emisor. Probá de nuevo."));
    co_return *leido;
}

} // namespace

QCoro::Task<void> imprimirFactura(state::Container &container, VentaModel venta, bool ticket)
{
    if (!venta.comprobanteArca)
        throw AppError(QStringLiteral("La venta no tiene factura."));
    // Copied out because `venta` is moved into facturaPdf, while the file name still needs the
    // voucher afterwards.
    const ComprobanteArcaModel comprobante = *venta.comprobanteArca;
    ArcaEstado emisor = co_await emisorParaImprimir(container);
    QCoro::Task<QByteArray> documento = facturaPdf(comprobante, std::move(emisor), std::move(venta), ticket);
    const QByteArray pdf = co_await std::move(documento);
    co_await appservices::printing().preview(pdf, archivoFactura(comprobante));
}

QCoro::Task<bool> compartirFactura(state::Container &container, VentaModel venta)
{
    // Checked before anything is awaited, so no issuer read is made for a sale that cannot be
    // shared.
    if (!venta.comprobanteArca)
        throw AppError(QStringLiteral("La venta no tiene factura."));
    const ComprobanteArcaModel comprobante = *venta.comprobanteArca;
    ArcaEstado emisor = co_await emisorParaImprimir(container);
    QCoro::Task<QByteArray> documento = facturaPdf(comprobante, std::move(emisor), std::move(venta), false);
    const QByteArray pdf = co_await std::move(documento);
    co_return co_await appservices::printing().share(pdf, archivoFactura(comprobante));
}

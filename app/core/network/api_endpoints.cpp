/*
 * Builds request paths by putting a caller's identifier, percent-encoded, between fixed pieces of
 * text. The named methods pick a base and sometimes a suffix and hand them to pedido::ruta, which
 * encodes the identifier through ApiEndpoints::segment and joins the pieces; only
 * mercadoPagoModoIntegrado joins its own path, because it encodes differently. Nothing is stored,
 * so calls don't depend on each other. Identifiers must come in raw: one that is already encoded
 * has its "%" encoded again, so "a%2Fb" ends up as "a%252Fb".
 */
#include "core/network/api_endpoints.h"

#include <QUrl>

namespace {

// Percent-encodes `value`, leaving letters, digits, "-._~" and `keep` as they are. A segment "."
// or ".." would be read as "this folder" or "the folder above": its dots are encoded too. (QUrl
// decodes %2E back to a dot, so ApiClient refuses to send such a path at all.)
QString encodeSegment(const QString &value, const QByteArray &keep)
{
    // toPercentEncoding leaves dots alone, so these two values need their own branch: ".." becomes
    // "%2E%2E". The test is on the whole value; "1.5" is an ordinary segment and keeps its dot.
    if (value == QLatin1String(".") || value == QLatin1String(".."))
        return QString(value).replace(QLatin1Char('.'), QLatin1String("%2E"));
    // The text is encoded from its UTF-8 bytes, so "ñ/1" becomes "%C3%B1%2F1". The outcome is pure
    // ASCII, which fromLatin1 turns into a QString without loss.
    return QString::fromLatin1(QUrl::toPercentEncoding(value, keep));
}

} // namespace

QString pedido::ruta(QStringView base, const QString &id, QStringView resto)
{
    // Only the identifier is encoded; base and resto go in as written and must already be valid
    // path text. An empty id is not refused: with base "/ventas" it gives "/ventas/".
    QString r = base + QLatin1Char('/') + ApiEndpoints::segment(id);
    if (!resto.isEmpty())
        r += QLatin1Char('/') + resto;
    return r;
}

QString ApiEndpoints::segment(const QString &value)
{
    return encodeSegment(value, QByteArray());
}

QString ApiEndpoints::articulo(const QString &id)
{
    return pedido::ruta(u"/articulos", id);
}

// The fixed word comes before the value here, so it belongs to the base and not to the suffix:
// code "A/1 2" gives "/articulos/buscar-codigo/A%2F1%202".
QString ApiEndpoints::articuloBuscarCodigo(const QString &code)
{
    return pedido::ruta(u"/articulos/buscar-codigo", code);
}

QString ApiEndpoints::articuloAjustarStock(const QString &id)
{
    return pedido::ruta(u"/articulos", id, u"ajustar-stock");
}

QString ApiEndpoints::articuloMovimientos(const QString &id)
{
    return pedido::ruta(u"/articulos", id, u"movimientos");
}

QString ApiEndpoints::compra(const QString &id)
{
    return pedido::ruta(u"/compras", id);
}

QString ApiEndpoints::compraAnular(const QString &id)
{
    return pedido::ruta(u"/compras", id, u"anular");
}

QString ApiEndpoints::proveedor(const QString &id)
{
    return pedido::ruta(u"/proveedores", id);
}

QString ApiEndpoints::proveedorPagos(const QString &id)
{
    return pedido::ruta(u"/proveedores", id, u"pagos");
}

QString ApiEndpoints::proveedorCuentaCorriente(const QString &id)
{
    return pedido::ruta(u"/proveedores", id, u"cuenta-corriente");
}

QString ApiEndpoints::proveedorCompras(const QString &id)
{
    return pedido::ruta(u"/proveedores", id, u"compras");
}

QString ApiEndpoints::remito(const QString &id)
{
    return pedido::ruta(u"/remitos", id);
}

QString ApiEndpoints::remitoAnular(const QString &id)
{
    return pedido::ruta(u"/remitos", id, u"anular");
}

QString ApiEndpoints::remitoConvertirVenta(const QString &id)
{
    return pedido::ruta(u"/remitos", id, u"convertir-venta");
}

QString ApiEndpoints::cliente(const QString &id)
{
    return pedido::ruta(u"/clientes", id);
}

QString ApiEndpoints::clientePagos(const QString &id)
{
    return pedido::ruta(u"/clientes", id, u"pagos");
}

QString ApiEndpoints::clienteCuentaCorriente(const QString &id)
{
    return pedido::ruta(u"/clientes", id, u"cuenta-corriente");
}

QString ApiEndpoints::clienteEstadisticas(const QString &id)
{
    return pedido::ruta(u"/clientes", id, u"estadisticas");
}

QString ApiEndpoints::clienteVentas(const QString &id)
{
    return pedido::ruta(u"/clientes", id, u"ventas");
}

QString ApiEndpoints::presupuesto(const QString &id)
{
    return pedido::ruta(u"/presupuestos", id);
}

QString ApiEndpoints::presupuestoAnular(const QString &id)
{
    return pedido::ruta(u"/presupuestos", id, u"anular");
}

QString ApiEndpoints::presupuestoConvertirVenta(const QString &id)
{
    return pedido::ruta(u"/presupuestos", id, u"convertir-venta");
}

QString ApiEndpoints::presupuestoEnlace(const QString &id)
{
    return pedido::ruta(u"/presupuestos", id, u"enlace");
}

QString ApiEndpoints::presupuestoDuplicar(const QString &id)
{
    return pedido::ruta(u"/presupuestos", id, u"duplicar");
}

QString ApiEndpoints::empleado(const QString &id)
{
    return pedido::ruta(u"/empleados", id);
}

QString ApiEndpoints::venta(const QString &id)
{
    return pedido::ruta(u"/ventas", id);
}

QString ApiEndpoints::ventaAnular(const QString &id)
{
    return pedido::ruta(u"/ventas", id, u"anular");
}

QString ApiEndpoints::ventaNotasCredito(const QString &id)
{
    return pedido::ruta(u"/ventas", id, u"notas-credito");
}

QString ApiEndpoints::dispositivoReactivar(const QString &id)
{
    return pedido::ruta(u"/dispositivos", id, u"reactivar");
}

QString ApiEndpoints::dispositivoDesactivar(const QString &id)
{
    return pedido::ruta(u"/dispositivos", id, u"desactivar");
}

QString ApiEndpoints::dispositivoCerrarCaja(const QString &id)
{
    return pedido::ruta(u"/dispositivos", id, u"cerrar-caja");
}

QString ApiEndpoints::mercadoPagoPaymentIntentStatus(const QString &id)
{
    return pedido::ruta(u"/tenant/mercadopago/payment-intent", id);
}

// Encodes the identifier itself because ruta goes through segment, which would also encode
// "!*'()": "T(1)" stays "T(1)" here but would become "T%281%29" there. "/" and "?" are still
// encoded, and a lone "." or ".." still gets its dots written as %2E.
QString ApiEndpoints::mercadoPagoModoIntegrado(const QString &id)
{
    return QStringLiteral("/tenant/mercadopago/devices/") + encodeSegment(id, QByteArrayLiteral("!~*'()"))
            + QStringLiteral("/modo-integrado");
}

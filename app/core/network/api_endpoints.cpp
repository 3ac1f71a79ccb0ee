#include "core/network/api_endpoints.h"

#include <QUrl>

namespace {

// Percent-encodes `value`, leaving letters, digits, "-._~" and `keep` as they are. A segment "."
// or ".." would be read as "this folder" or "the folder above": its dots are encoded too. (QUrl
// decodes %2E back to a dot, so ApiClient refuses to send such a path at all.)
QString encodeSegment(const QString &value, const QByteArray &keep)
{
    if (value == QLatin1String(".") || value == QLatin1String(".."))
        return QString(value).replace(QLatin1Char('.'), QLatin1String("%2E"));
    return QString::fromLatin1(QUrl::toPercentEncoding(value, keep));
}

} // namespace

QString ApiEndpoints::segment(const QString &value)
{
    return encodeSegment(value, QByteArray());
}

QString ApiEndpoints::articulo(const QString &id)
{
    return QStringLiteral("/articulos/") + segment(id);
}

QString ApiEndpoints::articuloBuscarCodigo(const QString &code)
{
    return QStringLiteral("/articulos/buscar-codigo/") + segment(code);
}

QString ApiEndpoints::articuloAjustarStock(const QString &id)
{
    return QStringLiteral("/articulos/") + segment(id) + QStringLiteral("/ajustar-stock");
}

QString ApiEndpoints::articuloMovimientos(const QString &id)
{
    return QStringLiteral("/articulos/") + segment(id) + QStringLiteral("/movimientos");
}

QString ApiEndpoints::compra(const QString &id)
{
    return QStringLiteral("/compras/") + segment(id);
}

QString ApiEndpoints::compraAnular(const QString &id)
{
    return QStringLiteral("/compras/") + segment(id) + QStringLiteral("/anular");
}

QString ApiEndpoints::proveedor(const QString &id)
{
    return QStringLiteral("/proveedores/") + segment(id);
}

QString ApiEndpoints::proveedorPagos(const QString &id)
{
    return QStringLiteral("/proveedores/") + segment(id) + QStringLiteral("/pagos");
}

QString ApiEndpoints::proveedorCuentaCorriente(const QString &id)
{
    return QStringLiteral("/proveedores/") + segment(id) + QStringLiteral("/cuenta-corriente");
}

QString ApiEndpoints::proveedorCompras(const QString &id)
{
    return QStringLiteral("/proveedores/") + segment(id) + QStringLiteral("/compras");
}

QString ApiEndpoints::remito(const QString &id)
{
    return QStringLiteral("/remitos/") + segment(id);
}

QString ApiEndpoints::remitoAnular(const QString &id)
{
    return QStringLiteral("/remitos/") + segment(id) + QStringLiteral("/anular");
}

QString ApiEndpoints::remitoConvertirVenta(const QString &id)
{
    return QStringLiteral("/remitos/") + segment(id) + QStringLiteral("/convertir-venta");
}

QString ApiEndpoints::cliente(const QString &id)
{
    return QStringLiteral("/clientes/") + segment(id);
}

QString ApiEndpoints::clientePagos(const QString &id)
{
    return QStringLiteral("/clientes/") + segment(id) + QStringLiteral("/pagos");
}

QString ApiEndpoints::clienteCuentaCorriente(const QString &id)
{
    return QStringLiteral("/clientes/") + segment(id) + QStringLiteral("/cuenta-corriente");
}

QString ApiEndpoints::clienteEstadisticas(const QString &id)
{
    return QStringLiteral("/clientes/") + segment(id) + QStringLiteral("/estadisticas");
}

QString ApiEndpoints::clienteVentas(const QString &id)
{
    return QStringLiteral("/clientes/") + segment(id) + QStringLiteral("/ventas");
}

QString ApiEndpoints::presupuesto(const QString &id)
{
    return QStringLiteral("/presupuestos/") + segment(id);
}

QString ApiEndpoints::presupuestoAnular(const QString &id)
{
    return QStringLiteral("/presupuestos/") + segment(id) + QStringLiteral("/anular");
}

QString ApiEndpoints::presupuestoConvertirVenta(const QString &id)
{
    return QStringLiteral("/presupuestos/") + segment(id) + QStringLiteral("/convertir-venta");
}

QString ApiEndpoints::presupuestoEnlace(const QString &id)
{
    return QStringLiteral("/presupuestos/") + segment(id) + QStringLiteral("/enlace");
}

QString ApiEndpoints::presupuestoDuplicar(const QString &id)
{
    return QStringLiteral("/presupuestos/") + segment(id) + QStringLiteral("/duplicar");
}

QString ApiEndpoints::empleado(const QString &id)
{
    return QStringLiteral("/empleados/") + segment(id);
}

QString ApiEndpoints::venta(const QString &id)
{
    return QStringLiteral("/ventas/") + segment(id);
}

QString ApiEndpoints::ventaAnular(const QString &id)
{
    return QStringLiteral("/ventas/") + segment(id) + QStringLiteral("/anular");
}

QString ApiEndpoints::ventaNotasCredito(const QString &id)
{
    return QStringLiteral("/ventas/") + segment(id) + QStringLiteral("/notas-credito");
}

QString ApiEndpoints::dispositivoReactivar(const QString &id)
{
    return QStringLiteral("/dispositivos/") + segment(id) + QStringLiteral("/reactivar");
}

QString ApiEndpoints::dispositivoDesactivar(const QString &id)
{
    return QStringLiteral("/dispositivos/") + segment(id) + QStringLiteral("/desactivar");
}

QString ApiEndpoints::dispositivoCerrarCaja(const QString &id)
{
    return QStringLiteral("/dispositivos/") + segment(id) + QStringLiteral("/cerrar-caja");
}

QString ApiEndpoints::mercadoPagoPaymentIntentStatus(const QString &id)
{
    return QStringLiteral("/tenant/mercadopago/payment-intent/") + segment(id);
}

QString ApiEndpoints::mercadoPagoModoIntegrado(const QString &id)
{
    return QStringLiteral("/tenant/mercadopago/devices/") + encodeSegment(id, QByteArrayLiteral("!~*'()"))
            + QStringLiteral("/modo-integrado");
}

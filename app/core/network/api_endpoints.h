#pragma once
// The paths below the REST base that carry an identifier or a code. Each inserted value is
// percent-encoded as one path segment, so that "/", "?", "#" or a ".." in it never change which
// resource is asked for.

#include <QString>
#include <QStringView>

namespace pedido {
// "<base>/<id>[/<resto>]", the id as one segment: ruta(u"/ventas", id, u"anular").
QString ruta(QStringView base, const QString &id, QStringView resto = {});
} // namespace pedido

class ApiEndpoints
{
public:
    // `value` as one path segment: everything but letters, digits and "-._~" percent-encoded,
    // and "." or ".." written as %2E. Repositories that write their own paths use it for every
    // identifier they insert.
    static QString segment(const QString &value);

    static QString articulo(const QString &id);
    static QString articuloBuscarCodigo(const QString &code);
    static QString articuloAjustarStock(const QString &id);
    static QString articuloMovimientos(const QString &id);
    static QString compra(const QString &id);
    static QString compraAnular(const QString &id);
    static QString proveedor(const QString &id);
    static QString proveedorPagos(const QString &id);
    static QString proveedorCuentaCorriente(const QString &id);
    static QString proveedorCompras(const QString &id);
    static QString remito(const QString &id);
    static QString remitoAnular(const QString &id);
    static QString remitoConvertirVenta(const QString &id);
    static QString cliente(const QString &id);
    static QString clientePagos(const QString &id);
    static QString clienteCuentaCorriente(const QString &id);
    static QString clienteEstadisticas(const QString &id);
    static QString clienteVentas(const QString &id);
    static QString presupuesto(const QString &id);
    static QString presupuestoAnular(const QString &id);
    static QString presupuestoConvertirVenta(const QString &id);
    static QString presupuestoEnlace(const QString &id);
    static QString presupuestoDuplicar(const QString &id);
    static QString empleado(const QString &id);
    static QString venta(const QString &id);
    static QString ventaAnular(const QString &id);
    static QString ventaNotasCredito(const QString &id);
    static QString dispositivoReactivar(const QString &id);
    static QString dispositivoDesactivar(const QString &id);
    static QString dispositivoCerrarCaja(const QString &id);
    static QString mercadoPagoPaymentIntentStatus(const QString &id);
    // The identifier is encoded as a URI component: letters, digits and - _ . ! ~ * ' ( ) stay.
    static QString mercadoPagoModoIntegrado(const QString &id);
};

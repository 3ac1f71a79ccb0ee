#pragma once
// Electronic invoicing through the service: its state, the settings and their test, the
// certificate request and upload, and the voucher and public link of a sale. Request errors reach
// the caller unchanged (probar answers a refusal with a message instead); a reply of the wrong
// shape throws a FormatError.

#include "core/network/api_client.h"
#include "models/arca_model.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

// The settings as the form holds them, before they are sent: the texts as typed (the CUIT with or
// without its dashes), the start of activities already as "yyyy-MM-dd".
struct DatosArca
{
    QString cuit;
    QString razonSocial;
    QString condicionIva;
    QString puntoVenta; // as typed; what is not a whole number is sent as 0
    qint64 concepto = 1;
    QString ambiente;
    QString domicilio;
    QString ingresosBrutos;
    std::optional<QString> inicioActividades;
    std::optional<bool> activo; // only when the switch changes
};

class ArcaRepository
{
public:
    explicit ArcaRepository(std::shared_ptr<ApiClient> client) : client_(std::move(client)) { }

    // GET "/arca/estado".
    QCoro::Task<ArcaEstado> estado();
    // GET "/arca/configuracion": none when the body is not an object (nothing set up yet).
    QCoro::Task<std::optional<ArcaConfiguracionModel>> configuracion();
    // PUT "/arca/configuracion" with the map as it stands.
    QCoro::Task<ArcaConfiguracionModel> guardar(Json datos);
    // The same with the body of the form's settings (cuerpo).
    QCoro::Task<ArcaConfiguracionModel> guardar(const DatosArca &datos);
    // POST "/arca/probar": the message and the last numbers; a refusal whose body carries a text
    // "message" gives that message with ok false. Other failures are thrown.
    QCoro::Task<ArcaPruebaResultado> probar();
    // POST "/arca/pedido-certificado".
    QCoro::Task<ArcaPedidoCertificado> pedidoCertificado();
    // POST "/arca/certificado" {"certificado": text}.
    QCoro::Task<ArcaConfiguracionModel> subirCertificado(QString certificado);
    // POST "/ventas/<id>/facturar".
    QCoro::Task<ComprobanteArcaModel> facturar(QString ventaId);
    // POST "/ventas/<id>/factura/enlace".
    QCoro::Task<FacturaEnlace> enlaceFactura(QString ventaId);

    // The body of the settings: the CUIT's digits, the business name trimmed, then the tax status,
    // sales point, concept and environment; the address and gross income number trimmed or null,
    // the start of activities or null; "activo" only when given.
    static Json cuerpo(const DatosArca &datos);
    // The result of probar for a reply body.
    static ArcaPruebaResultado leerPrueba(const Json &body);

private:
    friend QCoro::Task<ArcaEstado> estadoOInactivo(std::shared_ptr<ArcaRepository> repo);

    std::shared_ptr<ApiClient> client_;
    std::optional<ArcaEstado> ultimoEstado_; // the last state read, for estadoOInactivo
};

// The business's invoicing state, or the inactive state (activo false, nothing else) when it cannot
// be read; the failure goes to the debug log. When no reply arrives (the service out of reach), the
// state this repository last read stands instead, when there is one.
QCoro::Task<ArcaEstado> estadoOInactivo(std::shared_ptr<ArcaRepository> repo);

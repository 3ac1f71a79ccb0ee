/*
 * Sends the e-invoicing requests to the service and turns its JSON replies into models. Each
 * request method makes one call, waits for it and reads the body. Request errors pass through to
 * the caller, except that probar() turns a refusal with a message into a result, and
 * estadoOInactivo() falls back to a state. That last function also stores the latest state read in
 * the repository, for use when the service cannot be reached.
 */
#include "services/arca_repository.h"

#include "core/network/http_reply.h"

#include "core/json/json_reader.h"
#include "core/logging.h"
#include "core/network/api_endpoints.h"

#include <QRegularExpression>

QCoro::Task<ArcaEstado> ArcaRepository::estado()
{
    // Copied to a local before the wait, so nothing after co_await reads a member of this
    // repository. The other request methods do the same.
    const auto client = client_;
    const Json reply = co_await client->get(QStringLiteral("/arca/estado"));
    co_return ArcaEstado::fromJson(reply);
}

QCoro::Task<std::optional<ArcaConfiguracionModel>> ArcaRepository::configuracion()
{
    const auto client = client_;
    const Json reply = co_await client->get(QStringLiteral("/arca/configuracion"));
    // A body that is not an object, such as null, counts as no configuration and not as an empty
    // one.
    if (!reply.is_object())
        co_return std::nullopt;
    co_return ArcaConfiguracionModel::fromJson(reply);
}

QCoro::Task<ArcaConfiguracionModel> ArcaRepository::guardar(Json datos)
{
    const auto client = client_;
    const Json reply = co_await client->put(QStringLiteral("/arca/configuracion"), std::move(datos));
    co_return ArcaConfiguracionModel::fromJson(reply);
}

QCoro::Task<ArcaConfiguracionModel> ArcaRepository::guardar(const DatosArca &datos)
{
    // This overload is not a coroutine: the body is built during the call, so `datos` need not
    // outlive it while the request runs.
    return guardar(cuerpo(datos));
}

namespace {

// Blank text becomes a JSON null: "  " gives null, while " abc " gives "abc".
Json textoArcaONulo(const QString &texto)
{
    const QString t = texto.trimmed();
    return t.isEmpty() ? Json() : Json(json::str(t));
}

} // namespace

Json ArcaRepository::cuerpo(const DatosArca &d)
{
    QString cuit = d.cuit;
    // Keeps the digits alone, so "20-00000000-1" is sent as "20000000001".
    cuit.remove(QRegularExpression(QStringLiteral("[^0-9]")));
    bool numero = false;
    const qint64 punto = d.puntoVenta.trimmed().toLongLong(&numero);
    Json b = Json::object();
    b["cuit"] = json::str(cuit);
    b["razon_social"] = json::str(d.razonSocial.trimmed());
    b["condicion_iva"] = json::str(d.condicionIva);
    // "0003" is sent as 3; empty text or "3a" is not a whole number and is sent as 0.
    b["punto_venta"] = numero ? punto : 0;
    b["concepto"] = d.concepto;
    b["ambiente"] = json::str(d.ambiente);
    b["domicilio"] = textoArcaONulo(d.domicilio);
    b["ingresos_brutos"] = textoArcaONulo(d.ingresosBrutos);
    b["inicio_actividades"] = d.inicioActividades ? Json(json::str(*d.inicioActividades)) : Json();
    // Unlike the optional fields above, which are sent as null, an absent `activo` leaves its key
    // out of the body.
    if (d.activo)
        b["activo"] = *d.activo;
    return b;
}

ArcaPruebaResultado ArcaRepository::leerPrueba(const Json &body)
{
    const Json &o = json::object(body);
    ArcaPruebaResultado r {json::text(o, "message"), true, {}};
    const Json &ultimos = json::child(o, "ultimos");
    for (const auto &[clave, valor] : ultimos.items()) {
        // json::integer reads a field by its key, so each bare value is wrapped in a small object
        // first. An entry {"A": 12} is appended as "A" with 12.
        const Json fila {{"valor", valor}};
        r.ultimos.append({json::qstr(clave), json::integer(fila, "valor")});
    }
    return r;
}

QCoro::Task<ArcaPruebaResultado> ArcaRepository::probar()
{
    const auto client = client_;
    Json reply;
    try {
        reply = co_await client->post(QStringLiteral("/arca/probar"));
    } catch (const RequestError &e) {
        // hasReply() comes first because reply() is dereferenced next. The pointer found leads
        // into the exception's own body, so its text is copied before this handler ends.
        const Json *mensaje = e.hasReply() && e.reply()->body.is_object() ? json::find(e.reply()->body, "message") : nullptr;
        // Without a reply, or without a message in text form, there is nothing to show as a
        // result, so the same exception goes on to the caller.
        if (!mensaje || !mensaje->is_string())
            throw;
        co_return ArcaPruebaResultado {json::qstr(mensaje->get<std::string>()), false, {}};
    }
    co_return leerPrueba(reply);
}

QCoro::Task<ArcaPedidoCertificado> ArcaRepository::pedidoCertificado()
{
    const auto client = client_;
    const Json reply = co_await client->post(QStringLiteral("/arca/pedido-certificado"));
    // `o` may refer into `reply`, so `reply` has to stay a named local for as long as `o` is read.
    const Json &o = json::object(reply);
    co_return ArcaPedidoCertificado {json::text(o, "archivo"), json::text(o, "csr")};
}

QCoro::Task<ArcaConfiguracionModel> ArcaRepository::subirCertificado(QString certificado)
{
    const auto client = client_;
    Json body {{"certificado", json::str(certificado)}};
    const Json reply = co_await client->post(QStringLiteral("/arca/certificado"), std::move(body));
    co_return ArcaConfiguracionModel::fromJson(reply);
}

QCoro::Task<ComprobanteArcaModel> ArcaRepository::facturar(QString ventaId)
{
    const auto client = client_;
    const Json reply = co_await client->post(ApiEndpoints::venta(ventaId) + QStringLiteral("/facturar"));
    co_return ComprobanteArcaModel::fromJson(reply);
}

QCoro::Task<FacturaEnlace> ArcaRepository::enlaceFactura(QString ventaId)
{
    const auto client = client_;
    const Json reply = co_await client->post(ApiEndpoints::venta(ventaId) + QStringLiteral("/factura/enlace"));
    const Json &o = json::object(reply);
    co_return FacturaEnlace {json::text(o, "enlace"), json::text(o, "whatsapp")};
}

// The repository comes as a shared pointer by value, which keeps it alive during the wait; its
// stored state is read or written afterwards.
QCoro::Task<ArcaEstado> estadoOInactivo(std::shared_ptr<ArcaRepository> repo)
{
    try {
        ArcaEstado estado = co_await repo->estado();
        // Stored after a successful read alone, so a failure leaves the earlier state in place.
        repo->ultimoEstado_ = estado;
        co_return estado;
    } catch (const RequestError &e) {
        qCDebug(lcNetwork).noquote() << "No se pudo leer el estado de ARCA:" << QString::fromUtf8(e.what());
        // No reply (the service out of reach): the state it last gave still holds, so that a sale
        // made offline keeps its invoice, which the replay asks for.
        if (!e.hasReply() && repo->ultimoEstado_)
            co_return *repo->ultimoEstado_;
    } catch (const std::exception &e) {
        qCDebug(lcNetwork).noquote() << "No se pudo leer el estado de ARCA:" << QString::fromUtf8(e.what());
    }
    // Reached when the service answered with an error, even if a state is stored, when it was out
    // of reach before any state had been read, or when something else failed.
    co_return ArcaEstado {};
}

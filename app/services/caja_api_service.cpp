/*
 * Builds the cash register's request bodies and sends them through the shared HTTP client, handing
 * back the decoded reply untouched. Each call that posts gets its body from a static builder, and
 * the repository uses the same builders when it queues an operation, so one replayed later has the
 * same fields as one sent at once. The client is the only state, so calls can come in whatever
 * order, and errors pass through to the caller.
 */
#include "services/caja_api_service.h"

#include "core/json/json_reader.h"
#include "core/network/api_client.h"

CajaApiService::CajaApiService(std::shared_ptr<ApiClient> client) : client_(std::move(client)) { }

bool CajaApiService::sinRespuesta() const
{
    return client_->sinRespuesta();
}

Json CajaApiService::cuerpoAbrir(const QString &id, const QString &deviceId, qint64 montoInicial,
                                 const std::optional<QString> &nombre)
{
    Json cuerpo = Json::object();
    cuerpo["id"] = json::str(id);
    cuerpo["monto_inicial"] = montoInicial;
    cuerpo["device_id"] = json::str(deviceId);
    // Without a name the key is still sent, as null, rather than left out.
    cuerpo["nombre_dispositivo"] = json::oNulo(nombre);
    return cuerpo;
}

Json CajaApiService::cuerpoCerrar(const QString &cajaId, qint64 montoFinalDeclarado, const QString &deviceId)
{
    Json cuerpo = Json::object();
    cuerpo["caja_id"] = json::str(cajaId);
    cuerpo["monto_final_declarado"] = montoFinalDeclarado;
    cuerpo["device_id"] = json::str(deviceId);
    return cuerpo;
}

Json CajaApiService::cuerpoMovimiento(const QString &id, const QString &cajaId, const QString &deviceId, qint64 monto,
                                      const QString &nota, const QString &tipo)
{
    Json cuerpo = Json::object();
    cuerpo["id"] = json::str(id);
    cuerpo["caja_id"] = json::str(cajaId);
    cuerpo["tipo"] = json::str(tipo);
    cuerpo["monto"] = monto;
    cuerpo["nota"] = json::str(nota);
    cuerpo["device_id"] = json::str(deviceId);
    return cuerpo;
}

QCoro::Task<Json> CajaApiService::actual(QString deviceId) const
{
    // The coroutine frame keeps its own reference to the client, so the request can finish even if
    // this object is destroyed while it is suspended. Parameters are taken by value for the same
    // reason: references could dangle after the first suspension. The other requests follow the
    // same pattern.
    auto client = client_;
    ApiClient::Query query;
    query.append({QStringLiteral("device_id"), deviceId});
    co_return co_await client->get(QStringLiteral("/caja/actual"), std::move(query));
}

QCoro::Task<Json> CajaApiService::abrir(QString id, QString deviceId, qint64 montoInicial,
                                        std::optional<QString> nombre) const
{
    auto client = client_;
    co_return co_await client->post(QStringLiteral("/caja/abrir"), cuerpoAbrir(id, deviceId, montoInicial, nombre));
}

QCoro::Task<Json> CajaApiService::cerrar(QString cajaId, qint64 montoFinalDeclarado, QString deviceId) const
{
    auto client = client_;
    co_return co_await client->post(QStringLiteral("/caja/cerrar"), cuerpoCerrar(cajaId, montoFinalDeclarado, deviceId));
}

QCoro::Task<Json> CajaApiService::registrarMovimiento(QString id, QString cajaId, QString deviceId, qint64 monto,
                                                      QString nota, QString tipo) const
{
    auto client = client_;
    co_return co_await client->post(QStringLiteral("/caja/movimiento"),
                                    cuerpoMovimiento(id, cajaId, deviceId, monto, nota, tipo));
}

QCoro::Task<Json> CajaApiService::historial() const
{
    auto client = client_;
    co_return co_await client->get(QStringLiteral("/caja/historial"));
}

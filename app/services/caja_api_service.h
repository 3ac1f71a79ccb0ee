#pragma once
// The cash register's requests. Each gives the reply's decoded body; failures are the client's. A
// movement and a closing name the register they belong to ("caja_id"): whenever they arrive (a
// late request, a replay), they can only land on that register.

#include "core/json/json_fwd.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <memory>
#include <optional>

class ApiClient;

class CajaApiService
{
public:
    explicit CajaApiService(std::shared_ptr<ApiClient> client);

    // The service went unanswered a moment ago (ApiClient::sinRespuesta): what has a local path
    // takes it at once.
    bool sinRespuesta() const;

    // GET "/caja/actual?device_id=…"
    QCoro::Task<Json> actual(QString deviceId) const;
    // POST "/caja/abrir" {"id", "monto_inicial", "device_id", "nombre_dispositivo" (null without a
    // name)}; "id" is the register's client-made id.
    QCoro::Task<Json> abrir(QString id, QString deviceId, qint64 montoInicial, std::optional<QString> nombre) const;
    // POST "/caja/cerrar" {"caja_id", "monto_final_declarado", "device_id"}: closes the register
    // named, only that one.
    QCoro::Task<Json> cerrar(QString cajaId, qint64 montoFinalDeclarado, QString deviceId) const;
    // POST "/caja/movimiento" {"id", "caja_id", "tipo", "monto", "nota", "device_id"}; "id" is the
    // movement's client-made id, "caja_id" the register it goes to.
    QCoro::Task<Json> registrarMovimiento(QString id, QString cajaId, QString deviceId, qint64 monto, QString nota,
                                          QString tipo) const;
    // GET "/caja/historial", no query.
    QCoro::Task<Json> historial() const;

    // The bodies, as sent and as queued when there is no reply.
    static Json cuerpoAbrir(const QString &id, const QString &deviceId, qint64 montoInicial,
                            const std::optional<QString> &nombre);
    static Json cuerpoCerrar(const QString &cajaId, qint64 montoFinalDeclarado, const QString &deviceId);
    static Json cuerpoMovimiento(const QString &id, const QString &cajaId, const QString &deviceId, qint64 monto,
                                 const QString &nota, const QString &tipo);

private:
    std::shared_ptr<ApiClient> client_;
};

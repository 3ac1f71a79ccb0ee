#include "fake_sync_remote.h"

FakeSyncRemote::FakeSyncRemote(FakeService &service, const QString &base)
{
    for (const char *p : {"/ventas", "/clientes", "/caja/abrir", "/caja/movimiento", "/caja/cerrar"}) {
        const QString path = QString::fromLatin1(p);
        service.on("POST", base + path).handle([this, path](const FakeRequest &r) { return take(path, r); });
    }
    service.on("POST", base + QStringLiteral("/sync/push")).handle([this](const FakeRequest &r) {
        if (refuse) {
            if (auto answer = refuse(r))
                return *answer;
        }
        pushes.append(r.json());
        return FakeResponse::json(200, Json {{"ok", true}});
    });
    service.on("GET", base + QStringLiteral("/sync/pull")).handle([this](const FakeRequest &r) {
        if (refuse) {
            if (auto answer = refuse(r))
                return *answer;
        }
        return FakeResponse::json(200, pullReply);
    });
}

FakeResponse FakeSyncRemote::take(const QString &path, const FakeRequest &request)
{
    if (refuse) {
        if (auto answer = refuse(request))
            return *answer;
    }
    const Json body = request.json();
    if (!body.is_object())
        return FakeResponse::json(422, Json {{"message", "El cuerpo no es un objeto"}});
    const std::string device = body.value("device_id", std::string());
    if (path == QLatin1StringView("/caja/cerrar")) {
        if (!openRegisters_.contains(QString::fromStdString(device)))
            return FakeResponse::json(422, Json {{"message", "No hay una caja abierta en este dispositivo"}});
        openRegisters_.remove(QString::fromStdString(device));
        landed.append({path, QString(), body});
        return FakeResponse::json(200, Json {{"estado", "cerrada"}});
    }
    const auto idIt = body.find("id");
    if (idIt == body.end() || !idIt->is_string())
        return FakeResponse::json(422, Json {{"message", "Falta el id"}});
    const QString id = QString::fromStdString(idIt->get<std::string>());
    idsSent.append(id);
    if (byId_.contains(id)) {
        ++repeats;
        return FakeResponse::json(200, byId_.value(id));
    }
    byId_.insert(id, body);
    if (path == QLatin1StringView("/caja/abrir"))
        openRegisters_.insert(QString::fromStdString(device));
    landed.append({path, id, body});
    return FakeResponse::json(201, body);
}

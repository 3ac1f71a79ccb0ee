/*
 * Plays the server side of the sync in memory: writes go through take(), which stores accepted
 * records by id and logs them in arrival order, and the register lookup reads the same maps. Each
 * handler asks refuse first, so a request it answers stores nothing. loseReply is asked only once
 * take() is done, so a lost reply can leave a stored record behind, and the client's resend then
 * gets the repeat answer.
 */
#include "fake_sync_remote.h"

FakeSyncRemote::FakeSyncRemote(FakeService &service, const QString &base)
{
    for (const char *p : {"/ventas", "/clientes", "/caja/abrir", "/caja/movimiento", "/caja/cerrar"}) {
        const QString path = QString::fromLatin1(p);
        // The lambda copies path, since the loop's string is gone when a request arrives, but
        // holds only a pointer to this object, which must stay at its address while the service
        // can call it.
        service.on("POST", base + path).handle([this, path](const FakeRequest &r) {
            FakeResponse answer = take(path, r);
            if (loseReply && loseReply(r)) {
                ++lostReplies;
                return replyLost();
            }
            return answer;
        });
    }
    service.on("GET", base + QStringLiteral("/caja/actual")).handle([this](const FakeRequest &r) {
        if (refuse) {
            if (auto answer = refuse(r))
                return *answer;
        }
        const QString device = r.queryValue(QStringLiteral("device_id"));
        const auto it = openRegisters_.constFind(device);
        if (it == openRegisters_.constEnd())
            return FakeResponse::json(404, Json {{"message", "No hay una caja abierta"}});
        return FakeResponse::json(200, byId_.value(*it));
    });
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
        const std::optional<QString> caja = registerFor(body);
        if (!caja)
            return FakeResponse::json(422, Json {{"message", "La caja no está abierta"}});
        // Searched by register id, not by the body's device, because a closing that names caja_id
        // may come from another device than the opening. erase() already gives the next iterator.
        for (auto it = openRegisters_.begin(); it != openRegisters_.end();) {
            it = *it == *caja ? openRegisters_.erase(it) : std::next(it);
        }
        landed.append({path, QString(), body, *caja});
        Json cerrada = byId_.value(*caja);
        cerrada["estado"] = "cerrada";
        cerrada["monto_final_declarado"] = body.value("monto_final_declarado", Json(0));
        // The record stays under its id with estado cerrada, so a second closing that names it
        // gets 422, not the repeat answer.
        byId_.insert(*caja, cerrada);
        return FakeResponse::json(200, cerrada);
    }
    // Like the service, a body without a client-made id is created under an id of the remote's own:
    // sent again, it is another record.
    const auto idIt = body.find("id");
    if (idIt != body.end() && !idIt->is_string())
        return FakeResponse::json(422, Json {{"message", "El id no es un texto"}});
    const bool conId = idIt != body.end();
    const QString id = conId ? QString::fromStdString(idIt->get<std::string>())
                             : QStringLiteral("srv-%1").arg(byId_.size() + 1);
    if (conId)
        idsSent.append(id);
    // Repeats are settled before the register checks: a movement resent after its register closed
    // still gets its stored record with 200, where the checks below would give 422.
    if (byId_.contains(id)) {
        ++repeats;
        return FakeResponse::json(200, byId_.value(id));
    }
    Json stored = body;
    stored["id"] = id.toStdString();
    QString caja;
    if (path == QLatin1StringView("/caja/movimiento")) {
        const std::optional<QString> abierta = registerFor(body);
        if (!abierta)
            return FakeResponse::json(422, Json {{"message", "La caja no está abierta"}});
        caja = *abierta;
        stored["caja_id"] = caja.toStdString();
    }
    if (path == QLatin1StringView("/caja/abrir")) {
        if (openRegisters_.contains(QString::fromStdString(device)))
            return FakeResponse::json(422, Json {{"message", "Ya hay una caja abierta en este dispositivo"}});
        openRegisters_.insert(QString::fromStdString(device), id);
        stored["estado"] = "abierta";
        stored["created_at"] = "2026-12-16T10:30:00Z";
    } else if (path == QLatin1StringView("/caja/movimiento")) {
        stored["created_at"] = "2026-12-16T10:30:00Z";
    } else if (path == QLatin1StringView("/clientes")) {
        if (!stored.contains("condicion_iva"))
            stored["condicion_iva"] = "consumidor_final";
    } else if (path == QLatin1StringView("/ventas")) {
        // landed counts records of all kinds and does not hold this one yet: after one opening and
        // one movement, the first sale gets numero 3.
        stored["numero"] = landed.size() + 1;
        stored["total"] = body.value("total", Json(0));
        if (!stored.contains("tipo_comprobante"))
            stored["tipo_comprobante"] = "X";
    }
    // No check can refuse from here on, so an id refused with 422 is not held and can be sent
    // again. byId_ gets the completed record, landed the body as sent.
    byId_.insert(id, stored);
    landed.append({path, id, body, caja});
    return FakeResponse::json(201, stored);
}

std::optional<QString> FakeSyncRemote::registerFor(const Json &body) const
{
    const auto named = body.find("caja_id");
    if (named != body.end() && named->is_string()) {
        const QString caja = QString::fromStdString(named->get<std::string>());
        // An unknown id gives a null Json, on which value() would throw, hence is_object() first.
        // A named register that is not open does not fall back to the device's.
        const Json record = byId_.value(caja);
        if (record.is_object() && record.value("estado", std::string()) == "abierta")
            return caja;
        return std::nullopt;
    }
    const auto open = openRegisters_.constFind(QString::fromStdString(body.value("device_id", std::string())));
    if (open == openRegisters_.constEnd())
        return std::nullopt;
    return *open;
}

/*
 * Turns an offline write into a queue row. Both encolarOperacion forms go through fila, which has
 * payloadOperacion check the body against the table of operation types and bring it to its stored
 * shape, then serialises it to UTF-8 JSON. One form inserts through the database and is awaited;
 * the other inserts through the caller's Tx. Since the check comes before the insert, a body that
 * fails it is never queued.
 */
#include "core/offline/operation_queue.h"

#include "core/json/json_reader.h"

#include <QStringList>

#include <array>

namespace {

struct TipoOperacion
{
    const char *tipo;
    bool conId; // the payload carries the local record's id
    std::vector<const char *> requeridas; // keys the online body must carry
};

const std::array<TipoOperacion, 5> &tipos()
{
    // A type missing from this table cannot be queued: payloadOperacion throws for it. An empty
    // key list means that no key is demanded, not that the body must be empty.
    static const std::array<TipoOperacion, 5> all {{
            {"crear_venta", true, {}},
            {"abrir_caja", true, {"monto_inicial", "device_id"}},
            // A movement and a closing name their register: sent later, they must never land on
            // another one.
            {"registrar_movimiento", true, {"caja_id", "tipo", "monto", "nota", "device_id"}},
            {"cerrar_caja", false, {"caja_id", "monto_final_declarado", "device_id"}},
            {"crear_cliente", true, {}},
    }};
    return all;
}

OperacionesPendientesCompanion fila(const QString &tipoOperacion, const QString &entidadLocalId, Json payload,
                                    const QDateTime &ocurridaEn)
{
    const Json stored = payloadOperacion(tipoOperacion, entidadLocalId, std::move(payload), ocurridaEn);
    return OperacionesPendientesCompanion::insert(tipoOperacion, entidadLocalId,
                                                  QString::fromUtf8(json::dump(stored)), ocurridaEn);
}

} // namespace

QString cantidadDeOperaciones(qint64 n)
{
    return QString(QString::number(n) + (n == 1 ? QStringLiteral(" operación") : QStringLiteral(" operaciones")));
}

QString ocurridaEnIso(const QDateTime &moment)
{
    // The quoted 'Z' is literal text, so the conversion to UTC has to come first: 18:07 at -03:00
    // is written as 21:07Z.
    return moment.toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz'Z'"));
}

Json payloadOperacion(const QString &tipoOperacion, const QString &entidadLocalId, Json payload,
                      const QDateTime &ocurridaEn)
{
    const std::string tipo = tipoOperacion.toStdString();
    const auto &all = tipos();
    const auto it
            = std::find_if(all.begin(), all.end(), [&](const TipoOperacion &t) { return tipo == t.tipo; });
    if (it == all.end())
        throw AppError(QString(QStringLiteral("Tipo de operación offline desconocido: ") + tipoOperacion));
    if (!payload.is_object())
        throw InvalidDataError(tipoOperacion, {QStringLiteral("payload: debe ser un objeto JSON")});

    // Problems are gathered rather than thrown one by one, so the error names every missing key at
    // once.
    QStringList problems;
    for (const char *key : it->requeridas) {
        if (!payload.contains(key))
            problems.append(QStringLiteral("%1: falta").arg(QLatin1StringView(key)));
    }
    // contains() is also true for a null value, so "nota": null passes the loop above and is
    // caught here.
    if (tipo == "registrar_movimiento" && payload.contains("nota") && !payload["nota"].is_string())
        problems.append(QStringLiteral("nota: debe ser un texto"));
    if (!problems.isEmpty())
        throw InvalidDataError(tipoOperacion, problems);

    if (tipo == "abrir_caja" && payload.contains("nombre_dispositivo")
        && payload["nombre_dispositivo"].is_null())
        payload.erase("nombre_dispositivo");

    // A body that already has the payload's shape (its id first when it carries one, none when it
    // must not) is completed where it is rather than copied key by key.
    const bool idPrimero = !payload.empty() && payload.begin().key() == "id";
    // A crear_venta body starting with "id" is completed in place, as is a cerrar_caja body
    // without one; a crear_venta body with "id" further on is rebuilt below.
    if (it->conId ? idPrimero : !payload.contains("id")) {
        if (it->conId)
            payload["id"] = entidadLocalId.toStdString();
        // Assigning to an existing key would keep its old position; erasing it first puts it last.
        payload.erase("ocurrida_en");
        payload["ocurrida_en"] = ocurridaEnIso(ocurridaEn).toStdString();
        return payload;
    }

    Json out = Json::object();
    if (it->conId)
        out["id"] = entidadLocalId.toStdString();
    for (auto &[key, value] : payload.items()) {
        // The caller's own values for these two keys are dropped; for cerrar_caja this removes the
        // id altogether.
        if (key == "id" || key == "ocurrida_en")
            continue;
        out[key] = std::move(value);
    }
    out["ocurrida_en"] = ocurridaEnIso(ocurridaEn).toStdString();
    return out;
}

QCoro::Task<> encolarOperacion(AppDatabase &db, QString tipoOperacion, QString entidadLocalId, Json payload,
                               QDateTime ocurridaEn)
{
    OperacionesPendientesCompanion row = fila(tipoOperacion, entidadLocalId, std::move(payload), ocurridaEn);
    co_await db.operacionesPendientes().insert(std::move(row));
}

void encolarOperacion(Tx &tx, const QString &tipoOperacion, const QString &entidadLocalId, Json payload,
                      const QDateTime &ocurridaEn)
{
    // A throw from fila leaves this insert undone and reaches the caller inside its transaction.
    tx.insert(fila(tipoOperacion, entidadLocalId, std::move(payload), ocurridaEn));
}

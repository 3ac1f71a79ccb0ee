#include "fake_service_data.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <stdexcept>

namespace {

struct DataRoute
{
    QByteArray method;
    QString path;
    FakeResponse response;
    bool requiresToken = false;
    Json query; // object or null
    Json matchBody; // object or null
    std::optional<QString> matchToken;
    int delayMs = 0;
};

[[noreturn]] void fail(const QString &message)
{
    throw std::runtime_error(message.toStdString());
}

QString qs(const std::string &s)
{
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        fail(QStringLiteral("no se puede leer %1").arg(path));
    return file.readAll();
}

DataRoute readRoute(const Json &entry, const QDir &dataFolder)
{
    static const QSet<QString> known
            = {QStringLiteral("method"),         QStringLiteral("path"),      QStringLiteral("status"),
               QStringLiteral("body"),           QStringLiteral("body_file"), QStringLiteral("content_type"),
               QStringLiteral("requires_token"), QStringLiteral("query"),     QStringLiteral("match_body"),
               QStringLiteral("match_token"),    QStringLiteral("delay_ms")};
    if (!entry.is_object())
        fail(QStringLiteral("cada ruta debe ser un objeto"));
    for (const auto &item : entry.items())
        if (!known.contains(qs(item.key())))
            fail(QStringLiteral("clave desconocida «%1»").arg(qs(item.key())));

    DataRoute route;
    if (!entry.contains("method") || !entry["method"].is_string())
        fail(QStringLiteral("falta «method»"));
    route.method = QByteArray::fromStdString(entry["method"].get<std::string>()).toUpper();
    if (!entry.contains("path") || !entry["path"].is_string()
        || !entry["path"].get<std::string>().starts_with('/'))
        fail(QStringLiteral("falta «path» o no empieza con /"));
    route.path = qs(entry["path"].get<std::string>());
    const QString where = QString::fromLatin1(route.method) + QLatin1Char(' ') + route.path;

    const Json status = entry.value("status", Json(200));
    if (!status.is_number_integer() || status.get<int>() < 100 || status.get<int>() > 599)
        fail(QStringLiteral("%1: «status» debe ser un código HTTP").arg(where));
    if (entry.contains("body_file")) {
        if (!entry["body_file"].is_string() || entry.contains("body"))
            fail(QStringLiteral("%1: «body_file» es un texto y excluye «body»").arg(where));
        const QString relative = qs(entry["body_file"].get<std::string>());
        const QString file = QDir::cleanPath(dataFolder.filePath(relative));
        if (!file.startsWith(QDir::cleanPath(dataFolder.absolutePath()) + QLatin1Char('/')))
            fail(QStringLiteral("%1: «body_file» sale de la carpeta de datos").arg(where));
        const std::string type = entry.value("content_type", std::string("application/octet-stream"));
        route.response
                = FakeResponse::bytes(status.get<int>(), readFile(file), QByteArray::fromStdString(type));
    } else if (entry.contains("body")) {
        route.response = FakeResponse::json(status.get<int>(), entry["body"]);
    } else {
        route.response = FakeResponse::empty(status.get<int>());
    }

    const Json token = entry.value("requires_token", Json(false));
    if (!token.is_boolean())
        fail(QStringLiteral("%1: «requires_token» debe ser true o false").arg(where));
    route.requiresToken = token.get<bool>();
    route.query = entry.value("query", Json());
    route.matchBody = entry.value("match_body", Json());
    if (!route.query.is_null() && !route.query.is_object())
        fail(QStringLiteral("%1: «query» debe ser un objeto").arg(where));
    for (const auto &item : route.query.items())
        if (!item.value().is_string())
            fail(QStringLiteral("%1: los valores de «query» son textos").arg(where));
    if (!route.matchBody.is_null() && !route.matchBody.is_object())
        fail(QStringLiteral("%1: «match_body» debe ser un objeto").arg(where));
    if (entry.contains("match_token")) {
        if (!entry["match_token"].is_string() || entry["match_token"].get<std::string>().empty())
            fail(QStringLiteral("%1: «match_token» es un texto").arg(where));
        route.matchToken = qs(entry["match_token"].get<std::string>());
    }
    const Json delay = entry.value("delay_ms", Json(0));
    if (!delay.is_number_integer() || delay.get<int>() < 0)
        fail(QStringLiteral("%1: «delay_ms» debe ser un entero no negativo").arg(where));
    route.delayMs = delay.get<int>();
    return route;
}

bool conditionsHold(const DataRoute &route, const FakeRequest &request)
{
    for (const auto &item : route.query.items())
        if (!request.hasQueryItem(qs(item.key()))
            || request.queryValue(qs(item.key())) != qs(item.value().get<std::string>()))
            return false;
    if (route.matchToken && request.bearerToken() != route.matchToken)
        return false;
    if (route.matchBody.is_object()) {
        const Json body = request.json();
        if (!body.is_object())
            return false;
        for (const auto &item : route.matchBody.items())
            if (!body.contains(item.key()) || body[item.key()] != item.value())
                return false;
    }
    return true;
}

} // namespace

bool loadRouteFiles(FakeService &service, const QString &folder, QString *error, QStringList *acceptedTokens)
{
    const QDir dir(folder);
    const QDir dataFolder(QFileInfo(dir.absolutePath()).dir());
    std::vector<DataRoute> routes;
    QSet<QString> tokens;
    const QStringList files = dir.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name);
    if (!dir.exists() || files.isEmpty()) {
        if (error)
            *error = QStringLiteral("%1: no hay archivos de rutas").arg(folder);
        return false;
    }
    for (const QString &name : files) {
        try {
            const QByteArray bytes = readFile(dir.filePath(name));
            const Json doc = Json::parse(bytes.constBegin(), bytes.constEnd(), nullptr, false);
            if (doc.is_discarded() || !doc.is_object() || !doc.contains("routes")
                || !doc["routes"].is_array())
                fail(QStringLiteral("se espera un objeto JSON con la lista «routes»"));
            for (const Json &token : doc.value("tokens", Json::array())) {
                if (!token.is_string() || token.get<std::string>().empty())
                    fail(QStringLiteral("«tokens» es una lista de textos"));
                tokens.insert(qs(token.get<std::string>()));
            }
            for (const Json &entry : doc["routes"])
                routes.push_back(readRoute(entry, dataFolder));
        } catch (const std::exception &e) {
            if (error)
                *error = name + QStringLiteral(": ") + QString::fromUtf8(e.what());
            return false;
        }
    }

    // The service lets the latest route answer; the files read first must win.
    for (auto it = routes.rbegin(); it != routes.rend(); ++it) {
        const DataRoute route = *it;
        FakeRoute &added
                = service.on(route.method, route.path)
                          .onlyIf([route](const FakeRequest &r) { return conditionsHold(route, r); })
                          .handle([route, tokens](const FakeRequest &r) {
                              const auto token = r.bearerToken();
                              if (route.requiresToken && (!token || !tokens.contains(*token)))
                                  return FakeResponse::json(401, Json {{"message", "Unauthenticated."}});
                              return route.response;
                          });
        if (route.delayMs > 0)
            added.delay(std::chrono::milliseconds(route.delayMs));
    }
    if (acceptedTokens) {
        *acceptedTokens = QStringList(tokens.cbegin(), tokens.cend());
        acceptedTokens->sort();
    }
    return true;
}

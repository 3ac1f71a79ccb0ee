/*
 * Turns a folder of JSON route files into the routes of a FakeService whose answers remember
 * writes. Reading comes first: the files are parsed and checked entry by entry, and the first
 * error ends the load before a single route is registered. The checked routes then move into one
 * Memoria, which the registered handlers share. For a request, conditionsHold decides whether a
 * route takes it, the handler checks the token, and Memoria answers a GET or applies a write.
 * Changes live in JSON copies keyed by route index and concrete path, so the files on disk stay as
 * they were.
 */
#include "fake_service_data.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <functional>
#include <map>
#include <memory>
#include <stdexcept>

namespace {

// One entry of a "routes" list after readRoute has checked it. `query`, `matchToken` and
// `matchBody` decide whether the route takes a request at all; `requiresToken` is looked at once
// it has, and turns the answer into a 401 instead of passing the request on to another route.
struct DataRoute
{
    QByteArray method;
    QString path;
    FakeResponse response;
    bool requiresToken = false;
    Json query; // object or null
    Json matchBody; // object or null
    std::optional<QString> matchToken;
    // Zero leaves the route without a delay of its own, so the service's general one applies.
    int delayMs = 0;
    // Empty for a route with no body or with a file of another type. Memoria makes no editable
    // copy for such a route, which is why its callers test this before asking for a document.
    std::optional<Json> json; // the answer's JSON (a body, or a JSON file), kept in the run's memory
};

// Reports bad data by exception, so the checks in readRoute need no error returns; loadRouteFiles
// catches it and puts the file's name in front of the message.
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

// Checks one entry and builds its route, throwing through fail() at the first problem. Type errors
// thrown by the JSON library, such as a "content_type" that is not text, reach the same catch in
// loadRouteFiles.
DataRoute readRoute(const Json &entry, const QDir &dataFolder)
{
    static const QSet<QString> known
            = {QStringLiteral("method"),         QStringLiteral("path"),      QStringLiteral("status"),
               QStringLiteral("body"),           QStringLiteral("body_file"), QStringLiteral("content_type"),
               QStringLiteral("requires_token"), QStringLiteral("query"),     QStringLiteral("match_body"),
               QStringLiteral("match_token"),    QStringLiteral("delay_ms")};
    if (!entry.is_object())
        fail(QStringLiteral("cada ruta debe ser un objeto"));
    // An unknown key is an error because a misspelt condition, say "querry", would otherwise be
    // ignored and leave the route answering requests it was meant to pass over.
    for (const auto &item : entry.items())
        if (!known.contains(qs(item.key())))
            fail(QStringLiteral("clave desconocida «%1»").arg(qs(item.key())));

    DataRoute route;
    if (!entry.contains("method") || !entry["method"].is_string())
        fail(QStringLiteral("falta «method»"));
    // Upper case here lets the later comparisons with "GET", "POST" and the rest be exact, so a
    // file may write "get".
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
        // cleanPath folds ".." away before the comparison. The slash added to the folder matters:
        // with a data folder "/x/datos", the file "/x/datos2/a.json" shares the prefix "/x/datos"
        // but not "/x/datos/", and is refused.
        const QString file = QDir::cleanPath(dataFolder.filePath(relative));
        if (!file.startsWith(QDir::cleanPath(dataFolder.absolutePath()) + QLatin1Char('/')))
            fail(QStringLiteral("%1: «body_file» sale de la carpeta de datos").arg(where));
        const std::string type = entry.value("content_type", std::string("application/octet-stream"));
        const QByteArray bytes = readFile(file);
        route.response = FakeResponse::bytes(status.get<int>(), bytes, QByteArray::fromStdString(type));
        // The type must be exactly this text for the file to become editable JSON. With a charset
        // added, or with the default type, the file is served as plain bytes.
        if (type == "application/json") {
            // The last argument turns exceptions off: bad JSON comes back as a discarded value,
            // which gets a message naming the route.
            Json doc = Json::parse(bytes.constBegin(), bytes.constEnd(), nullptr, false);
            if (doc.is_discarded())
                fail(QStringLiteral("%1: «body_file» no es JSON").arg(where));
            route.json = std::move(doc);
        }
    } else if (entry.contains("body")) {
        route.response = FakeResponse::json(status.get<int>(), entry["body"]);
        route.json = entry["body"];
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
    // A null `query` passes too, since items() of a null value yields nothing; conditionsHold
    // relies on the same behaviour.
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

// Tells whether the route's extra conditions hold; method and path have been matched by the
// service. An absent condition holds. When one fails the service goes on to another route for the
// same path, so a file can list special cases before the general one.
bool conditionsHold(const DataRoute &route, const FakeRequest &request)
{
    for (const auto &item : route.query.items())
        if (!request.hasQueryItem(qs(item.key()))
            || request.queryValue(qs(item.key())) != qs(item.value().get<std::string>()))
            return false;
    if (route.matchToken && request.bearerToken() != route.matchToken)
        return false;
    // A partial match on the top level: a condition {"tipo": 1} accepts the body {"tipo": 1,
    // "nota": "x"}, but a nested object must be equal as a whole. A body that is not a JSON object
    // never matches.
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


// The run's memory of the data: what the GET routes answer, changed by the writes. A POST on a
// collection adds the item (with an id when it brings none) to the collection's list and makes its
// own address answer it; a PUT or PATCH on an item merges its fields into the item wherever a list
// or a record holds it (a list of that name, or the item's own address); a DELETE takes it out of
// them and its address answers 404. A POST on an item's sub-list with no list of its own
// (".../residentes/7/contactos") adds to the record's list of that name. Every concrete address
// has its own copy of a pattern route's answer, taken at its first change.
class Memoria
{
public:
    explicit Memoria(std::vector<DataRoute> rutas) : rutas_(std::move(rutas)) { }
    const std::vector<DataRoute> &rutas() const { return rutas_; }

    // What GET route `i` answers for `ruta` now.
    FakeResponse leer(size_t i, const FakeRequest &r) const
    {
        const DataRoute &route = rutas_[i];
        const QString ruta = QString::fromUtf8(r.path);
        if (borradas_.contains(ruta))
            return FakeResponse::json(404, Json {{"message", "No encontrado."}});
        const auto it = docs_.find(clave(i, ruta));
        if (it == docs_.end() && !route.json)
            return route.response;
        // A copy on purpose: filtrar removes items from it, and a search must not shorten the
        // remembered list.
        Json doc = it != docs_.end() ? it->second : *route.json;
        filtrar(doc, route, r);
        return FakeResponse::json(escritas_.contains(clave(i, ruta)) ? 200 : route.response.status, doc);
    }

    // Applies a write that its route accepted; gives the answer to send.
    FakeResponse escribir(const FakeRequest &r, FakeResponse respuesta)
    {
        if (respuesta.status < 200 || respuesta.status > 299)
            return respuesta;
        const QString ruta = QString::fromUtf8(r.path);
        const Json cuerpo = r.json();
        // Actions are tried before agregar, since ".../residentes/7/cama" has the shape of an
        // item's sub-list and would otherwise be treated as one. The body is replaced by {} when
        // it is not an object, because value(), used further down, throws on other types.
        if (r.method == "POST" && accion(ruta, cuerpo.is_object() ? cuerpo : Json::object()))
            return respuesta;
        if (r.method == "POST")
            return agregar(ruta, cuerpo.is_object() ? cuerpo : Json::object(), respuesta);
        if (r.method == "PUT" || r.method == "PATCH") {
            if (cuerpo.is_object())
                cambiar(ruta, &cuerpo);
        } else if (r.method == "DELETE") {
            cambiar(ruta, nullptr);
            // The mark is needed besides the removal from the lists: the item's own address may be
            // answered by a pattern route, which would go on giving its file's answer.
            borradas_.insert(ruta);
        }
        return respuesta;
    }

private:
    // The key of `docs_`, for example "3 /api/ventas/7". The index comes first and holds no space,
    // so section() at the first space gives both parts back, even if the path has spaces of its
    // own.
    static QString clave(size_t i, const QString &ruta) { return QString::number(i) + QLatin1Char(' ') + ruta; }

    // Compares segment by segment: "/ventas/{id}" fits "/ventas/7" but not "/ventas/7/lineas",
    // which has one segment more. A plain path used as the pattern fits just itself.
    static bool encaja(const QString &patron, const QString &ruta)
    {
        const QStringList a = patron.split(QLatin1Char('/'));
        const QStringList b = ruta.split(QLatin1Char('/'));
        if (a.size() != b.size())
            return false;
        for (qsizetype k = 0; k < a.size(); ++k)
            if (!(a[k].startsWith(QLatin1Char('{')) && a[k].endsWith(QLatin1Char('}'))) && a[k] != b[k])
                return false;
        return true;
    }

    // The list a document holds: itself when it is an array, its "data" otherwise.
    static Json *lista(Json &doc)
    {
        if (doc.is_array())
            return &doc;
        if (doc.is_object() && doc.contains("data") && doc["data"].is_array())
            return &doc["data"];
        return nullptr;
    }

    // Decomposing splits "é" into "e" and a combining accent, and the accent is dropped; folding
    // the case then makes "José" into "jose". "ñ" becomes "n" by the same steps. Both sides of a
    // search must go through this to compare equal.
    static QString sinAcentos(const QString &texto)
    {
        QString plano;
        for (const QChar c : texto.normalized(QString::NormalizationForm_D))
            if (c.category() != QChar::Mark_NonSpacing)
                plano += c;
        return plano.toCaseFolded();
    }

    // `buscado` must already have gone through sinAcentos. An integer is searched by its digits,
    // so "12" finds 312. For an object just its direct texts and integers count; nested objects
    // and lists are not looked into.
    static bool contiene(const Json &valor, const QString &buscado)
    {
        if (valor.is_string())
            return sinAcentos(qs(valor.get<std::string>())).contains(buscado);
        if (valor.is_number_integer())
            return QString::number(valor.get<qint64>()).contains(buscado);
        if (valor.is_object())
            for (const auto &item : valor.items())
                if (item.value().is_string() || item.value().is_number_integer())
                    if (contiene(item.value(), buscado))
                        return true;
        return false;
    }

    // A search the route does not answer on its own ("search", "q", "buscar") keeps the items of the
    // list that hold the text in one of their texts, without regard to case or accents.
    static void filtrar(Json &doc, const DataRoute &route, const FakeRequest &r)
    {
        Json *items = lista(doc);
        if (!items)
            return;
        for (const char *nombre : {"search", "q", "buscar"}) {
            const QString clave = QLatin1String(nombre);
            // A route whose own `query` names the parameter was written for that very search, so
            // its list is left as the file gives it.
            if (!r.hasQueryItem(clave) || route.query.contains(nombre))
                continue;
            const QString buscado = sinAcentos(r.queryValue(clave).trimmed());
            // A search box that was emptied sends blank text, which keeps the whole list. When two
            // of the parameters carry text, the filters run one after the other and an item has to
            // pass both.
            if (buscado.isEmpty())
                continue;
            Json quedan = Json::array();
            for (const Json &item : *items)
                if (contiene(item, buscado))
                    quedan.push_back(item);
            *items = std::move(quedan);
        }
    }

    // The document of GET route `i` at `ruta`, copied from the route's answer the first time.
    Json &doc(size_t i, const QString &ruta)
    {
        const QString k = clave(i, ruta);
        auto it = docs_.find(k);
        if (it == docs_.end())
            it = docs_.emplace(k, *rutas_[i].json).first;
        return it->second;
    }

    // The GET routes with a JSON answer that answer `ruta`, in the order they are asked.
    std::vector<size_t> lecturas(const QString &ruta) const
    {
        std::vector<size_t> indices;
        for (size_t i = 0; i < rutas_.size(); ++i)
            if (rutas_[i].method == "GET" && rutas_[i].json && encaja(rutas_[i].path, ruta))
                indices.push_back(i);
        return indices;
    }

    // Adds what a POST brings. With {"nombre": "Ana"} sent to ".../residentes" as the first
    // creation, the item gets the id "nuevo-1" and the address ".../residentes/nuevo-1". When no
    // list takes it, the route's answer goes back and no document is made for the address.
    FakeResponse agregar(const QString &ruta, const Json &cuerpo, FakeResponse respuesta)
    {
        Json item = cuerpo;
        if (!item.contains("id") || item["id"].is_null())
            item["id"] = QStringLiteral("nuevo-%1").arg(++creados_).toStdString();
        // A text id is used bare and a numeric one as its digits; dump() on a text would put
        // quotes into the address.
        const QString direccion = ruta + QLatin1Char('/') + qs(item["id"].is_string() ? item["id"].get<std::string>()
                                                                                     : item["id"].dump());
        // What the service answers, with what was sent: a list of records the answer gives stays the
        // answer's, as the service builds those records from what was sent (a sale's lines with their
        // articles, from the articles' ids).
        Json propio = respuesta.contentType.startsWith("application/json") && !respuesta.body.isEmpty()
                              ? Json::parse(respuesta.body.constBegin(), respuesta.body.constEnd(), nullptr, false)
                              : Json();
        // Covers an answer with no body, with another type, with broken JSON or with a JSON list:
        // the item is then built from what was sent alone.
        if (!propio.is_object())
            propio = Json::object();
        for (auto &campo : item.items()) {
            // Just a non-empty list of objects counts as records. An empty list, or a list of
            // plain ids, in the answer is replaced by what was sent.
            const bool registros = propio.contains(campo.key()) && propio[campo.key()].is_array()
                                   && !propio[campo.key()].empty() && propio[campo.key()].front().is_object();
            if (!registros)
                propio[campo.key()] = campo.value();
        }
        bool agregado = false;
        // The collection's own list: the first GET route of the address that answers a list.
        for (size_t i : lecturas(ruta)) {
            Json &d = doc(i, ruta);
            if (Json *items = lista(d)) {
                // The list's first item serves as a template, so the new one has the fields that
                // readers of the list expect. Its lists are emptied because they belong to the
                // other item, and the update then lays the new values on top; fields given by
                // neither body nor answer keep the template's value.
                Json completo = items->empty() ? Json::object() : items->front();
                for (auto &campo : completo.items())
                    if (campo.value().is_array())
                        campo.value() = Json::array();
                completo.update(propio);
                items->push_back(completo);
                agregado = true;
                break;
            }
        }
        // A record's sub-list: the list of that name in the record at the parent address.
        const qsizetype corte = ruta.lastIndexOf(QLatin1Char('/'));
        // For ".../residentes/7/contactos" the name is "contactos" and the parent
        // ".../residentes/7". The parent's document must have an "id", which tells a record from a
        // collection.
        const std::string nombre = ruta.mid(corte + 1).toStdString();
        if (!agregado && corte > 0) {
            const QString padre = ruta.left(corte);
            for (size_t i : lecturas(padre)) {
                Json &d = doc(i, padre);
                if (d.is_object() && d.contains("id") && d.contains(nombre) && d[nombre].is_array()) {
                    d[nombre].push_back(item);
                    agregado = true;
                    break;
                }
            }
        }
        if (!agregado)
            return respuesta;
        // The new item's own address answers it.
        borradas_.remove(direccion);
        for (size_t i : lecturas(direccion)) {
            // Replaces the whole document rather than merging, so nothing of the example record
            // behind a pattern route shows up in the new one.
            doc(i, direccion) = propio;
            escritas_.insert(clave(i, direccion));
        }
        // A reply meant to have no body keeps none; otherwise the client gets the item as stored,
        // with its id.
        if (respuesta.status == 204 || respuesta.body.isEmpty())
            return respuesta;
        return FakeResponse::json(respuesta.status, propio);
    }

    // Merges `campos` into (or, with none, takes out) the item of address `ruta` wherever it is held.
    void cambiar(const QString &ruta, const Json *campos)
    {
        const qsizetype corte = ruta.lastIndexOf(QLatin1Char('/'));
        if (corte <= 0)
            return;
        const std::string id = ruta.mid(corte + 1).toStdString();
        const QString coleccion = ruta.left(corte);
        const std::string nombre = coleccion.mid(coleccion.lastIndexOf(QLatin1Char('/')) + 1).toStdString();
        // Ids are compared as text, because the address gives text while the document may hold 7
        // or "7".
        const auto esElItem = [&id](const Json &j) {
            return j.is_object() && j.contains("id")
                   && (j["id"].is_string() ? j["id"].get<std::string>() == id : j["id"].dump() == id);
        };
        const auto enLista = [&](Json &items) {
            for (auto it = items.begin(); it != items.end();) {
                if (!esElItem(*it)) {
                    ++it;
                } else if (campos) {
                    it->update(*campos);
                    ++it;
                } else {
                    // erase() returns the position after the removed item, so the loop must not
                    // step forward here.
                    it = items.erase(it);
                }
            }
        };
        // Lists named as the collection inside any record, at any depth.
        std::function<void(Json &)> recorrer = [&](Json &j) {
            if (j.is_object()) {
                for (auto &campo : j.items()) {
                    if (campo.key() == nombre && campo.value().is_array())
                        enLista(campo.value());
                    recorrer(campo.value());
                }
            } else if (j.is_array()) {
                for (Json &e : j)
                    recorrer(e);
            }
        };
        // Every concrete address read so far or given by a route, with the collection's own lists.
        for (size_t i = 0; i < rutas_.size(); ++i) {
            const DataRoute &route = rutas_[i];
            if (route.method != "GET" || !route.json || route.path.contains(QLatin1Char('{')))
                continue;
            doc(i, route.path);
        }
        for (auto &[k, d] : docs_) {
            const QString direccion = k.section(QLatin1Char(' '), 1);
            // The item's own document takes the fields directly. For a deletion it is left alone,
            // since escribir marks the address and leer then never gets to the document.
            if (direccion == ruta) {
                if (campos && d.is_object())
                    d.update(*campos);
                continue;
            }
            if (encaja(coleccion, direccion) || direccion.endsWith(QLatin1Char('/') + qs(nombre)))
                if (Json *items = lista(d))
                    enLista(*items);
            recorrer(d);
        }
    }

    // ---- the residence's actions: writes whose effect shows on other addresses ----

    static bool esId(const Json &j, const std::string &id)
    {
        return j.is_object() && j.contains("id")
               && (j["id"].is_string() ? j["id"].get<std::string>() == id : j["id"].dump() == id);
    }

    // Gives an empty text for a missing key, a value of another type or a `j` that is not an
    // object, so callers can ask any object met on a walk.
    static std::string texto(const Json &j, const char *clave)
    {
        return j.is_object() && j.contains(clave) && j[clave].is_string() ? j[clave].get<std::string>() : std::string();
    }

    // Unlike comparing with texto(), a missing field is never equal, not even to an empty `valor`.
    static bool vale(const Json &j, const char *clave, const std::string &valor)
    {
        return j.is_object() && j.contains(clave) && j[clave].is_string() && j[clave].get<std::string>() == valor;
    }

    static double numero(const Json &j, const char *clave)
    {
        return j.is_object() && j.contains(clave) && j[clave].is_number() ? j[clave].get<double>() : 0.0;
    }

    // Every document the routes hold, each object in it at any depth, given to `f`.
    void cadaObjeto(const std::function<void(Json &)> &f)
    {
        for (size_t i = 0; i < rutas_.size(); ++i) {
            const DataRoute &route = rutas_[i];
            if (route.method == "GET" && route.json && !route.path.contains(QLatin1Char('{')))
                doc(i, route.path);
        }
        std::function<void(Json &)> recorrer = [&](Json &j) {
            if (j.is_object()) {
                // `f` runs before the fields are walked, so it may add to or erase from the
                // object's own lists; the walk then goes through what `f` left.
                f(j);
                for (auto &campo : j.items())
                    recorrer(campo.value());
            } else if (j.is_array()) {
                for (Json &e : j)
                    recorrer(e);
            }
        };
        for (auto &entrada : docs_)
            recorrer(entrada.second);
    }

    // The lists of the documents at addresses ending in `final` (".../quelvara/residentes"), with
    // the index of the route that answers each.
    std::vector<std::pair<size_t, Json *>> listasEn(const QString &final)
    {
        // The empty visitor is there for its side effect: cadaObjeto copies the documents at fixed
        // addresses into `docs_`, where the loop below looks. The pointers returned lead into
        // those documents and hold as long as the lists are not replaced.
        cadaObjeto([](Json &) { });
        std::vector<std::pair<size_t, Json *>> listas;
        for (auto &[k, d] : docs_)
            if (k.section(QLatin1Char(' '), 1).endsWith(final))
                if (Json *items = lista(d))
                    listas.emplace_back(k.section(QLatin1Char(' '), 0, 0).toULongLong(), items);
        return listas;
    }

    // Seats resident `id` in bed `camaId` (none: takes them out of theirs), on the bed map, the
    // resident's records and the lines that name their bed; the map's counts follow.
    void ponerCama(const std::string &id, const std::optional<std::string> &camaId, bool sigueActivo = true)
    {
        std::string nombre;
        cadaObjeto([&](Json &o) {
            if (esId(o, id) && o.contains("cama_id") && o.contains("nombre"))
                nombre = texto(o, "nombre");
        });
        std::optional<std::string> etiqueta;
        cadaObjeto([&](Json &o) {
            if (!o.contains("camas") || !o["camas"].is_array())
                return;
            for (Json &c : o["camas"]) {
                // Freeing comes before seating inside the loop, so a resident sent to the bed they
                // already have is taken out and put back, and a move from one bed to another
                // leaves just the new one occupied.
                if (vale(c, "residente_id", id)) {
                    c["residente_id"] = nullptr;
                    c["residente"] = nullptr;
                }
                if (camaId && esId(c, *camaId)) {
                    c["residente_id"] = id;
                    c["residente"] = nombre;
                    // Room and bed together, for example "101 · Cama A". Having a label also means
                    // that the bed exists, which the later passes test.
                    etiqueta = texto(o, "nombre") + " · " + texto(c, "nombre");
                }
            }
        });
        const Json valorCama = camaId && etiqueta ? Json(*camaId) : Json();
        const Json valorEtiqueta = etiqueta ? Json(*etiqueta) : Json();
        cadaObjeto([&](Json &o) {
            if (esId(o, id) && o.contains("cama_id")) {
                o["cama_id"] = valorCama;
                o["cama"] = valorEtiqueta;
            } else if (vale(o, "residente_id", id) && o.contains("cama") && !o.contains("camas")) {
                o["cama"] = valorEtiqueta;
            }
        });
        // The map's list of residents without a bed: out when seated, in when left without one.
        cadaObjeto([&](Json &o) {
            if (!o.contains("sin_cama") || !o["sin_cama"].is_array())
                return;
            Json &lista = o["sin_cama"];
            // Any earlier entry goes first, so taking a bed away twice does not list the resident
            // twice.
            for (auto it = lista.begin(); it != lista.end();)
                it = esId(*it, id) ? lista.erase(it) : it + 1;
            // A discharged resident has no bed either, but must not appear among those waiting for
            // one; egresar passes `sigueActivo` as false for this.
            if (!etiqueta && sigueActivo)
                lista.push_back(Json {{"id", id}, {"nombre", nombre}});
        });
        contarCamas();
    }

    // Recounts from the beds instead of adding or subtracting, so it can run after any change. Two
    // rooms with 2 and 1 beds and one resident seated give "camas" 3 and "ocupadas" 1. The
    // "ocupadas" field is what tells the bed map from other documents with a "resumen".
    void contarCamas()
    {
        cadaObjeto([](Json &o) {
            if (!o.contains("resumen") || !o["resumen"].is_object() || !o["resumen"].contains("ocupadas")
                || !o.contains("data") || !o["data"].is_array())
                return;
            qint64 camas = 0;
            qint64 ocupadas = 0;
            for (const Json &h : o["data"])
                if (h.is_object() && h.contains("camas") && h["camas"].is_array())
                    for (const Json &c : h["camas"]) {
                        ++camas;
                        if (c.is_object() && c.contains("residente_id") && !c["residente_id"].is_null())
                            ++ocupadas;
                    }
            o["resumen"]["camas"] = camas;
            o["resumen"]["ocupadas"] = ocupadas;
        });
    }

    // The day's round counts what its doses say.
    void contarRonda()
    {
        cadaObjeto([](Json &o) {
            if (!o.contains("resumen") || !o["resumen"].is_object() || !o["resumen"].contains("dadas")
                || !o.contains("data") || !o["data"].is_array())
                return;
            qint64 dadas = 0, omitidas = 0, atrasadas = 0;
            for (const Json &t : o["data"]) {
                dadas += vale(t, "estado", "dada");
                omitidas += vale(t, "estado", "omitida");
                atrasadas += vale(t, "estado", "pendiente") && t.contains("atrasada") && t["atrasada"].is_boolean()
                             && t["atrasada"].get<bool>();
            }
            o["resumen"]["total"] = qint64(o["data"].size());
            o["resumen"]["dadas"] = dadas;
            o["resumen"]["omitidas"] = omitidas;
            o["resumen"]["atrasadas"] = atrasadas;
        });
    }

    // Moves resident `id` between the active and the discharged lists, with the record's discharge
    // fields set (a discharge) or cleared (a readmission).
    void egresar(const std::string &id, bool egresa, const Json &cuerpo)
    {
        // The bed is given up first, so the list item moved further down already shows no bed. A
        // readmission leaves the bed as it is, to be given by a write of its own.
        if (egresa)
            ponerCama(id, std::nullopt, false);
        const Json fecha = egresa ? Json(texto(cuerpo, "fecha") + "T00:00:00.000000Z") : Json();
        const Json motivo = egresa ? cuerpo.value("motivo", Json()) : Json();
        cadaObjeto([&](Json &o) {
            if (esId(o, id) && o.contains("egreso_at")) {
                o["egreso_at"] = fecha;
                o["motivo_egreso"] = motivo;
            }
        });
        std::optional<Json> item;
        const auto listas = listasEn(QStringLiteral("/quelvara/residentes"));
        for (const auto &[i, items] : listas) {
            // A list counts as the discharged one when its route's `query` asks for
            // estado=egresados; the others under this address count as active. For a discharge
            // this loop skips the discharged lists and takes the item out of the active ones.
            const bool egresados = rutas_[i].query.is_object() && vale(rutas_[i].query, "estado", "egresados");
            if (egresados == egresa)
                continue;
            for (auto it = items->begin(); it != items->end();)
                if (esId(*it, id)) {
                    item = *it;
                    it = items->erase(it);
                } else {
                    ++it;
                }
        }
        // Nothing to move, for instance when the discharge is sent a second time; going on would
        // need an item to insert.
        if (!item)
            return;
        for (const auto &[i, items] : listas) {
            const bool egresados = rutas_[i].query.is_object() && vale(rutas_[i].query, "estado", "egresados");
            // The mirror of the test above: these are the destination lists, and the item goes to
            // the front of each.
            if (egresados == egresa)
                items->insert(items->begin(), *item);
        }
    }

    // The number comes from the counter shared with rooms and items. A first room created with two
    // beds gives "hab-nueva-1", "cama-nueva-2" and "cama-nueva-3".
    Json nuevaCama(const std::string &nombre)
    {
        return Json {{"id", QStringLiteral("cama-nueva-%1").arg(++creados_).toStdString()},
                     {"nombre", nombre},
                     {"residente_id", nullptr},
                     {"residente", nullptr}};
    }

    // A write on an action address; false when `ruta` is none of them.
    bool accion(const QString &ruta, const Json &cuerpo)
    {
        // ".../quelvara/residentes/7/cama" gives the pieces "residentes", "7" and "cama". An
        // address without "/quelvara/" gives one empty piece, which matches none of the cases.
        const QStringList p = ruta.section(QStringLiteral("/quelvara/"), 1).split(QLatin1Char('/'));
        if (p.size() == 3 && p[0] == QLatin1String("residentes")) {
            const std::string id = p[1].toStdString();
            if (p[2] == QLatin1String("cama")) {
                const Json cama = cuerpo.value("cama_id", Json());
                // A null or missing "cama_id" takes the resident out of their bed.
                ponerCama(id, cama.is_string() ? std::optional<std::string>(cama.get<std::string>()) : std::nullopt);
                return true;
            }
            if (p[2] == QLatin1String("egreso") || p[2] == QLatin1String("reingreso")) {
                egresar(id, p[2] == QLatin1String("egreso"), cuerpo);
                return true;
            }
            return false;
        }
        if (p.size() == 1 && p[0] == QLatin1String("habitaciones")) {
            Json hab {{"id", QStringLiteral("hab-nueva-%1").arg(++creados_).toStdString()},
                      {"nombre", texto(cuerpo, "nombre")},
                      {"piso", cuerpo.value("piso", Json())},
                      {"camas", Json::array()}};
            const qint64 n = cuerpo.contains("camas") && cuerpo["camas"].is_number_integer() ? cuerpo["camas"].get<qint64>() : 0;
            // Beds are named by letter, so 3 gives "Cama A" to "Cama C", and the limit of 26 stops
            // at "Cama Z". A missing, zero or negative number makes a room without beds.
            for (qint64 k = 0; k < n && k < 26; ++k)
                hab["camas"].push_back(nuevaCama("Cama " + std::string(1, char('A' + k))));
            for (const auto &entrada : listasEn(QStringLiteral("/quelvara/habitaciones")))
                entrada.second->push_back(hab);
            contarCamas();
            return true;
        }
        if (p.size() == 3 && p[0] == QLatin1String("habitaciones") && p[2] == QLatin1String("camas")) {
            const std::string id = p[1].toStdString();
            cadaObjeto([&](Json &o) {
                if (esId(o, id) && o.contains("camas") && o["camas"].is_array())
                    o["camas"].push_back(nuevaCama(texto(cuerpo, "nombre")));
            });
            // The new bed is empty, but the map's total has to grow by it.
            contarCamas();
            return true;
        }
        if (p.size() != 3 || p[0] != QLatin1String("prescripciones"))
            return false;
        const std::string id = p[1].toStdString();
        if (p[2] == QLatin1String("suspender")) {
            // It leaves the round from today on; the record stays, no longer current.
            cadaObjeto([&](Json &o) {
                if (esId(o, id) && o.contains("vigente"))
                    o["vigente"] = false;
                if (o.contains("data") && o["data"].is_array())
                    for (auto it = o["data"].begin(); it != o["data"].end();)
                        it = vale(*it, "prescripcion_id", id) && vale(*it, "estado", "pendiente") ? o["data"].erase(it)
                                                                                                  : it + 1;
            });
            contarRonda();
            return true;
        }
        if (p[2] == QLatin1String("reponer")) {
            // Adds the units to the stock and works out the days it lasts, rounded down: 11 in
            // stock plus 20, at 2 per dose and 2 doses a day, gives 31 / 4 = 7 days.
            const double unidades = numero(cuerpo, "unidades");
            std::optional<qint64> dias;
            cadaObjeto([&](Json &o) {
                if (!esId(o, id) || !o.contains("stock_unidades"))
                    return;
                const double stock = numero(o, "stock_unidades") + unidades;
                o["stock_unidades"] = stock;
                const double porToma = numero(o, "unidades_por_toma");
                const size_t tomas = o.contains("horarios") && o["horarios"].is_array() ? o["horarios"].size() : 0;
                // Guards the division. Without a dose size or any times, `dias` stays empty and
                // the days shown elsewhere are not touched.
                if (porToma > 0 && tomas > 0) {
                    dias = qint64(stock / (porToma * double(tomas)));
                    o["dias_stock"] = *dias;
                }
            });
            // A second walk, because the round's lines can come before the prescription that the
            // days are computed from.
            if (dias)
                cadaObjeto([&](Json &o) {
                    if (vale(o, "prescripcion_id", id) && o.contains("dias_stock"))
                        o["dias_stock"] = *dias;
                });
            return true;
        }
        if (p[2] == QLatin1String("registrar")) {
            const std::string fecha = texto(cuerpo, "fecha");
            const std::string horario = texto(cuerpo, "horario");
            cadaObjeto([&](Json &o) {
                // A prescription has several doses, so the date and the time are needed to pick
                // one. A body without either matches no dose that has both filled in, and nothing
                // is recorded.
                if (vale(o, "prescripcion_id", id) && vale(o, "fecha", fecha) && vale(o, "horario", horario)
                    && o.contains("estado")) {
                    o["estado"] = cuerpo.value("estado", Json());
                    o["nota"] = cuerpo.value("nota", Json());
                    // A dose that has been dealt with is no longer late.
                    o["atrasada"] = false;
                }
            });
            contarRonda();
            return true;
        }
        return false;
    }

    // Filled by the constructor and not changed afterwards: the indices in the keys of `docs_` and
    // in the handlers point into it.
    std::vector<DataRoute> rutas_;
    std::map<QString, Json> docs_;
    // Holds paths without a route index, so a deletion covers each route that answers the address.
    QSet<QString> borradas_;
    QSet<QString> escritas_; // documents a POST made: they answer 200 whatever their route says
    int creados_ = 0;
};

} // namespace

// Returns false with a message in `error`, when given, if the folder is missing or empty or a file
// is wrong. On success `acceptedTokens`, when given, receives the tokens of all the files
// together.
bool loadRouteFiles(FakeService &service, const QString &folder, QString *error, QStringList *acceptedTokens)
{
    const QDir dir(folder);
    // The folder above the routes, from which "body_file" paths are taken: for "datos/rutas" it is
    // "datos".
    const QDir dataFolder(QFileInfo(dir.absolutePath()).dir());
    std::vector<DataRoute> routes;
    QSet<QString> tokens;
    // Sorted by name, since the order of the files decides which of two routes for the same
    // request wins.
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
                // The tokens of all the files go into one set, so a token declared in one file is
                // also accepted by the routes of another.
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
    auto memoria = std::make_shared<Memoria>(std::move(routes));
    const std::vector<DataRoute> &todas = memoria->rutas();
    // Runs from the last index down to 0; the test comes before the decrement, so the unsigned
    // index does not wrap round. With three routes it registers 2, 1, 0, and route 0, being the
    // latest, is asked first.
    for (size_t i = todas.size(); i-- > 0;) {
        const DataRoute route = todas[i];
        FakeRoute &added
                = service.on(route.method, route.path)
                          .onlyIf([route](const FakeRequest &r) { return conditionsHold(route, r); })
                          .handle([route, tokens, memoria, i](const FakeRequest &r) {
                              const auto token = r.bearerToken();
                              // Comes before any use of the memory, so a write without an accepted
                              // token changes nothing.
                              if (route.requiresToken && (!token || !tokens.contains(*token)))
                                  return FakeResponse::json(401, Json {{"message", "Unauthenticated."}});
                              // The request's method decides, not the route's, because a route
                              // declared with "*" takes them all. Methods not named here get the
                              // fixed response.
                              if (r.method == "GET")
                                  return memoria->leer(i, r);
                              if (r.method == "POST" || r.method == "PUT" || r.method == "PATCH"
                                  || r.method == "DELETE")
                                  return memoria->escribir(r, route.response);
                              return route.response;
                          });
        if (route.delayMs > 0)
            added.delay(std::chrono::milliseconds(route.delayMs));
    }
    if (acceptedTokens) {
        *acceptedTokens = QStringList(tokens.cbegin(), tokens.cend());
        // A QSet has no fixed order; sorting gives the caller the same list on each run.
        acceptedTokens->sort();
    }
    return true;
}

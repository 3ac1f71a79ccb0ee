/*
 * Keeps a shop in memory over a fake HTTP service, so that what a request writes shows in later
 * reads. DatosDemo reads the route files once, Tienda copies their records into collections,
 * accounts and stock movements, and instalar puts its handlers on the service. A request passes a
 * token check, then its handler reads and changes those shared maps directly; a refusal is thrown
 * as a Rechazo and becomes the answer. Sales, purchases and the various notes meet in the same
 * helpers for stock, balances and the register. A throw does not undo earlier changes, so checks
 * belong before the first change.
 */
#include "tienda_en_memoria.h"

#include "core/clock.h"
#include "fake_service.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSet>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

using Texto = std::string;

const QString kApi = QStringLiteral("/gestion/api");

// A write the shop refuses, as the service does: a status and a message for the person.
struct Rechazo
{
    // The HTTP status of the answer: 422 unless the thrower names another, such as 404 for an id
    // with no record or 400 for a body that is not an object.
    int status;
    Texto mensaje;
};

// Throws instead of returning an error, so a helper deep inside a sale can end the whole request;
// the wrapper made in Tienda::en catches it. Since it never returns, callers go on to use the
// checked value without an else branch.
[[noreturn]] void rechazar(Texto mensaje, int status = 422)
{
    throw Rechazo {status, std::move(mensaje)};
}

// Null stands for two cases: `o` is no object, or the key is missing. A key that is there with a
// JSON null gives a pointer to that null, which is how callers tell "set to nothing" from "not
// sent". The pointer leads into `o` and must not outlive it.
const Json *campo(const Json &o, const char *clave)
{
    if (!o.is_object())
        return nullptr;
    const auto it = o.find(clave);
    return it == o.end() ? nullptr : &*it;
}

// A missing key, a null and a number all give the empty text, so callers test for emptiness alone
// and cannot tell an absent field from a blank one.
Texto texto(const Json &o, const char *clave)
{
    const Json *v = campo(o, clave);
    return v && v->is_string() ? v->get<Texto>() : Texto();
}

// Takes whole JSON numbers and nothing else: 12 gives 12, while "12", 12.5, null and a missing key
// give none. Callers that add value_or(0) therefore treat a wrongly typed amount as zero.
std::optional<qint64> entero(const Json &o, const char *clave)
{
    const Json *v = campo(o, clave);
    return v && v->is_number_integer() ? std::optional<qint64>(v->get<qint64>()) : std::nullopt;
}

// Ids may be text or whole numbers in the data; 7 becomes "7", so both kinds can key the same
// maps. No usable id gives the empty text, which Coleccion::sembrar takes as "leave this out".
Texto idDe(const Json &o)
{
    const Json *v = campo(o, "id");
    if (v && v->is_string())
        return v->get<Texto>();
    return v && v->is_number_integer() ? v->dump() : Texto();
}

QString qs(const Texto &t)
{
    return QString::fromStdString(t);
}

// Qt writes a local time as ISO text without its offset. Converting it first to that same fixed
// offset keeps the clock reading and makes the text end in something like "-03:00", so a reader in
// another zone gets the right instant.
Texto ahora()
{
    const QDateTime t = appClock().now();
    return t.toOffsetFromUtc(t.offsetFromUtc()).toString(Qt::ISODate).toStdString();
}

// The day `dias` ahead, or back when negative, as year-month-day text without a time. Text of this
// shape sorts like the dates it names, and the check of a promotion's dates relies on that.
Texto dentroDeDias(qint64 dias)
{
    return appClock().now().date().addDays(dias).toString(Qt::ISODate).toStdString();
}

Texto hoy()
{
    return dentroDeDias(0);
}

// Quantities and prices come straight from requests, and signed overflow is undefined in C++. The
// builtin reports it instead, and the request is refused before a wrong amount is stored.
qint64 multiplicar(qint64 a, qint64 b)
{
    qint64 r = 0;
    if (__builtin_mul_overflow(a, b, &r))
        rechazar("El importe es demasiado grande.");
    return r;
}

// The same check for sums. It serves stock as well as money, so a stock count that would overflow
// is refused with the message about the amount.
qint64 sumar(qint64 a, qint64 b)
{
    qint64 r = 0;
    if (__builtin_add_overflow(a, b, &r))
        rechazar("El importe es demasiado grande.");
    return r;
}

// `parte` percent of `monto`, rounded.
qint64 porcentaje(qint64 monto, double parte)
{
    // std::round takes halves away from zero: 5 percent of 1250 is 62.5 and gives 63, and of -1250
    // gives -63. The product is made in double, so it cannot overflow as an integer would.
    const double r = std::round(double(monto) * parte / 100.0);
    // Written as a negated "less than" so that a NaN is refused too, as it fails every comparison.
    // The limit lies below the largest qint64, about 9.22e18, because converting a double beyond
    // that range is undefined.
    if (!(std::abs(r) < 9.0e18))
        rechazar("El importe es demasiado grande.");
    return qint64(r);
}

// Makes texts comparable without accents or case: form D splits a letter from its accent, the
// accent marks are dropped and the rest is case-folded, so "Ñandú" becomes "nandu". Both sides of
// a comparison must go through it.
QString plano(const QString &t)
{
    QString out;
    for (const QChar c : t.normalized(QString::NormalizationForm_D))
        if (c.category() != QChar::Mark_NonSpacing)
            out += c;
    return out.toCaseFolded();
}

// Whether one of the record's own texts or whole numbers holds `buscado` (already plain).
bool contiene(const Json &registro, const QString &buscado)
{
    // Looks at the top level alone: a customer's name nested inside a sale or an article inside
    // its lines is not found. Whole numbers match by their digits, so a search for 23 finds the
    // number 1234.
    for (const auto &item : registro.items()) {
        const Json &v = item.value();
        if ((v.is_string() && plano(qs(v.get<Texto>())).contains(buscado))
            || (v.is_number_integer() && QString::number(v.get<qint64>()).contains(buscado)))
            return true;
    }
    return false;
}

// The JSON body of a write: an object, or nothing at all.
Json cuerpoDe(const FakeRequest &r)
{
    // A null becomes an empty object because value() throws on anything that is not an object, and
    // handlers call it on the result freely. A list or a bare number is refused with 400.
    const Json cuerpo = r.json();
    if (cuerpo.is_null())
        return Json::object();
    if (!cuerpo.is_object())
        rechazar("El cuerpo debe ser un objeto JSON.", 400);
    return cuerpo;
}

// `cabeza`'s fields first, then `resto`'s.
Json primero(Json cabeza, const Json &resto)
{
    // The order settles clashes as well: update overwrites, so a key present in both keeps the
    // value of `resto`.
    cabeza.update(resto);
    return cabeza;
}

Texto idPedido(const FakeRequest &r)
{
    return r.params.value(QStringLiteral("id")).toStdString();
}

FakeResponse respuesta(const Json &cuerpo, int status = 200)
{
    return FakeResponse::json(status, cuerpo);
}

// ---- the demo data, as the route files give it ----

class DatosDemo
{
public:
    // Reads the files by name order, which matters when two routes share an address, since
    // cuerpo() returns the first one read. It stops at the first file it cannot use and leaves
    // what came before in the object, so the caller must drop the object on false. `error` must
    // not be null.
    bool leer(const QString &carpeta, QString *error)
    {
        const QDir dir(carpeta);
        const QStringList archivos = dir.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name);
        if (archivos.isEmpty()) {
            *error = carpeta + QStringLiteral(": no hay archivos de rutas");
            return false;
        }
        for (const QString &nombre : archivos) {
            QFile archivo(dir.filePath(nombre));
            if (!archivo.open(QIODevice::ReadOnly)) {
                *error = nombre + QStringLiteral(": no se puede leer");
                return false;
            }
            const QByteArray bytes = archivo.readAll();
            // With exceptions turned off, broken JSON gives a discarded value rather than a throw.
            // That value is no object, so campo() finds no "routes" in it and the check below
            // reports the file like any other of the wrong shape.
            const Json doc = Json::parse(bytes.constBegin(), bytes.constEnd(), nullptr, false);
            const Json *rutas = campo(doc, "routes");
            if (!rutas || !rutas->is_array()) {
                *error = nombre + QStringLiteral(": se espera un objeto con la lista «routes»");
                return false;
            }
            // The tokens of all the files end up in one set, so a token named in one file signs in
            // for the routes of the others too.
            for (const Json &t : doc.value("tokens", Json::array()))
                if (t.is_string())
                    tokens.insert(qs(t.get<Texto>()));
            for (const Json &ruta : *rutas) {
                const QString path = qs(texto(ruta, "path"));
                // Noted before the filter below, so an address counts as fixed whatever its method
                // is and even when its body is not kept. Tienda::en needs that to leave such
                // addresses to the route files.
                if (!path.contains(QLatin1Char('{')))
                    literales_.insert(path);
                // What is kept are bodies that can stand for stored data. An answer that depends
                // on the request's body, or one to a write, says nothing certain about what the
                // shop holds at the start.
                if (texto(ruta, "method") != "GET" || !campo(ruta, "body") || campo(ruta, "match_body"))
                    continue;
                entradas_.push_back(
                        {path, ruta.value("query", Json()), texto(ruta, "match_token"), ruta.at("body")});
            }
        }
        return true;
    }

    // The body of the first GET route read of `ruta` (below the API) with exactly `query` and no token.
    const Json *cuerpo(const QString &ruta, const Json &query = Json()) const
    {
        // The query must be equal as a whole: the default null finds a route declared without one,
        // and a list declared for {"page": "1"} is found just by asking for that same object. The
        // pointer leads into entradas_, which nothing changes after leer().
        for (const Entrada &e : entradas_)
            if (e.ruta == kApi + ruta && e.token.empty() && e.query == query)
                return &e.cuerpo;
        return nullptr;
    }

    // The list a GET route answers: the body itself when it is a list, its "data" otherwise.
    Json lista(const QString &ruta, const Json &query = Json()) const
    {
        // Gives a copy, and an empty list when the route is missing or has another shape, so the
        // seeding can loop over the result without asking whether the demo has that route.
        const Json *b = cuerpo(ruta, query);
        if (b && b->is_array())
            return *b;
        const Json *d = b ? campo(*b, "data") : nullptr;
        return d && d->is_array() ? *d : Json::array();
    }

    // The bodies of the fixed addresses right below `ruta` ("/ventas/ven-1", "/ventas/estadisticas").
    std::vector<const Json *> debajo(const QString &ruta) const
    {
        std::vector<const Json *> out;
        // The slash at the end keeps "/ventas" from taking in an address like "/ventas-x", and the
        // search for a second slash leaves out what lies deeper, such as
        // "/ventas/ven-1/notas-credito".
        const QString base = kApi + ruta + QLatin1Char('/');
        for (const Entrada &e : entradas_)
            if (e.ruta.startsWith(base) && !e.ruta.mid(base.size()).contains(QLatin1Char('/'))
                && e.token.empty() && e.query.is_null())
                out.push_back(&e.cuerpo);
        return out;
    }

    // Whether a route file answers this very address (not through a {pattern}).
    bool esLiteral(const QByteArray &ruta) const { return literales_.contains(QString::fromUtf8(ruta)); }

    // The name of the user a token signs in, as "/me" gives it.
    Texto usuario(const std::optional<QString> &token) const
    {
        // Tries three sources in turn: the "/me" route declared for this token, the "/me" route
        // that asks for no token, and the fixed name "Demo". A write therefore has a name to show
        // as its user even when the files declare no "/me".
        for (const Entrada &e : entradas_)
            if (e.ruta == kApi + QStringLiteral("/me") && token && e.token == token->toStdString())
                return texto(e.cuerpo, "name");
        const Json *me = cuerpo(QStringLiteral("/me"));
        return me ? texto(*me, "name") : Texto("Demo");
    }

    // The tokens that count as signed in. Tienda::en looks here on each request, and a token
    // missing from the set gets a 401.
    QSet<QString> tokens;

private:
    struct Entrada
    {
        // The full path, with the API prefix and any {pattern} left as written. In the fields
        // below, a null query means the route declares none, and an empty token means it answers
        // whoever asks.
        QString ruta;
        Json query;
        Texto token;
        Json cuerpo;
    };
    std::vector<Entrada> entradas_;
    QSet<QString> literales_;
};

// The records of one kind, by id; the listed ones in the service's order (newest first).
struct Coleccion
{
    // Ids of the listed records, first to last as a list answer gives them. `registros` may hold
    // more than these, but each id here must have its record there, since pagina() reads it with
    // at().
    std::vector<Texto> orden;
    // Holds the records themselves. A reference to a value stays valid when other records are
    // added, even if the table grows, and no record is ever removed, so a handler can keep one
    // while it creates others.
    std::unordered_map<Texto, Json> registros;

    bool tiene(const Texto &id) const { return registros.count(id) > 0; }
    // Adds a new record at the top of the list.
    Json &agregar(Json registro)
    {
        // Read before the record is moved into the map on the last line. The caller must bring an
        // id that is not listed yet: a repeated one would be listed twice over a single record.
        const Texto id = idDe(registro);
        orden.insert(orden.begin(), id);
        return registros[id] = std::move(registro);
    }
    // A record of the demo data: the list's items in their order; a detail replaces its item or,
    // with none, is kept out of the list (reachable by its address only).
    void sembrar(const Json &registro, bool listado)
    {
        const Texto id = idDe(registro);
        if (id.empty())
            return;
        // An id is listed on first sight, and a later item with the same id changes the record but
        // not its place. An id first seen as a detail stays off the list even if a list names it
        // later, so lists have to be seeded before details.
        if (listado && !tiene(id))
            orden.push_back(id);
        // The record is replaced whole, not merged: fields that only the earlier version had are
        // gone.
        registros[id] = registro;
    }
    // One above the highest number in use, counting unlisted records too; with 5 and 9 present the
    // next is 10, and an empty collection starts at 1. Gaps are not filled, and as records stay
    // when voided, a number is not given out again.
    qint64 proximoNumero() const
    {
        qint64 mayor = 0;
        for (const auto &[id, r] : registros)
            mayor = std::max(mayor, entero(r, "numero").value_or(0));
        return mayor + 1;
    }
    // An id of the kind "art-0010" that no record has.
    Texto nuevoId(const char *formato, qint64 desde) const
    {
        // Counts up from `desde` to the first free id: with "art-%04lld" and 10 it tries art-0010,
        // and if that is taken art-0011. `formato` must hold exactly one conversion for a long
        // long, because asprintf trusts it blindly.
        for (qint64 n = desde;; ++n) {
            const Texto id = QString::asprintf(formato, n).toStdString();
            if (!tiene(id))
                return id;
        }
    }
};

// Must be owned by a shared_ptr, since the installed routes share in that ownership and are what
// keeps the shop alive. Its members have no lock, so requests must be handled one at a time.
class Tienda : public std::enable_shared_from_this<Tienda>
{
public:
    // Fills the shop but installs nothing: shared_from_this() cannot be used while the object is
    // being built, so instalar() is a second step for once a shared_ptr owns it.
    explicit Tienda(DatosDemo demo) : demo_(std::move(demo)) { sembrar(); }
    void instalar(FakeService &s);

private:
    using Manejador = std::function<FakeResponse(const FakeRequest &)>;

    // ---- routes ----

    // A route of the shop: signed in only; a refusal becomes its answer. With `coleccion`, the {id}
    // of the address must be a record of it, or else the address must be none that a route file
    // answers on its own ("/ventas/estadisticas" is not a sale). With `cuando`, only the requests
    // it takes; the others go on to the route files.
    void en(FakeService &s, const char *metodo, const QByteArray &ruta, Manejador f,
            const char *coleccion = nullptr, std::function<bool(const FakeRequest &)> cuando = {})
    {
        // The handlers passed in capture a plain `this`. This strong reference, held by the route
        // itself, is what keeps that pointer valid for as long as the service has the route.
        auto self = shared_from_this();
        FakeRoute &route
                = s.on(metodo, kApi + QString::fromLatin1(ruta)).handle([self, f](const FakeRequest &r) {
                      const std::optional<QString> token = r.bearerToken();
                      // Asked before the handler runs, so a request without a known token gets its
                      // 401 before its body is read or anything is changed.
                      if (!token || !self->demo_.tokens.contains(*token))
                          return respuesta(Json {{"message", "Unauthenticated."}}, 401);
                      try {
                          // One place turns refusals into answers for all the routes. It catches
                          // Rechazo alone: an exception of the JSON library, as from get() on the
                          // wrong type, passes through, so handlers check a field's type before
                          // they use it that way.
                          return f(r);
                      } catch (const Rechazo &e) {
                          return respuesta(Json {{"message", e.mensaje}}, e.status);
                      }
                  });
        if (coleccion)
            route.onlyIf([self, c = Texto(coleccion)](const FakeRequest &r) {
                // Evaluated per request, so records made later count. A known sale id is taken;
                // "/ventas/estadisticas" is no record but is a fixed address, so it is left alone;
                // an id that is neither is taken as well, so that registro() can answer it with a
                // 404.
                return self->c_[c].tiene(idPedido(r)) || !self->demo_.esLiteral(r.path);
            });
        else if (cuando)
            route.onlyIf(std::move(cuando));
    }

    // The stored record itself, not a copy: writing to the result changes the shop. An unknown id
    // ends the request with 404, and handlers also call it for that check alone and drop the
    // result.
    Json &registro(const Texto &coleccion, const Texto &id)
    {
        Coleccion &c = c_[coleccion];
        const auto it = c.registros.find(id);
        if (it == c.registros.end())
            rechazar("No encontramos «" + id + "».", 404);
        return it->second;
    }

    // One page of a collection: everything is on page 1.
    Json pagina(const Texto &coleccion, const FakeRequest &r,
                const std::function<bool(const Json &)> &filtro = {})
    {
        const Coleccion &c = c_[coleccion];
        // The search text is made plain once here, as contiene() expects. An empty one, or one of
        // blanks, matches each record.
        const QString buscado = plano(r.queryValue(QStringLiteral("search")).trimmed());
        // A page that is not a number reads as 0 and is lifted to 1, as are negative ones.
        const int numero = std::max(
                1, r.hasQueryItem(QStringLiteral("page")) ? r.queryValue(QStringLiteral("page")).toInt() : 1);
        Json data = Json::array();
        for (const Texto &id : c.orden) {
            const Json &x = c.registros.at(id);
            if ((buscado.isEmpty() || contiene(x, buscado)) && (!filtro || filtro(x)))
                data.push_back(x);
        }
        // Counted before the data is emptied: page 2 of 30 matches answers no data, yet still a
        // total of 30 and a last page of 1, which tells the client to stop asking.
        const qint64 total = qint64(data.size());
        if (numero > 1)
            data = Json::array();
        return Json {{"data", std::move(data)}, {"current_page", numero}, {"last_page", 1}, {"total", total}};
    }

    // A creation: the client-made "id" of the body (or a new one of `formato`) names the record; a
    // repeat of a client-made id gets the first answer and `crear` does not run again.
    FakeResponse alta(const FakeRequest &r, const Texto &coleccion, const char *formato,
                      const std::function<Json(const Json &, const Texto &)> &crear)
    {
        const Json cuerpo = cuerpoDe(r);
        Texto id = texto(cuerpo, "id");
        // The key includes the collection, so the same client-made id can be used once for a sale
        // and once for a customer. Without an id in the body the key is never looked up or stored.
        const Texto clave = coleccion + '/' + id;
        if (!id.empty()) {
            // Must come before the look into the collection. After a first success the id may be
            // in both places, and the other order would refuse a plain repeat as a clash instead
            // of giving its first answer again.
            if (const auto it = primeras_.find(clave); it != primeras_.end())
                return it->second;
            // Reached when the id belongs to a record that no creation of this run made under that
            // id, such as one of the demo's.
            if (c_[coleccion].tiene(id))
                rechazar("Ya hay otro registro con el id «" + id + "».");
        } else {
            // Starts at the number of records plus one: with 9 articles the first try is art-0010.
            // nuevoId() goes on from there if that one is taken.
            id = c_[coleccion].nuevoId(formato, qint64(c_[coleccion].registros.size()) + 1);
        }
        // A refusal inside `crear` throws past the lines below, so nothing is remembered and the
        // client can correct the body and send the same id again.
        const FakeResponse hecha = respuesta(crear(cuerpo, id), 201);
        // What is kept is the answer as it was given. A repeat gets the record as first created,
        // even if it has been changed or voided since.
        if (!texto(cuerpo, "id").empty())
            primeras_.emplace(clave, hecha);
        return hecha;
    }

    Json usuario(const FakeRequest &r) const { return Json {{"name", demo_.usuario(r.bearerToken())}}; }

    // ---- stock, accounts, register ----

    void moverStock(const Json &lineas, int signo, const char *motivo, const Texto &nota,
                    const FakeRequest &r)
    {
        // `signo` is 1 for goods coming in and -1 for goods going out, over positive quantities: 3
        // units sold are stored as -3. A line needs no more than its article's id and its
        // quantity.
        for (const Json &l : lineas) {
            const Texto articulo = texto(l.value("articulo", Json::object()), "id");
            auto it = c_["articulos"].registros.find(articulo);
            const qint64 cantidad = signo * entero(l, "cantidad").value_or(0);
            // A line whose article the shop does not hold is passed over without a refusal, as
            // documents of the demo may name articles that its lists lack. A zero is skipped too,
            // so a fully returned line leaves no empty movement.
            if (it == c_["articulos"].registros.end() || cantidad == 0)
                continue;
            // An article without stock on record (a service) keeps none.
            if (const auto stock = entero(it->second, "stock_actual"))
                it->second["stock_actual"] = sumar(*stock, cantidad);
            // The movement is recorded even when the article has no stock count. A first movement
            // finds a null here, which has to become a list before anything is inserted.
            Json &movs = movimientosStock_[articulo];
            if (!movs.is_array())
                movs = Json::array();
            // Goes to the front, because the list is kept newest first. The counter is shared with
            // the account movements, so the ids are unique but not consecutive: the first movement
            // of a run could be mov-10001 and the next mov-10003.
            movs.insert(movs.begin(),
                        Json {{"id", "mov-" + std::to_string(10000 + ++contador_)},
                              {"cantidad", cantidad},
                              {"motivo", motivo},
                              {"nota", nota.empty() ? Json() : Json(nota)},
                              {"usuario", usuario(r)},
                              {"created_at", ahora()}});
        }
    }

    // `cuenta` is "clientes/<id>" or "proveedores/<id>"; `monto` raises the balance (a debt).
    void moverCuenta(const Texto &cuenta, const char *tipo, qint64 monto, const Json &nota,
                     const FakeRequest &r)
    {
        Json &c = cuentaDe(cuenta);
        // The sign carries the meaning: a sale on account of 9000 takes a balance of 1000 to
        // 10000, and a payment passed as -4000 brings it to 6000. The balance may go below zero,
        // which is credit.
        c["saldo"] = sumar(entero(c, "saldo").value_or(0), monto);
        Json mov {{"id", "ccm-" + std::to_string(++contador_)},
                  {"tipo", tipo},
                  {"monto", monto},
                  {"created_at", ahora()},
                  {"usuario", usuario(r)},
                  {"nota", nota}};
        // As the demo's accounts read: a customer's oldest first, a supplier's newest first.
        Json &movs = c["movimientos"];
        if (cuenta.starts_with("proveedores/"))
            movs.insert(movs.begin(), std::move(mov));
        else
            movs.push_back(std::move(mov));
    }

    Json &cuentaDe(const Texto &cuenta)
    {
        Json &c = cuentas_[cuenta];
        // An account comes into being on first use, at zero and without movements, so a new
        // customer needs no setup. The reference leads into the map and stays valid when other
        // accounts are added.
        if (!c.is_object())
            c = Json {{"saldo", 0}, {"movimientos", Json::array()}};
        return c;
    }

    Json verCuenta(const Texto &coleccion, const Texto &id)
    {
        // Comes first because it refuses an unknown id; cuentaDe() would otherwise create an
        // account for a holder that does not exist.
        const Json &titular = registro(coleccion, id);
        const Json &c = cuentaDe(coleccion + '/' + id);
        Json out {{"saldo", c.at("saldo")}};
        // The credit limit is part of a customer's answer alone; a supplier's has no such field.
        if (coleccion == "clientes")
            out["limite"] = titular.value("limite_cuenta_corriente", Json());
        const Json &movs = c.at("movimientos");
        out["movimientos"]
                = Json {{"data", movs}, {"current_page", 1}, {"last_page", 1}, {"total", movs.size()}};
        return out;
    }

    // Adds `monto` (signed) of a sale paid by `forma` to an open register's summary.
    void sumarACaja(const Texto &cajaId, const Texto &forma, qint64 monto)
    {
        // A closed or unknown register is left as it is, without a refusal. Voiding a sale after
        // its register was closed therefore does not alter the figures that the closing was worked
        // out from.
        const auto it = c_["cajas"].registros.find(cajaId);
        if (it == c_["cajas"].registros.end() || texto(it->second, "estado") != "abierta")
            return;
        Json &resumen = it->second["resumen"];
        static const std::map<Texto, const char *> totales {{"efectivo", "total_efectivo"},
                                                            {"tarjeta", "total_tarjeta"},
                                                            {"transferencia", "total_transferencia"},
                                                            {"mercado_pago", "total_mercado_pago"},
                                                            {"cuenta_corriente", "total_cuenta_corriente"}};
        // "ventas" is an amount here, not a count of sales. A form of payment outside the table
        // still adds to it and merely has no total of its own.
        resumen["ventas"] = sumar(entero(resumen, "ventas").value_or(0), monto);
        if (const auto t = totales.find(forma); t != totales.end())
            resumen[t->second] = sumar(entero(resumen, t->second).value_or(0), monto);
    }

    // A device of the shop, made on its first visit, seen now.
    Json &registrarDispositivo(const Texto &id, const Json &nombre)
    {
        Coleccion &dispositivos = c_["dispositivos"];
        // sembrar() puts the new device at the end of the list, where agregar() would put it at
        // the top. The null "desactivado_at" means it is active.
        if (!dispositivos.tiene(id))
            dispositivos.sembrar(Json {{"id", id},
                                       {"nombre", nombre},
                                       {"primera_vez_at", ahora()},
                                       {"ultima_vez_at", ahora()},
                                       {"desactivado_at", nullptr}},
                                 true);
        Json &d = dispositivos.registros.at(id);
        d["ultima_vez_at"] = ahora();
        // A visit that sends no name leaves the known one in place.
        if (nombre.is_string())
            d["nombre"] = nombre;
        return d;
    }

    // The empty text stands for "no open register", including for an empty or unknown device id,
    // so callers test for emptiness before they use the result.
    Texto cajaAbiertaDe(const Texto &dispositivo) const
    {
        const auto it = cajaAbierta_.find(dispositivo);
        return it == cajaAbierta_.end() ? Texto() : it->second;
    }

    // The register a movement or a closing is for: the one its "caja_id" names, which must be the
    // device's open one (a late or replayed write never lands on the next register); without the
    // field, the device's open register.
    Texto cajaDelPedido(const Texto &dispositivo, const Json &cuerpo) const
    {
        // With caja-0002 open, a body naming caja-0001 is refused and one without the field gets
        // caja-0002. When nothing is open and nothing is named the result is empty, and the caller
        // has to refuse that itself.
        const Texto abierta = cajaAbiertaDe(dispositivo);
        const Texto nombrada = texto(cuerpo, "caja_id");
        if (!nombrada.empty() && nombrada != abierta)
            rechazar("Esa caja no está abierta.");
        return abierta;
    }

    // ---- sales ----

    Json &articulo(const Texto &id)
    {
        // Answers 422 where registro() would give 404: the id comes from a line of the body, not
        // from the address asked for.
        if (!c_["articulos"].tiene(id))
            rechazar("No existe el artículo «" + id + "».");
        return c_["articulos"].registros.at(id);
    }

    // The lines a body asks for, with their articles: [{"articulo_id", "cantidad"[, "precio_unitario"]}].
    struct Pedido
    {
        // Leads to the stored article, so nothing is copied while a document is built. The two
        // values beside it come from the body; `precio` is empty when the line gave none.
        const Json *articulo;
        qint64 cantidad;
        std::optional<qint64> precio;
    };
    // Checks all the lines before the caller has changed anything, so one bad line refuses the
    // whole document. The same article may come in two lines, which stay two. `precioObligatorio`
    // is set for purchases, whose cost cannot be taken from the article.
    std::vector<Pedido> pedidos(const Json &cuerpo, bool precioObligatorio)
    {
        const Json *items = campo(cuerpo, "items");
        if (!items || !items->is_array() || items->empty())
            rechazar("Agregá al menos un artículo.");
        std::vector<Pedido> out;
        for (const Json &i : *items) {
            Pedido p {&articulo(texto(i, "articulo_id")), entero(i, "cantidad").value_or(0),
                      entero(i, "precio_unitario")};
            // A missing, fractional or quoted quantity was read as 0 above, so this one test
            // refuses those along with zero and negative ones.
            if (p.cantidad <= 0)
                rechazar("Cada cantidad debe ser un entero mayor que cero.");
            if ((precioObligatorio && !p.precio) || (p.precio && *p.precio < 0))
                rechazar("Cada línea necesita su precio unitario, sin signo.");
            out.push_back(p);
        }
        return out;
    }

    static qint64 precioVigente(const Json &a)
    {
        // Uses the stored price of the day when there is one, else the normal sale price, else 0.
        return entero(a, "precio_vigente").value_or(entero(a, "precio_venta").value_or(0));
    }

    // A line as the sales, delivery notes, quotes and purchases give it: the article's id and
    // description (its VAT rate for a sale's line), quantity, unit price and subtotal.
    static Json linea(const Json &articulo, qint64 cantidad, qint64 precio, bool conIva)
    {
        // A copy of what the article says at this moment, so that a later change of its
        // description leaves documents already written as they were.
        Json a {{"id", idDe(articulo)}, {"descripcion", texto(articulo, "descripcion")}};
        // The rate is copied into the line because comprobante() reads it from there; an article
        // without one counts as 21 percent.
        if (conIva)
            a["alicuota_iva"] = articulo.value("alicuota_iva", Json(21));
        return Json {{"articulo", std::move(a)},
                     {"cantidad", cantidad},
                     {"precio_unitario", precio},
                     {"subtotal", multiplicar(cantidad, precio)}};
    }

    static qint64 subtotalDe(const Json &lineas)
    {
        // Works from the stored subtotals rather than multiplying again, so the total agrees with
        // the lines as shown. No lines give 0.
        qint64 s = 0;
        for (const Json &l : lineas)
            s = sumar(s, entero(l, "subtotal").value_or(0));
        return s;
    }

    Json *cliente(const Texto &id)
    {
        // No customer is allowed and gives null, which callers read as an anonymous buyer; an id
        // that names nobody is refused instead of being treated as none.
        if (id.empty())
            return nullptr;
        if (!c_["clientes"].tiene(id))
            rechazar("No existe el cliente «" + id + "».");
        return &c_["clientes"].registros.at(id);
    }

    static double descuentoDe(const Json *cliente)
    {
        return cliente ? double(entero(*cliente, "porcentaje_descuento").value_or(0)) : 0.0;
    }

    // Registers a sale of `lineas` (a sale's lines without their ids): `cuerpo` gives "forma_pago",
    // "tipo_comprobante", "device_id" and "mp_order_id"; the discount is the customer's unless given.
    Json vender(const FakeRequest &r, const Json &cuerpo, const Texto &id, const Texto &clienteId,
                Json lineas, std::optional<qint64> descuento, bool mueveStock)
    {
        static const QSet<QString> formas {QStringLiteral("efectivo"), QStringLiteral("tarjeta"),
                                           QStringLiteral("transferencia"), QStringLiteral("mercado_pago"),
                                           QStringLiteral("cuenta_corriente")};
        const Texto forma = texto(cuerpo, "forma_pago");
        // Everything that can be refused about the payment is settled before a number is taken or
        // a record stored.
        if (!formas.contains(qs(forma)))
            rechazar("La forma de pago «" + forma + "» no existe.");
        const Json *comprador = cliente(clienteId);
        if (forma == "cuenta_corriente" && !comprador)
            rechazar("Para vender a cuenta corriente elegí un cliente.");
        Coleccion &ventas = c_["ventas"];
        const qint64 numero = ventas.proximoNumero();
        // A plain sale brings the id that alta() settled on. A conversion brings none, and the
        // sale is then named after its number, as ven-120 for number 120.
        const Texto nuevo = id.empty() ? ventas.nuevoId("ven-%lld", numero) : id;
        // Line ids are built from the sale's id and the position, such as "vi-ven-120-0". They
        // must be unique across all sales, because devueltas() looks for a line's id in all the
        // credit notes without asking for the sale.
        for (size_t k = 0; k < lineas.size(); ++k)
            lineas[k] = primero(Json {{"id", "vi-" + nuevo + "-" + std::to_string(k)}}, lineas[k]);
        const qint64 subtotal = subtotalDe(lineas);
        // The clamp keeps the total from going negative. With a subtotal of 10000 and a customer's
        // 10 percent the discount is 1000 and the total 9000; a given discount of 12000 is cut to
        // 10000 and the total is 0.
        const qint64 menos = std::clamp<qint64>(
                descuento.value_or(porcentaje(subtotal, descuentoDe(comprador))), 0, subtotal);
        const Texto tipo
                = texto(cuerpo, "tipo_comprobante").empty() ? "X" : texto(cuerpo, "tipo_comprobante");
        Json venta {{"id", nuevo},
                    {"numero", numero},
                    {"total", subtotal - menos},
                    {"subtotal", subtotal},
                    {"descuento", menos},
                    {"forma_pago", forma},
                    {"tipo_comprobante", tipo},
                    {"estado", "completada"},
                    {"created_at", ahora()},
                    {"vendedor", usuario(r)},
                    {"cliente",
                     comprador ? Json {{"id", clienteId}, {"nombre", texto(*comprador, "nombre")}} : Json()},
                    {"motivo_anulacion", nullptr},
                    {"anulada_at", nullptr},
                    {"point_cobro",
                     texto(cuerpo, "mp_order_id").empty() ? Json() : Json {{"estado", "aprobado"}}},
                    {"comprobante_arca", nullptr},
                    {"items", std::move(lineas)}};
        // Has to wait until the sale is put together, as the voucher is worked out from its total
        // and lines, and comes before it is stored so that the record is complete. Other types can
        // get their voucher later through "/facturar".
        if (tipo == "F")
            venta["comprobante_arca"] = comprobante(venta);
        // Refers to the stored record, as `venta` and `lineas` have been moved from by now.
        const Json &hecha = ventas.agregar(std::move(venta));
        // The id is kept rather than the amounts, so the statistics look at the sale as it stands
        // when asked and can leave it out once voided.
        ventasDelDia_.push_back(nuevo);
        const Texto nota = "Venta #" + std::to_string(numero);
        // False when the goods have already left with a delivery note; moving them again would
        // count them twice.
        if (mueveStock)
            moverStock(hecha.at("items"), -1, "Venta", nota, r);
        // The debt is the total after the discount. The check at the top made sure that there is a
        // customer to charge.
        if (forma == "cuenta_corriente")
            moverCuenta("clientes/" + clienteId, "venta", hecha.at("total").get<qint64>(), nota, r);
        // A sale from a device without an open register goes through and is in no register.
        // Otherwise the register is remembered by sale, so a void goes back to that one even if
        // the device has opened another since.
        if (const Texto caja = cajaAbiertaDe(texto(cuerpo, "device_id")); !caja.empty()) {
            sumarACaja(caja, forma, hecha.at("total").get<qint64>());
            cajaDeVenta_[nuevo] = caja;
        }
        return hecha;
    }

    // Units of a sale's line already given back by credit notes.
    qint64 devueltas(const Texto &lineaId)
    {
        // Adds up over all the credit notes, since a line may be returned in parts: notes of 2 and
        // 1 units for the same line give 3. Line ids are unique across sales, so no other sale's
        // returns get in.
        qint64 n = 0;
        for (const auto &[id, nc] : c_["notas-credito"].registros)
            for (const Json &l : nc.value("items", Json::array()))
                if (texto(l, "venta_item_id") == lineaId)
                    n += entero(l, "cantidad").value_or(0);
        return n;
    }

    // The electronic voucher of a sale, authorised at once, shaped as the demo's.
    Json comprobante(const Json &venta)
    {
        const qint64 total = venta.at("total").get<qint64>();
        // Guards the division further down: a sale of lines priced at zero has a subtotal of 0.
        const qint64 subtotal = std::max<qint64>(1, venta.at("subtotal").get<qint64>());
        std::map<double, qint64> porAlicuota;
        for (const Json &l : venta.at("items")) {
            const Json alicuota = l.at("articulo").value("alicuota_iva", Json(21));
            // The rate may come as a number or as text such as "10.5"; anything else counts as 21.
            // Lines are grouped by the value read, so 21 and "21" fall into the same group.
            const double tasa = alicuota.is_string() ? qs(alicuota.get<Texto>()).toDouble()
                    : alicuota.is_number()           ? alicuota.get<double>()
                                                     : 21.0;
            porAlicuota[tasa] += l.at("subtotal").get<qint64>();
        }
        Json detalle = Json::array();
        qint64 neto = 0;
        for (const auto &[tasa, monto] : porAlicuota) {
            // The sale's discount is spread over the rates in proportion, and the net is then
            // taken out of a price that includes the tax. With one line of 12100 at 21 percent and
            // a total of 10890, the charged part is 10890, the base 10890 * 100 / 121 = 9000 and
            // the tax 1890.
            const qint64 cobrado = qint64(std::llround(double(monto) * double(total) / double(subtotal)));
            const qint64 base = qint64(std::llround(double(cobrado) * 100.0 / (100.0 + tasa)));
            neto += base;
            detalle.push_back(Json {{"alicuota", tasa}, {"base", base}, {"importe", cobrado - base}});
        }
        // Starts from a voucher of the demo, so that fields not worked out here, such as its
        // letter and type, are there in the answer.
        Json c = plantillaComprobante_;
        // Taken once per voucher, so a caller must not come here for a sale that already has an
        // authorised one.
        const qint64 numero = ++ultimaFactura_;
        const qint64 punto = entero(c, "punto_venta").value_or(1);
        // The fields of this sale overwrite the template's. Point of sale 1 and number 42 read as
        // "0001-00000042". The tax is the total less the net, so those two add up to the total
        // however the bases were rounded.
        c.update(Json {{"id", "cae-" + idDe(venta)},
                       {"estado", "autorizado"},
                       {"punto_venta", punto},
                       {"numero", numero},
                       {"numero_completo", QString::asprintf("%04lld-%08lld", punto, numero).toStdString()},
                       {"fecha", hoy()},
                       {"cae_vence", dentroDeDias(10)},
                       {"importe_total", total},
                       {"importe_neto", neto},
                       {"importe_iva", total - neto},
                       {"iva_detalle", std::move(detalle)}});
        return c;
    }

    // A sale made from a delivery note's or a quote's lines, at their prices and discount.
    Json convertir(const FakeRequest &r, const Json &origen, bool mueveStock)
    {
        const Json *items = campo(origen, "items");
        if (!items || !items->is_array() || items->empty())
            rechazar("No tiene líneas que vender.");
        Json lineas = Json::array();
        for (const Json &l : *items) {
            const Texto art = texto(l.at("articulo"), "id");
            // Prefers the shop's present record, which knows the VAT rate that notes and quotes
            // leave out of their lines. When the shop does not hold the article, what the line
            // says of it must do. Quantity and price come from the line either way.
            const Json &a = c_["articulos"].tiene(art) ? c_["articulos"].registros.at(art) : l.at("articulo");
            lineas.push_back(
                    linea(a, l.at("cantidad").get<qint64>(), l.at("precio_unitario").get<qint64>(), true));
        }
        const Json *cli = campo(origen, "cliente");
        const Texto clienteId = cli ? texto(*cli, "id") : Texto();
        // The request's body gives the form of payment and the device. The discount goes over as
        // the amount agreed on the document, so a change of the customer's percentage since then
        // has no effect; a document without one gets the customer's.
        return vender(r, cuerpoDe(r), Texto(), clienteId, std::move(lineas), entero(origen, "descuento"),
                      mueveStock);
    }

    // ---- the starting point ----

    void sembrar();

    // Stays in use after the seeding: each request checks its token here, and addresses are
    // compared with the fixed ones.
    DatosDemo demo_;
    // The records by kind, under the names used in the addresses, apart from "cajas" and
    // "movimientos-caja". Asking for a name not seen before makes an empty collection, and adding
    // one leaves references to the others valid.
    std::map<Texto, Coleccion> c_;
    std::map<Texto, Json> cuentas_; // "clientes/<id>", "proveedores/<id>": {"saldo", "movimientos"}
    std::map<Texto, Json> movimientosStock_; // by article, newest first
    std::map<Texto, Json> estadisticasCliente_; // the demo's, by customer
    Json estadisticasVentas_; // the demo's
    std::vector<Texto> ventasDelDia_; // this run's sales, for the statistics
    std::map<Texto, Texto> cajaDeVenta_; // sale → the register it went into
    std::map<Texto, Texto> cajaAbierta_; // device → its open register
    Texto cajaDeLaDemo_; // the demo's open register, until a device takes it
    std::set<Texto> historialDeLaDemo_; // the sales of the demo's customer history
    std::map<Texto, FakeResponse> primeras_; // "<collection>/<client-made id>" → the first answer
    std::map<Texto, Texto> nombresPermiso_; // slug → name, for permissions and roles
    // The fields that a new voucher starts from; after seeding it is never null.
    Json plantillaComprobante_;
    // The shop's own details as a demo quote shows them, put on new quotes. It stays null when no
    // quote of the demo has them, and new quotes then go without.
    Json plantillaComercio_;
    // The highest voucher number in use. comprobante() raises it before each use.
    qint64 ultimaFactura_ = 0;
    // Shared by stock and account movements, which tell themselves apart by the prefix of their
    // ids.
    int contador_ = 0;
};

// Records come first, because accounts, stock movements, registers and vouchers are all found by
// going through them. It refuses nothing: whatever the demo lacks is left empty or gets a default.
void Tienda::sembrar()
{
    struct Fuente
    {
        const char *coleccion;
        const char *ruta;
        Json query;
    };
    // The number is text here because the query is compared as the route files write it; a plain 1
    // would not be equal and the list would come out empty.
    const Json pagina1 {{"page", "1"}};
    const Fuente fuentes[] = {{"articulos", "/articulos", Json()},
                              {"clientes", "/clientes", Json()},
                              {"proveedores", "/proveedores", Json()},
                              {"compras", "/compras", pagina1},
                              {"ventas", "/ventas", Json()},
                              {"notas-credito", "/notas-credito", Json()},
                              {"remitos", "/remitos", pagina1},
                              {"presupuestos", "/presupuestos", Json()},
                              {"empleados", "/empleados", Json()},
                              {"cajas", "/caja/historial", Json()},
                              {"dispositivos", "/dispositivos", Json()}};
    for (const Fuente &f : fuentes) {
        Coleccion &c = c_[f.coleccion];
        // The list goes first to fix the order, then the details fill in the records it named. The
        // other way round, those records would be kept off the list.
        for (const Json &item : demo_.lista(QString::fromLatin1(f.ruta), f.query))
            c.sembrar(item, true);
        for (const Json *detalle : demo_.debajo(QString::fromLatin1(f.ruta)))
            c.sembrar(*detalle, false); // items without an id ("/ventas/estadisticas") are left out
    }
    // If the history already lists this register its fields are replaced where it stands;
    // otherwise it is added at the end of the list.
    if (const Json *actual = demo_.cuerpo(QStringLiteral("/caja/actual")))
        c_["cajas"].sembrar(*actual, true);
    // The demo's history of a customer (one list, answered for any customer): its sales, kept out of
    // the list of sales as the demo has them, are the customer's its names.
    for (const Json &v : demo_.lista(QStringLiteral("/clientes/{id}/ventas"))) {
        c_["ventas"].sembrar(v, false);
        historialDeLaDemo_.insert(idDe(v));
    }

    for (const char *tipo : {"clientes", "proveedores"}) {
        for (const auto &[id, r] : c_[tipo].registros) {
            const QString base = QLatin1Char('/') + QLatin1String(tipo) + QLatin1Char('/') + qs(id);
            if (const Json *cc = demo_.cuerpo(base + QStringLiteral("/cuenta-corriente"))) {
                const Json *pagina = campo(*cc, "movimientos");
                const Json *movs = pagina ? campo(*pagina, "data") : nullptr;
                // The inner brackets matter: `tipo` is a plain character pointer, and adding '/'
                // to it directly would move the pointer instead of joining text. The key must have
                // the same form that moverCuenta() is given, "clientes/<id>".
                cuentas_[tipo + ('/' + id)] = Json {{"saldo", entero(*cc, "saldo").value_or(0)},
                                                    {"movimientos", movs ? *movs : Json::array()}};
            }
            if (const Json *e = demo_.cuerpo(base + QStringLiteral("/estadisticas")))
                estadisticasCliente_[id] = *e;
        }
    }
    // An article with no movements in the demo gets an empty list here.
    for (const auto &[id, r] : c_["articulos"].registros)
        movimientosStock_[id]
                = demo_.lista(QStringLiteral("/articulos/") + qs(id) + QStringLiteral("/movimientos"));
    if (const Json *e = demo_.cuerpo(QStringLiteral("/ventas/estadisticas")))
        estadisticasVentas_ = *e;

    // The registers open on the demo's devices, and the one the demo answers as "this device's".
    Coleccion &cajas = c_["cajas"];
    for (auto &[id, d] : c_["dispositivos"].registros) {
        // Copied out, not referred to, because the field is erased from the device at the end of
        // the loop.
        const Json abierta = d.value("caja_abierta", Json());
        if (abierta.is_object() && !idDe(abierta).empty()) {
            const Json resumen = abierta.value("resumen", Json::object());
            // A register known from the history keeps its fuller record. Just one that nothing
            // else mentions is put together from the little that the device says of it.
            if (!cajas.tiene(idDe(abierta)))
                cajas.agregar(Json {{"id", idDe(abierta)},
                                    {"monto_inicial", entero(resumen, "monto_inicial").value_or(0)},
                                    {"monto_final_declarado", nullptr},
                                    {"monto_final_calculado", nullptr},
                                    {"diferencia", nullptr},
                                    {"estado", "abierta"},
                                    {"cerrada_at", nullptr},
                                    {"usuario", nullptr},
                                    {"nombre_dispositivo", d.value("nombre", Json())},
                                    {"resumen", resumen},
                                    {"abierta_at", abierta.value("abierta_at", Json())}});
            cajaAbierta_[id] = idDe(abierta);
        }
        // Whether a device has an open register is worked out from cajaAbierta_ at each reading.
        // Leaving the demo's copy in the record would give the same fact two homes, and this one
        // would not follow an opening or a closing.
        d.erase("tiene_caja_abierta");
        d.erase("caja_abierta");
    }
    // A register that the demo shows as closed is nobody's to take, so the field stays empty.
    if (const Json *actual = demo_.cuerpo(QStringLiteral("/caja/actual"));
        actual && texto(*actual, "estado") == "abierta")
        cajaDeLaDemo_ = idDe(*actual);
    // If one of the demo's devices already has this register, it is not offered to a newcomer: two
    // devices would otherwise write to the same drawer.
    for (const auto &[dispositivo, caja] : cajaAbierta_)
        if (caja == cajaDeLaDemo_)
            cajaDeLaDemo_.clear();

    for (const auto &[id, v] : c_["ventas"].registros) {
        const Json c = v.value("comprobante_arca", Json());
        if (texto(c, "estado") == "autorizado") {
            // The highest number over all authorised vouchers, so that the next one carries on
            // from the demo's. The template is whichever is met first, and the map has no set
            // order, so it need not be the latest.
            ultimaFactura_ = std::max(ultimaFactura_, entero(c, "numero").value_or(0));
            if (plantillaComprobante_.is_null())
                plantillaComprobante_ = c;
        }
    }
    // Without an authorised voucher in the demo, a minimal one takes its place, so that
    // comprobante() has an object to update.
    if (plantillaComprobante_.is_null())
        plantillaComprobante_ = Json {{"letra", "B"},
                                      {"tipo", 6},
                                      {"nombre_tipo", "Factura B"},
                                      {"punto_venta", 1},
                                      {"ambiente", "homologacion"}};
    for (const auto &[id, p] : c_["presupuestos"].registros)
        if (const Json *comercio = campo(p, "comercio"); comercio && comercio->is_object())
            plantillaComercio_ = *comercio;
    // Employees are where the demo gives a readable name for a slug. Roles and permissions share
    // one map, so a slug used for both has one name.
    for (const auto &[id, e] : c_["empleados"].registros)
        for (const char *lista : {"roles", "permissions"})
            for (const Json &p : e.value(lista, Json::array()))
                nombresPermiso_[texto(p, "slug")] = texto(p, "name");
}

// Needs a shared_ptr that owns the shop, as each route takes a share in it. It belongs after the
// loading of the route files, whose answers for the same addresses then stand behind the ones
// added here.
void Tienda::instalar(FakeService &s)
{
    // The service answers the latest route that matches: each {id} pattern goes before the fixed
    // addresses that share its shape ("/ventas/{id}" before "/ventas/estadisticas").

    // ---- plain records: list, detail, creation, change ----
    struct Simple
    {
        // Names both the collection and the address, so "clientes" is served at "/clientes".
        const char *coleccion;
        // A format for nuevoId(), used when the client sends no id of its own.
        const char *formatoId;
        Json plantilla; // the fields a new record has, the body's over them
    };
    const Simple simples[] = {
            {"clientes", "cli-%04lld",
             Json {{"nombre", ""},
                   {"dni_cuit", nullptr},
                   {"condicion_iva", "consumidor_final"},
                   {"direccion", nullptr},
                   {"telefono", nullptr},
                   {"email", nullptr},
                   {"zona", nullptr},
                   {"porcentaje_descuento", 0},
                   {"activo", true},
                   {"limite_cuenta_corriente", nullptr}}},
            {"proveedores", "prov-%02lld",
             Json {{"nombre", ""},
                   {"cuit", nullptr},
                   {"contacto", nullptr},
                   {"direccion", nullptr},
                   {"telefono", nullptr},
                   {"email", nullptr},
                   {"activo", true}}},
            {"articulos", "art-%04lld",
             Json {{"descripcion", ""},
                   {"codigo_barras", nullptr},
                   {"codigo_interno", nullptr},
                   {"marca", nullptr},
                   {"rubro", nullptr},
                   {"imagen_url", nullptr},
                   {"precio_costo", 0},
                   {"precio_venta", 0},
                   {"precio_promocional", nullptr},
                   {"promocion_desde", nullptr},
                   {"promocion_hasta", nullptr},
                   {"stock_actual", 0},
                   {"stock_minimo", nullptr},
                   {"alicuota_iva", 21},
                   {"activo", true}}},
    };
    // An article's price of the day: the promotional one within its dates.
    const auto vigente = [](Json &a) {
        const auto promo = entero(a, "precio_promocional");
        // The first ten characters leave the date when a time follows it. Dates are compared as
        // text, both end days count as within the promotion, and a missing end leaves that side
        // open.
        const Texto desde = texto(a, "promocion_desde").substr(0, 10);
        const Texto hasta = texto(a, "promocion_hasta").substr(0, 10);
        const bool enPromo = promo && (desde.empty() || desde <= hoy()) && (hasta.empty() || hoy() <= hasta);
        // Worked out when an article is created or changed and stored with it; sales and notes
        // read the stored value through precioVigente().
        a["precio_vigente"] = enPromo ? *promo : entero(a, "precio_venta").value_or(0);
        a["promocion_vigente"] = enPromo;
    };
    const auto nombreObligatorio = [](const Json &r) {
        // The template decides which field is asked for: articles have a "descripcion" and no
        // name, the other two kinds a "nombre". A text of blanks counts as missing.
        const char *clave = r.contains("descripcion") ? "descripcion" : "nombre";
        if (qs(texto(r, clave)).trimmed().isEmpty())
            rechazar(Texto("Completá ") + (r.contains("descripcion") ? "la descripción." : "el nombre."));
    };
    for (const Simple &t : simples) {
        // Copied for the handlers to capture, since the table they come from is local to this
        // function and is gone by the time a request arrives.
        const Texto col = t.coleccion;
        const QByteArray base = QByteArray("/") + t.coleccion;
        en(s, "GET", base, [this, col](const FakeRequest &r) { return respuesta(pagina(col, r)); });
        en(
                s, "GET", base + "/{id}",
                [this, col](const FakeRequest &r) { return respuesta(registro(col, idPedido(r))); },
                t.coleccion);
        // The default capture copies the helper lambdas and the template into the handler, which
        // outlives this function. The format is a pointer to a literal, so copying the pointer is
        // enough.
        en(s, "POST", base, [=, this, plantilla = t.plantilla, formato = t.formatoId](const FakeRequest &r) {
            return alta(r, col, formato, [&](const Json &cuerpo, const Texto &id) {
                // The template first, then the body over it: a new customer sent as just a name
                // still has all the fields that a client may read. Keys that the template does not
                // know are stored as well.
                Json nuevo = primero(Json {{"id", id}}, plantilla);
                for (const auto &item : cuerpo.items())
                    if (item.key() != "id" && item.key() != "stock_inicial" && item.key() != "device_id")
                        nuevo[item.key()] = item.value();
                // The opening stock goes straight into the count, without a stock movement, and
                // wins over a "stock_actual" sent in the same body. Other kinds of record drop the
                // field.
                if (const auto inicial = entero(cuerpo, "stock_inicial"); inicial && col == "articulos")
                    nuevo["stock_actual"] = *inicial;
                // Checked on the finished record and before it is stored, so a refusal leaves no
                // trace and the client's id stays free.
                nombreObligatorio(nuevo);
                if (col == "articulos")
                    vigente(nuevo);
                return c_[col].agregar(std::move(nuevo));
            });
        });
        en(
                s, "PUT", base + "/{id}",
                [=, this](const FakeRequest &r) {
                    // The change is made on a copy, which replaces the record at the end. A
                    // refusal by the name check therefore leaves the stored one as it was. The
                    // count of stock is not open to this route; it goes through the stock
                    // movements.
                    Json cambiado = registro(col, idPedido(r));
                    for (const auto &item : cuerpoDe(r).items())
                        if (item.key() != "id" && item.key() != "stock_inicial"
                            && item.key() != "stock_actual")
                            cambiado[item.key()] = item.value();
                    // Runs on the merged record, so a change that does not mention the name passes
                    // on the strength of the one already there, and one that blanks it is refused.
                    nombreObligatorio(cambiado);
                    if (col == "articulos")
                        vigente(cambiado);
                    return respuesta(registro(col, idPedido(r)) = std::move(cambiado));
                },
                t.coleccion);
    }

    // ---- customers and suppliers: accounts, payments, their sales and purchases ----
    for (const char *tipo : {"clientes", "proveedores"}) {
        const Texto col = tipo;
        const QByteArray base = QByteArray("/") + tipo + "/{id}";
        en(
                s, "GET", base + "/cuenta-corriente",
                [this, col](const FakeRequest &r) { return respuesta(verCuenta(col, idPedido(r))); }, tipo);
        en(
                s, "POST", base + "/pagos",
                [this, col](const FakeRequest &r) {
                    const Texto id = idPedido(r);
                    // Called for its refusal alone: a payment to an unknown id must not create an
                    // account.
                    registro(col, id);
                    const Json cuerpo = cuerpoDe(r);
                    const auto monto = entero(cuerpo, "monto");
                    if (!monto)
                        rechazar("Indicá el monto del pago.");
                    // Passed on with its sign turned, since a positive movement is a debt: a
                    // payment of 300 takes a balance of 1000 to 700. The same holds for money owed
                    // to a supplier.
                    moverCuenta(col + '/' + id, "pago", -*monto, cuerpo.value("nota", Json()), r);
                    return respuesta(Json {{"saldo", cuentaDe(col + '/' + id).at("saldo")}}, 201);
                },
                tipo);
    }
    en(
            s, "GET", "/clientes/{id}/ventas",
            [this](const FakeRequest &r) {
                // The customer's sales, newest first: those of the list and of the demo's history,
                // which name the customer only by name.
                const Json &c = registro("clientes", idPedido(r));
                // A set, so a sale that is both in the list and in the history is counted once.
                std::set<Texto> consideradas(historialDeLaDemo_);
                consideradas.insert(c_["ventas"].orden.cbegin(), c_["ventas"].orden.cend());
                std::vector<std::pair<QDateTime, const Json *>> suyas;
                for (const Texto &id : consideradas) {
                    const Json &v = c_["ventas"].registros.at(id);
                    const Json cli = v.value("cliente", Json());
                    // The id decides when the sale has one. The name is compared only for sales
                    // that name a customer without an id, and never when that name is empty, or
                    // nameless sales would go to a nameless customer.
                    if (texto(cli, "id") == idPedido(r)
                        || (texto(cli, "id").empty() && !texto(cli, "nombre").empty()
                            && texto(cli, "nombre") == texto(c, "nombre")))
                        suyas.emplace_back(QDateTime::fromString(qs(texto(v, "created_at")), Qt::ISODate),
                                           &v);
                }
                std::sort(suyas.begin(), suyas.end(), [](const auto &a, const auto &b) {
                    // Compares instants rather than texts, so times written with different offsets
                    // fall in the right order. Sales whose time cannot be read go last, which also
                    // keeps the order consistent, as std::sort requires.
                    return a.first.isValid() != b.first.isValid() ? a.first.isValid() : a.first > b.first;
                });
                Json data = Json::array();
                for (const auto &[cuando, v] : suyas)
                    data.push_back(*v);
                return respuesta(
                        Json {{"data", data}, {"current_page", 1}, {"last_page", 1}, {"total", data.size()}});
            },
            "clientes");
    en(
            s, "GET", "/clientes/{id}/estadisticas",
            [this](const FakeRequest &r) {
                const Texto id = idPedido(r);
                registro("clientes", id);
                const Json cero {{"total", 0}, {"cantidad", 0}};
                // Starts from a copy of the demo's figures, or from zeros for a customer without
                // any, and adds this run's sales on each request. Nothing is stored back, so
                // asking twice does not count a sale twice.
                Json e = estadisticasCliente_.count(id) ? estadisticasCliente_.at(id)
                                                        : Json {{"hoy", cero}, {"mes", cero}, {"anio", cero}};
                for (const Texto &v : ventasDelDia_) {
                    const Json &venta = c_["ventas"].registros.at(v);
                    if (texto(venta, "estado") == "anulada"
                        || texto(venta.value("cliente", Json()), "id") != id)
                        continue;
                    // The sales counted here were made while the program ran, and each goes into
                    // all three periods.
                    for (const char *periodo : {"hoy", "mes", "anio"}) {
                        Json &p = e[periodo];
                        p["total"] = entero(p, "total").value_or(0) + venta.at("total").get<qint64>();
                        p["cantidad"] = entero(p, "cantidad").value_or(0) + 1;
                    }
                }
                return respuesta(e);
            },
            "clientes");
    en(
            s, "GET", "/proveedores/{id}/compras",
            [this](const FakeRequest &r) {
                // Separates a supplier without purchases, who gets an empty page, from one that
                // does not exist, who gets a 404.
                registro("proveedores", idPedido(r));
                return respuesta(pagina("compras", r, [id = idPedido(r)](const Json &c) {
                    return texto(c, "proveedor_id") == id;
                }));
            },
            "proveedores");

    // ---- articles: stock and prices ----
    en(
            s, "GET", "/articulos/{id}/movimientos",
            [this](const FakeRequest &r) {
                registro("articulos", idPedido(r));
                // An article made in this run has no entry yet; the null that this creates is
                // answered as an empty list.
                const Json &movs = movimientosStock_[idPedido(r)];
                return respuesta(Json {{"data", movs.is_array() ? movs : Json::array()}});
            },
            "articulos");
    en(
            s, "POST", "/articulos/{id}/ajustar-stock",
            [this](const FakeRequest &r) {
                const Json &a = registro("articulos", idPedido(r));
                const Json cuerpo = cuerpoDe(r);
                const auto cantidad = entero(cuerpo, "cantidad");
                // A zero is refused here because moverStock() would pass over it in silence and
                // the answer would claim an adjustment.
                if (!cantidad || *cantidad == 0)
                    rechazar("Indicá cuántas unidades entran o salen.");
                // A line cut down to what moverStock() reads. The quantity has its own sign, 5 for
                // units found and -5 for units lost, so it goes with a factor of 1.
                Json linea {{"articulo", Json {{"id", idDe(a)}}}, {"cantidad", *cantidad}};
                moverStock(Json::array({linea}), 1, "Ajuste", texto(cuerpo, "nota"), r);
                return respuesta(Json {{"message", "Stock ajustado"}});
            },
            "articulos");
    // A code of no article of the shop goes on to the demo's catalogue suggestions.
    const auto conCodigo = [this](const FakeRequest &r) -> const Json * {
        // Goes through the listed articles in order and returns the first with this code, or null.
        // It leads into the collection, so the result is for use within the same request.
        const Texto codigo = r.params.value(QStringLiteral("codigo")).toStdString();
        for (const Texto &id : c_["articulos"].orden)
            if (texto(c_["articulos"].registros.at(id), "codigo_barras") == codigo)
                return &c_["articulos"].registros.at(id);
        return nullptr;
    };
    en(
            s, "GET", "/articulos/buscar-codigo/{codigo}",
            [conCodigo](const FakeRequest &r) {
                // Follows the pointer without a test because the route's condition ran the same
                // search on this request and lets it in only when there is a match.
                return respuesta(Json {{"origen", "comercio"}, {"articulo", *conCodigo(r)}});
            },
            nullptr, [conCodigo](const FakeRequest &r) { return conCodigo(r) != nullptr; });
    en(s, "POST", "/articulos/actualizar-precios-masivo", [this](const FakeRequest &r) {
        const Json cuerpo = cuerpoDe(r);
        const Texto precio = texto(cuerpo, "campo");
        const Texto tipo = texto(cuerpo, "tipo");
        const auto valor = entero(cuerpo, "valor");
        // The value may be negative, for a cut in prices, but must be a whole number, for
        // percentages too.
        if ((precio != "precio_venta" && precio != "precio_costo")
            || (tipo != "porcentaje" && tipo != "monto") || !valor)
            rechazar("Elegí el precio, el tipo de cambio y un valor entero.");
        const auto coincide = [&cuerpo](const Json &a, const char *clave) {
            // A filter that is missing or empty lets each article through, so a body without brand
            // and category changes the whole catalogue. Otherwise the texts must be equal apart
            // from accents and case; part of a name is not enough.
            const Texto buscado = texto(cuerpo, clave);
            return buscado.empty() || plano(qs(texto(a, clave))) == plano(qs(buscado));
        };
        qint64 cambiados = 0;
        for (auto &[id, a] : c_["articulos"].registros) {
            if (!coincide(a, "marca") || !coincide(a, "rubro"))
                continue;
            const qint64 antes = entero(a, precio.c_str()).value_or(0);
            // With a price of 1000, a percentage of 10 gives 110 percent, 1100, and one of -15
            // gives 850. An amount of -1200 would give -200 and is held at 0, as a price is never
            // negative.
            const qint64 despues = std::max<qint64>(
                    0, tipo == "monto" ? sumar(antes, *valor) : porcentaje(antes, 100.0 + double(*valor)));
            a[precio] = despues;
            const Json *promo = campo(a, "promocion_vigente");
            // An article on promotion keeps its promotional price of the day; for the others that
            // price has to follow, because sales read it and not "precio_venta". A change of cost
            // does not touch it.
            if (precio == "precio_venta" && !(promo && promo->is_boolean() && promo->get<bool>()))
                a["precio_vigente"] = despues;
            ++cambiados;
        }
        return respuesta(Json {{"actualizados", cambiados}});
    });

    // ---- employees: permissions, role, state, commission ----
    const auto nombrePermiso = [this](const Texto &slug) -> Json {
        if (const auto it = nombresPermiso_.find(slug); it != nombresPermiso_.end() && !it->second.empty())
            return Json {{"slug", slug}, {"name", it->second}};
        // A slug that the demo never named is made readable: "ver_ventas" becomes "Ver ventas".
        // The test for emptiness guards the access to the first letter.
        QString nombre = qs(slug).replace(QLatin1Char('_'), QLatin1Char(' '));
        if (!nombre.isEmpty())
            nombre[0] = nombre[0].toUpper();
        return Json {{"slug", slug}, {"name", nombre.toStdString()}};
    };
    const auto aplicarEmpleado = [nombrePermiso](Json &e, const Json &cuerpo) {
        // Empty and missing are treated alike and leave the field as it is, so these three cannot
        // be blanked. That lets one helper serve both creation, over defaults, and partial
        // changes.
        for (const char *clave : {"name", "email", "status"})
            if (!texto(cuerpo, clave).empty())
                e[clave] = texto(cuerpo, clave);
        // Goes by presence instead, so that an explicit null takes the commission away.
        if (campo(cuerpo, "comision_porcentaje"))
            e["comision_porcentaje"] = cuerpo.at("comision_porcentaje");
        // The role sent replaces the whole list: an employee ends up with one role, whatever there
        // was before.
        if (!texto(cuerpo, "role").empty())
            e["roles"] = Json::array({nombrePermiso(texto(cuerpo, "role"))});
        // The list sent is the complete new set, not an addition; an empty one takes all
        // permissions away, and a missing one changes nothing. Entries that are not text are
        // dropped.
        if (const Json *permisos = campo(cuerpo, "permisos"); permisos && permisos->is_array()) {
            Json lista = Json::array();
            for (const Json &p : *permisos)
                if (p.is_string())
                    lista.push_back(nombrePermiso(p.get<Texto>()));
            e["permissions"] = std::move(lista);
        }
    };
    // This address answers a bare list, so the page's wrapping is taken off; search and page still
    // work as for the others.
    en(s, "GET", "/empleados",
       [this](const FakeRequest &r) { return respuesta(pagina("empleados", r).at("data")); });
    en(s, "POST", "/empleados", [this, aplicarEmpleado](const FakeRequest &r) {
        // Ids are bare numbers as text: with 7 employees on record, the first one tried is "8".
        return alta(r, "empleados", "%lld", [&](const Json &cuerpo, const Texto &id) {
            if (texto(cuerpo, "name").empty() || texto(cuerpo, "email").empty())
                rechazar("Completá el nombre y el correo.");
            Json e {{"id", id},
                    {"name", ""},
                    {"email", ""},
                    {"status", "active"},
                    {"roles", Json::array()},
                    {"comision_porcentaje", nullptr},
                    {"permissions", Json::array()}};
            aplicarEmpleado(e, cuerpo);
            return c_["empleados"].agregar(std::move(e));
        });
    });
    en(
            s, "PUT", "/empleados/{id}",
            [this, aplicarEmpleado](const FakeRequest &r) {
                Json &e = registro("empleados", idPedido(r));
                aplicarEmpleado(e, cuerpoDe(r));
                return respuesta(e);
            },
            "empleados");

    // ---- purchases ----
    en(s, "GET", "/compras", [this](const FakeRequest &r) { return respuesta(pagina("compras", r)); });
    en(
            s, "GET", "/compras/{id}",
            [this](const FakeRequest &r) { return respuesta(registro("compras", idPedido(r))); }, "compras");
    en(s, "POST", "/compras", [this](const FakeRequest &r) {
        return alta(r, "compras", "cmp-%04lld", [&](const Json &cuerpo, const Texto &id) {
            // The supplier is required, and an empty or unknown id stops the purchase here, before
            // any line is looked at.
            const Json &proveedor = registro("proveedores", texto(cuerpo, "proveedor_id"));
            const Texto forma = texto(cuerpo, "forma_pago");
            if (forma.empty())
                rechazar("Elegí la forma de pago.");
            // Requires a JSON true; a 1 or the text "true" leaves the costs alone.
            const bool actualizaCosto = cuerpo.value("actualiza_costo", Json(false)) == Json(true);
            Json lineas = Json::array();
            // The cost must come with each line, as the article's own may be out of date; that is
            // what `true` asks for.
            for (const Pedido &p : pedidos(cuerpo, true))
                lineas.push_back(linea(*p.articulo, p.cantidad, *p.precio, false));
            const Texto factura = texto(cuerpo, "numero_factura");
            // A null "estado" means the purchase stands; voiding puts "anulada" there. The lines
            // are copied in, not moved, because the stock and cost steps below still go through
            // them.
            const Json &compra = c_["compras"].agregar(Json {
                    {"id", id},
                    {"proveedor_id", idDe(proveedor)},
                    {"proveedor", Json {{"id", idDe(proveedor)}, {"nombre", texto(proveedor, "nombre")}}},
                    {"usuario", usuario(r)},
                    {"total", subtotalDe(lineas)},
                    {"subtotal", subtotalDe(lineas)},
                    {"forma_pago", forma},
                    {"numero_factura", factura.empty() ? Json() : Json(factura)},
                    {"actualiza_costo", actualizaCosto},
                    {"estado", nullptr},
                    {"motivo_anulacion", nullptr},
                    {"anulada_at", nullptr},
                    {"created_at", ahora()},
                    {"items", lineas}});
            const Texto nota = "Compra " + (factura.empty() ? id : factura);
            // Goods come in, so the sign is positive, and the note names the supplier's invoice
            // when there is one.
            moverStock(lineas, 1, "Compra", nota, r);
            // The article takes the unit price just paid as its cost; if it comes in two lines,
            // the later one stands. The lookups cannot fail, since pedidos() found each article.
            if (actualizaCosto)
                for (const Json &l : lineas)
                    c_["articulos"].registros.at(texto(l.at("articulo"), "id"))["precio_costo"]
                            = l.at("precio_unitario");
            // The supplier's account names a purchase as the demo's does.
            if (forma == "cuenta_corriente")
                moverCuenta("proveedores/" + idDe(proveedor), "venta", compra.at("total").get<qint64>(), nota,
                            r);
            return compra;
        });
    });
    en(
            s, "POST", "/compras/{id}/anular",
            [this](const FakeRequest &r) {
                Json &compra = registro("compras", idPedido(r));
                // A second void would take the goods out of stock again and lower the supplier's
                // balance twice.
                if (texto(compra, "estado") == "anulada")
                    rechazar("La compra ya está anulada.");
                // The body is read while the new fields are being built, before update() runs, so
                // a body of the wrong shape is refused with the purchase still standing.
                compra.update(Json {{"estado", "anulada"},
                                    {"motivo_anulacion", cuerpoDe(r).value("motivo", Json())},
                                    {"anulada_at", ahora()}});
                const Texto nota = "Anulación de la compra " + idDe(compra);
                moverStock(compra.at("items"), -1, "Anulación", nota, r);
                // The exact opposite of what the purchase booked; one paid in another way never
                // touched the account and so has nothing to undo.
                if (texto(compra, "forma_pago") == "cuenta_corriente")
                    moverCuenta("proveedores/" + texto(compra, "proveedor_id"), "ajuste",
                                -compra.at("total").get<qint64>(), nota, r);
                return respuesta(compra);
            },
            "compras");

    // ---- sales, voids, credit notes, statistics ----
    en(s, "GET", "/ventas", [this](const FakeRequest &r) {
        const Texto estado = r.queryValue(QStringLiteral("estado")).toStdString();
        return respuesta(pagina("ventas", r, [estado](const Json &v) {
            // Only two groups are told apart: "anulada" lists the voided sales, any other value
            // lists those not voided, and no value lists both.
            return estado.empty() || (estado == "anulada") == (texto(v, "estado") == "anulada");
        }));
    });
    en(
            s, "GET", "/ventas/{id}",
            [this](const FakeRequest &r) { return respuesta(registro("ventas", idPedido(r))); }, "ventas");
    en(s, "POST", "/ventas", [this](const FakeRequest &r) {
        return alta(r, "ventas", "ven-%lld", [&](const Json &cuerpo, const Texto &id) {
            Json lineas = Json::array();
            // A price sent in the line is checked but not used: a sale is made at the shop's price
            // of the day. Quotes are the ones that accept their own price.
            for (const Pedido &p : pedidos(cuerpo, false))
                lineas.push_back(linea(*p.articulo, p.cantidad, precioVigente(*p.articulo), true));
            // With no discount given, vender() applies the customer's percentage.
            return vender(r, cuerpo, id, texto(cuerpo, "cliente_id"), std::move(lineas), std::nullopt, true);
        });
    });
    en(
            s, "POST", "/ventas/{id}/anular",
            [this](const FakeRequest &r) {
                Json &venta = registro("ventas", idPedido(r));
                // Stops a repeat from returning goods, debt and money a second time.
                if (texto(venta, "estado") == "anulada")
                    rechazar("La venta ya está anulada.");
                const Texto motivo = texto(cuerpoDe(r), "motivo");
                // A reason of nothing but blanks counts as none. This comes before the record is
                // touched.
                if (qs(motivo).trimmed().isEmpty())
                    rechazar("Contá por qué se anula la venta.");
                venta.update(
                        Json {{"estado", "anulada"}, {"motivo_anulacion", motivo}, {"anulada_at", ahora()}});
                // What credit notes already gave back stays given back.
                Json quedan = Json::array();
                for (const Json &l : venta.at("items")) {
                    // Of 5 units sold with 2 already returned by a credit note, 3 come back now. A
                    // line returned in full leaves 0, which moverStock() skips.
                    const qint64 ya = devueltas(idDe(l));
                    quedan.push_back(Json {{"articulo", l.at("articulo")},
                                           {"cantidad", entero(l, "cantidad").value_or(0) - ya}});
                }
                const Texto nota
                        = "Anulación de la venta #" + std::to_string(venta.at("numero").get<qint64>());
                moverStock(quedan, 1, "Anulación", nota, r);
                const qint64 total = venta.at("total").get<qint64>();
                const Texto cliente = texto(venta.value("cliente", Json()), "id");
                if (texto(venta, "forma_pago") == "cuenta_corriente" && !cliente.empty()) {
                    // The credit notes have already lowered the customer's debt, so just the rest
                    // is taken off: a sale of 9000 with 3600 credited gives -5400, and the three
                    // movements together come to zero.
                    qint64 acreditado = 0;
                    for (const auto &[id, nc] : c_["notas-credito"].registros)
                        if (texto(nc.value("venta", Json()), "id") == idDe(venta))
                            acreditado += entero(nc, "total").value_or(0);
                    moverCuenta("clientes/" + cliente, "ajuste", -(total - acreditado), nota, r);
                }
                // The whole total comes off, unlike in the account above, because credit notes do
                // not touch the register. If that register has been closed meanwhile, sumarACaja()
                // leaves it alone.
                if (const auto caja = cajaDeVenta_.find(idDe(venta)); caja != cajaDeVenta_.end())
                    sumarACaja(caja->second, texto(venta, "forma_pago"), -total);
                return respuesta(venta);
            },
            "ventas");
    en(
            s, "GET", "/ventas/{id}/notas-credito",
            [this](const FakeRequest &r) {
                registro("ventas", idPedido(r));
                Json notas = Json::array();
                const Coleccion &nc = c_["notas-credito"];
                // The collection is kept newest first; walking it backwards gives a sale's notes
                // oldest first.
                for (auto it = nc.orden.rbegin(); it != nc.orden.rend(); ++it)
                    if (texto(nc.registros.at(*it).value("venta", Json()), "id") == idPedido(r))
                        notas.push_back(nc.registros.at(*it));
                return respuesta(notas);
            },
            "ventas");
    en(
            s, "POST", "/ventas/{id}/notas-credito",
            [this](const FakeRequest &r) {
                const Json &venta = registro("ventas", idPedido(r));
                // Voiding has already returned what was left of the sale, so there is nothing more
                // to give back.
                if (texto(venta, "estado") == "anulada")
                    rechazar("La venta está anulada.");
                const Json cuerpo = cuerpoDe(r);
                const Texto motivo = texto(cuerpo, "motivo");
                const Json *items = campo(cuerpo, "items");
                if (qs(motivo).trimmed().isEmpty() || !items || !items->is_array() || items->empty())
                    rechazar("Indicá el motivo y qué se devuelve.");
                Json lineas = Json::array();
                for (const Json &i : *items) {
                    const Texto lineaId = texto(i, "venta_item_id");
                    const qint64 cantidad = entero(i, "cantidad").value_or(0);
                    const Json *vendida = nullptr;
                    for (const Json &l : venta.at("items"))
                        vendida = idDe(l) == lineaId ? &l : vendida;
                    // The id must be one of this sale's own lines, since the price and the article
                    // are taken from there and not from the request.
                    if (!vendida)
                        rechazar("La línea «" + lineaId + "» no es de esta venta.");
                    if (cantidad <= 0
                        || cantidad > entero(*vendida, "cantidad").value_or(0) - devueltas(lineaId))
                        rechazar("No podés devolver más de lo que queda de la línea «" + lineaId + "».");
                    Json l = linea(vendida->at("articulo"), cantidad,
                                   entero(*vendida, "precio_unitario").value_or(0), false);
                    // The sale's line id goes into the note because devueltas() finds earlier
                    // returns by it.
                    lineas.push_back(primero(Json {{"venta_item_id", lineaId}}, l));
                }
                // Given back at what was charged for it: the sale's discount applies.
                const qint64 subtotal = subtotalDe(lineas);
                const qint64 vendido = std::max<qint64>(1, entero(venta, "subtotal").value_or(1));
                // On a sale of 10000 charged at 9000, goods listed at 4000 are given back at 4000
                // * 9000 / 10000 = 3600. The floor of 1 in the line above keeps a sale without
                // value from dividing by zero.
                const qint64 total = qint64(std::llround(
                        double(subtotal) * double(venta.at("total").get<qint64>()) / double(vendido)));
                Coleccion &notas = c_["notas-credito"];
                const qint64 numero = notas.proximoNumero();
                const Json &nota = notas.agregar(
                        Json {{"id", notas.nuevoId("nc-%04lld", numero)},
                              {"numero", numero},
                              {"total", total},
                              {"subtotal", subtotal},
                              {"motivo", motivo},
                              {"created_at", ahora()},
                              {"cliente", venta.value("cliente", Json())},
                              {"vendedor", usuario(r)},
                              {"venta", Json {{"id", idDe(venta)}, {"numero", venta.at("numero")}}},
                              {"items", std::move(lineas)}});
                const Texto leyenda = "Nota de crédito #" + std::to_string(numero);
                moverStock(nota.at("items"), 1, "Devolución", leyenda, r);
                const Texto cliente = texto(venta.value("cliente", Json()), "id");
                // Only a sale on account lowers a balance. For the other forms of payment the note
                // and the stock are the whole record of the return.
                if (texto(venta, "forma_pago") == "cuenta_corriente" && !cliente.empty())
                    moverCuenta("clientes/" + cliente, "ajuste", -total, leyenda, r);
                return respuesta(nota, 201);
            },
            "ventas");
    en(
            s, "POST", "/ventas/{id}/facturar",
            [this](const FakeRequest &r) {
                Json &venta = registro("ventas", idPedido(r));
                // A sale that already has an authorised voucher gets that one back, so asking
                // twice does not use up a second number.
                if (texto(venta.value("comprobante_arca", Json()), "estado") != "autorizado")
                    venta["comprobante_arca"] = comprobante(venta);
                return respuesta(venta.at("comprobante_arca"));
            },
            "ventas");
    en(s, "GET", "/notas-credito",
       [this](const FakeRequest &r) { return respuesta(pagina("notas-credito", r)); });
    en(s, "GET", "/ventas/estadisticas", [this](const FakeRequest &) {
        // Works on a copy of the demo's figures and adds this run's sales on each request, so a
        // sale voided in between simply drops out.
        Json e = estadisticasVentas_;
        for (const Texto &id : ventasDelDia_) {
            const Json &v = c_["ventas"].registros.at(id);
            if (texto(v, "estado") == "anulada")
                continue;
            Texto forma = texto(v, "forma_pago");
            // A payment without a card reader's result is counted apart, under its own key.
            if (forma == "mercado_pago" && v.value("point_cobro", Json()).is_null())
                forma = "mercado_pago_directo";
            const qint64 total = v.at("total").get<qint64>();
            for (auto &periodo : e.items()) {
                Json &p = periodo.value();
                if (!p.is_object())
                    continue;
                // Each sale of the run is added to each period the demo lists. A form of payment
                // that a period does not have yet gets its entry here, starting from zero.
                p["total"] = entero(p, "total").value_or(0) + total;
                p["cantidad"] = entero(p, "cantidad").value_or(0) + 1;
                p[forma] = entero(p, forma.c_str()).value_or(0) + total;
            }
        }
        return respuesta(e);
    });

    // ---- delivery notes ----
    const auto abierto = [](const Json &doc, const char *que) {
        // The two states that end a document. One that was converted cannot be voided or converted
        // again through the handlers that ask here, and the message names the document by `que`.
        const Texto estado = texto(doc, "estado");
        if (estado == "anulado" || estado == "convertido")
            rechazar(Texto("El ") + que + " ya está " + estado + ".");
    };
    en(s, "GET", "/remitos", [this](const FakeRequest &r) { return respuesta(pagina("remitos", r)); });
    en(
            s, "GET", "/remitos/{id}",
            [this](const FakeRequest &r) { return respuesta(registro("remitos", idPedido(r))); }, "remitos");
    en(s, "POST", "/remitos", [this](const FakeRequest &r) {
        // The id that alta() offers is left unnamed: the note is named after its number. A
        // client-made id still serves to recognise a repeat.
        return alta(r, "remitos", "rem-%lld", [&](const Json &cuerpo, const Texto &) {
            const Json *comprador = cliente(texto(cuerpo, "cliente_id"));
            Json lineas = Json::array();
            for (const Pedido &p : pedidos(cuerpo, false))
                lineas.push_back(linea(*p.articulo, p.cantidad, precioVigente(*p.articulo), false));
            Coleccion &remitos = c_["remitos"];
            const qint64 numero = remitos.proximoNumero();
            const qint64 subtotal = subtotalDe(lineas);
            // Fixed as an amount when the note is written. convertir() hands that amount to the
            // sale, so the customer pays what the note says.
            const qint64 descuento = porcentaje(subtotal, descuentoDe(comprador));
            const Json &remito = remitos.agregar(Json {
                    {"id", remitos.nuevoId("rem-%lld", numero)},
                    {"numero", numero},
                    {"total", subtotal - descuento},
                    {"subtotal", subtotal},
                    {"descuento", descuento},
                    {"estado", "vigente"},
                    {"created_at", ahora()},
                    {"cliente",
                     comprador ? Json {{"id", idDe(*comprador)}, {"nombre", texto(*comprador, "nombre")}}
                               : Json()},
                    {"vendedor", usuario(r)},
                    {"motivo_anulacion", nullptr},
                    {"venta_id", nullptr},
                    {"anulado_at", nullptr},
                    {"items", std::move(lineas)}});
            // The goods leave with the note, before they are charged.
            moverStock(remito.at("items"), -1, "Remito", "Remito #" + std::to_string(numero), r);
            return remito;
        });
    });
    en(
            s, "POST", "/remitos/{id}/anular",
            [this, abierto](const FakeRequest &r) {
                Json &remito = registro("remitos", idPedido(r));
                abierto(remito, "remito");
                remito.update(Json {{"estado", "anulado"},
                                    {"motivo_anulacion", cuerpoDe(r).value("motivo", Json())},
                                    {"anulado_at", ahora()}});
                // Undoes the exit made when the note was written. There is no account or register
                // to correct, since a note charges nothing by itself.
                moverStock(remito.at("items"), 1, "Anulación",
                           "Anulación del remito #" + remito.at("numero").dump(), r);
                return respuesta(remito);
            },
            "remitos");
    en(
            s, "POST", "/remitos/{id}/convertir-venta",
            [this, abierto](const FakeRequest &r) {
                Json &remito = registro("remitos", idPedido(r));
                abierto(remito, "remito");
                // False, because the goods left with the note. The note is marked after the sale
                // has been made, so a refusal, as for an unknown form of payment, leaves it open
                // for another try.
                const Json venta = convertir(r, remito, false);
                remito.update(Json {{"estado", "convertido"}, {"venta_id", idDe(venta)}});
                return respuesta(venta, 201);
            },
            "remitos");

    // ---- quotes ----
    const auto armarPresupuesto = [this](const FakeRequest &r, const Json &cuerpo, Json p) {
        // Shared by creation and change: `p` comes by value, as an empty object or as a copy of
        // the quote, and what is not set below, such as its number and date, passes through.
        const Texto clienteId = texto(cuerpo, "cliente_id");
        const Json *comprador = cliente(clienteId);
        const Json *pct = campo(cuerpo, "descuento_porcentaje");
        // Unlike a customer's percentage, this one may have decimals, such as 7.5. Left out, it is
        // 0, and the customer's own discount is not applied to a quote.
        const double descuento = pct && pct->is_number() ? pct->get<double>() : 0.0;
        if (descuento < 0 || descuento > 100)
            rechazar("El descuento va de 0 a 100 %.");
        Json lineas = Json::array();
        for (const Pedido &p : pedidos(cuerpo, false)) {
            // A price agreed in the line wins over the price of the day, even when it is 0.
            Json l = linea(*p.articulo, p.cantidad, p.precio.value_or(precioVigente(*p.articulo)), false);
            lineas.push_back(primero(Json {{"articulo_id", idDe(*p.articulo)}}, l));
        }
        const qint64 subtotal = subtotalDe(lineas);
        const auto dias = entero(cuerpo, "dias_validez");
        const Json *obs = campo(cuerpo, "observaciones");
        Json cli;
        // The customer's details are copied, so the quote goes on showing what was true when it
        // was written.
        if (comprador)
            cli = Json {{"id", clienteId},
                        {"nombre", texto(*comprador, "nombre")},
                        {"telefono", comprador->value("telefono", Json())},
                        {"dni_cuit", comprador->value("dni_cuit", Json())},
                        {"direccion", comprador->value("direccion", Json())}};
        // A change sets all of these anew: a body without "dias_validez" takes the expiry away,
        // and one without remarks clears them. The discount is rounded the same way in both
        // places, so the subtotal less the discount is the total.
        p.update(Json {{"subtotal", subtotal},
                       {"descuento", porcentaje(subtotal, descuento)},
                       {"total", subtotal - porcentaje(subtotal, descuento)},
                       {"cliente_id", comprador ? Json(clienteId) : Json()},
                       {"cliente", std::move(cli)},
                       {"vendedor", usuario(r)},
                       {"items", std::move(lineas)},
                       {"valido_hasta", dias ? Json(dentroDeDias(*dias)) : Json()},
                       {"vencido", false},
                       {"observaciones", obs ? *obs : Json()}});
        return p;
    };
    const auto nuevoPresupuesto = [this](Json base) -> Json & {
        Coleccion &presupuestos = c_["presupuestos"];
        const qint64 numero = presupuestos.proximoNumero();
        // Overwrites whatever `base` brought, which is what lets a copy of an old quote come in:
        // it gets its own id and number and starts open, without a link or a reply.
        base.update(Json {{"id", presupuestos.nuevoId("pre-%04lld", numero)},
                          {"numero", numero},
                          {"estado", "vigente"},
                          {"created_at", ahora()},
                          {"motivo_anulacion", nullptr},
                          {"anulado_at", nullptr},
                          {"venta_id", nullptr},
                          {"enlace", nullptr},
                          {"visto_at", nullptr},
                          {"respuesta", nullptr},
                          {"respondido_at", nullptr},
                          {"respuesta_comentario", nullptr}});
        // A duplicate keeps the details it was copied with; a quote from scratch takes the demo's.
        if (!plantillaComercio_.is_null() && !base.contains("comercio"))
            base["comercio"] = plantillaComercio_;
        return presupuestos.agregar(std::move(base));
    };
    en(s, "GET", "/presupuestos",
       [this](const FakeRequest &r) { return respuesta(pagina("presupuestos", r)); });
    en(
            s, "GET", "/presupuestos/{id}",
            [this](const FakeRequest &r) { return respuesta(registro("presupuestos", idPedido(r))); },
            "presupuestos");
    en(s, "POST", "/presupuestos", [this, armarPresupuesto, nuevoPresupuesto](const FakeRequest &r) {
        return alta(r, "presupuestos", "pre-%04lld", [&](const Json &cuerpo, const Texto &) {
            return nuevoPresupuesto(armarPresupuesto(r, cuerpo, Json::object()));
        });
    });
    en(
            s, "PUT", "/presupuestos/{id}",
            [this, armarPresupuesto, abierto](const FakeRequest &r) {
                Json &p = registro("presupuestos", idPedido(r));
                abierto(p, "presupuesto");
                // The assignment comes last, once the new version is complete, so a refused line
                // or discount leaves the stored quote untouched. The id and number stay, as the
                // work starts from a copy.
                return respuesta(p = armarPresupuesto(r, cuerpoDe(r), p));
            },
            "presupuestos");
    en(
            s, "POST", "/presupuestos/{id}/anular",
            [this](const FakeRequest &r) {
                Json &p = registro("presupuestos", idPedido(r));
                if (texto(p, "estado") == "anulado")
                    rechazar("El presupuesto ya está anulado.");
                p.update(Json {{"estado", "anulado"},
                               {"motivo_anulacion", cuerpoDe(r).value("motivo", Json())},
                               {"anulado_at", ahora()}});
                return respuesta(p);
            },
            "presupuestos");
    en(
            s, "POST", "/presupuestos/{id}/convertir-venta",
            [this, abierto](const FakeRequest &r) {
                Json &p = registro("presupuestos", idPedido(r));
                abierto(p, "presupuesto");
                // True, because a quote takes nothing out of stock; the goods leave now. As with
                // delivery notes, the quote is marked only once the sale exists.
                const Json venta = convertir(r, p, true);
                p.update(Json {{"estado", "convertido"}, {"venta_id", idDe(venta)}});
                return respuesta(venta, 201);
            },
            "presupuestos");
    en(
            s, "POST", "/presupuestos/{id}/duplicar",
            [this, nuevoPresupuesto](const FakeRequest &r) {
                // Passed by value, so the original is not changed. Lines, prices, customer and
                // expiry date carry over as they were.
                return respuesta(nuevoPresupuesto(registro("presupuestos", idPedido(r))), 201);
            },
            "presupuestos");
    en(
            s, "POST", "/presupuestos/{id}/enlace",
            [this](const FakeRequest &r) {
                Json &p = registro("presupuestos", idPedido(r));
                const Texto enlace = "https://presupuestos.quelvara.com.ar/p/" + idDe(p);
                const Texto leyenda = "Te paso el presupuesto #" + p.at("numero").dump();
                // Kept on the quote so that later readings show it. The link depends on nothing
                // but the id, so asking again gives the same one.
                p["enlace"] = enlace;
                // The message is percent-encoded because it contains a "#", which would otherwise
                // end the query and cut the text off there, besides spaces and slashes.
                return respuesta(
                        Json {{"enlace", enlace},
                              {"texto", leyenda},
                              {"whatsapp",
                               "https://wa.me/?text="
                                       + QUrl::toPercentEncoding(qs(leyenda + " " + enlace)).toStdString()}});
            },
            "presupuestos");

    // ---- the cash register and the devices ----
    const auto verDispositivo = [this](const Texto &id) {
        // A copy with the register's state added, so these two fields are never stored and cannot
        // fall behind an opening or a closing. The device must exist.
        Json d = c_["dispositivos"].registros.at(id);
        const Texto caja = cajaAbiertaDe(id);
        d["tiene_caja_abierta"] = !caja.empty();
        d["caja_abierta"] = Json();
        if (!caja.empty()) {
            const Json &c = c_["cajas"].registros.at(caja);
            d["caja_abierta"] = Json {{"id", caja},
                                      {"abierta_at", c.value("abierta_at", Json())},
                                      {"resumen", c.value("resumen", Json())}};
        }
        return d;
    };
    const auto cerrar = [this](const Texto &dispositivo, const Json &cuerpo) {
        // A register named in the body must still be the open one, so a closing that arrives late
        // cannot close the next one.
        const Texto id = cajaDelPedido(dispositivo, cuerpo);
        const auto declarado = entero(cuerpo, "monto_final_declarado");
        if (id.empty())
            rechazar("No hay una caja abierta en este dispositivo.");
        if (!declarado || *declarado < 0)
            rechazar("Indicá cuánto hay en el cajón.");
        Json &caja = c_["cajas"].registros.at(id);
        // The cash total already includes the opening amount, cash sales, money put in and money
        // taken out. Opened with 1000, 5000 sold in cash and 2000 taken out, it is 4000; a count
        // of 3900 gives a difference of -100.
        const qint64 calculado = entero(caja.value("resumen", Json()), "total_efectivo").value_or(0);
        caja.update(Json {{"estado", "cerrada"},
                          {"monto_final_declarado", *declarado},
                          {"monto_final_calculado", calculado},
                          {"diferencia", *declarado - calculado},
                          {"cerrada_at", ahora()}});
        // Frees the device for its next register. The closed one stays in the history, and
        // cajaDeVenta_ may still name it for sales made while it was open.
        cajaAbierta_.erase(dispositivo);
        return respuesta(caja);
    };
    en(s, "GET", "/caja/actual", [this](const FakeRequest &r) {
        const Texto dispositivo = r.queryValue(QStringLiteral("device_id")).toStdString();
        // The demo answers every device with its open register: the first new device that asks
        // takes it as its own, as the demo shows it.
        if (!cajaDeLaDemo_.empty() && !dispositivo.empty() && !c_["dispositivos"].tiene(dispositivo)) {
            // Hands the register over and clears the field in one step, so a second new device
            // finds nothing to take and gets the 404 below.
            cajaAbierta_[dispositivo] = std::exchange(cajaDeLaDemo_, Texto());
            registrarDispositivo(
                    dispositivo,
                    c_["cajas"].registros.at(cajaAbierta_[dispositivo]).value("nombre_dispositivo", Json()));
        }
        const Texto id = cajaAbiertaDe(dispositivo);
        if (id.empty())
            rechazar("No hay una caja abierta en este dispositivo.", 404);
        return respuesta(c_["cajas"].registros.at(id));
    });
    en(s, "GET", "/caja/historial", [this](const FakeRequest &r) { return respuesta(pagina("cajas", r)); });
    en(s, "POST", "/caja/abrir", [this](const FakeRequest &r) {
        return alta(r, "cajas", "caja-%04lld", [&](const Json &cuerpo, const Texto &id) {
            const Texto dispositivo = texto(cuerpo, "device_id");
            const auto inicial = entero(cuerpo, "monto_inicial");
            // An opening amount of 0 is fine, but it has to be sent; a missing one is refused and
            // not read as zero.
            if (dispositivo.empty() || !inicial || *inicial < 0)
                rechazar("Indicá el dispositivo y el monto inicial.");
            if (!cajaAbiertaDe(dispositivo).empty())
                rechazar("Ya hay una caja abierta en este dispositivo.");
            // Comes after the checks, so a refused opening does not leave a device behind.
            const Json &d = registrarDispositivo(dispositivo, cuerpo.value("nombre_dispositivo", Json()));
            cajaAbierta_[dispositivo] = id;
            // The cash total starts at the opening amount, since that money is in the drawer from
            // the first moment; the rest start at zero.
            return c_["cajas"].agregar(Json {{"id", id},
                                             {"monto_inicial", *inicial},
                                             {"monto_final_declarado", nullptr},
                                             {"monto_final_calculado", nullptr},
                                             {"diferencia", nullptr},
                                             {"estado", "abierta"},
                                             {"cerrada_at", nullptr},
                                             {"usuario", usuario(r)},
                                             {"nombre_dispositivo", d.at("nombre")},
                                             {"resumen",
                                              Json {{"monto_inicial", *inicial},
                                                    {"ventas", 0},
                                                    {"ingresos", 0},
                                                    {"retiros", 0},
                                                    {"total_efectivo", *inicial},
                                                    {"total_tarjeta", 0},
                                                    {"total_transferencia", 0},
                                                    {"total_mercado_pago", 0},
                                                    {"total_cuenta_corriente", 0}}},
                                             {"abierta_at", ahora()}});
        });
    });
    en(s, "POST", "/caja/movimiento", [this](const FakeRequest &r) {
        // The movements have a collection of their own, and going through alta() means that a
        // repeat with the same client-made id does not move the cash twice.
        return alta(r, "movimientos-caja", "movc-%04lld", [&](const Json &cuerpo, const Texto &id) {
            const Texto caja = cajaDelPedido(texto(cuerpo, "device_id"), cuerpo);
            const Texto tipo = texto(cuerpo, "tipo");
            const auto monto = entero(cuerpo, "monto");
            if (caja.empty())
                rechazar("No hay una caja abierta en este dispositivo.");
            // The amount is sent without a sign; the type decides the direction.
            if ((tipo != "ingreso" && tipo != "retiro") || !monto || *monto <= 0)
                rechazar("Indicá si es un ingreso o un retiro, y un monto mayor que cero.");
            Json &resumen = c_["cajas"].registros.at(caja)["resumen"];
            const char *suma = tipo == "ingreso" ? "ingresos" : "retiros";
            // Counted twice on purpose of the closing: once in the sum of its kind, once in the
            // cash total. Taking out 500 adds 500 to "retiros" and takes 500 from the cash.
            resumen[suma] = sumar(entero(resumen, suma).value_or(0), *monto);
            resumen["total_efectivo"] = sumar(entero(resumen, "total_efectivo").value_or(0),
                                              tipo == "ingreso" ? *monto : -*monto);
            return c_["movimientos-caja"].agregar(Json {{"id", id},
                                                        {"tipo", tipo},
                                                        {"monto", *monto},
                                                        {"forma_pago", "efectivo"},
                                                        {"nota", cuerpo.value("nota", Json())},
                                                        {"created_at", ahora()}});
        });
    });
    en(s, "POST", "/caja/cerrar", [cerrar](const FakeRequest &r) {
        const Json cuerpo = cuerpoDe(r);
        return cerrar(texto(cuerpo, "device_id"), cuerpo);
    });
    en(s, "GET", "/dispositivos", [this, verDispositivo](const FakeRequest &) {
        Json lista = Json::array();
        for (const Texto &id : c_["dispositivos"].orden)
            lista.push_back(verDispositivo(id));
        return respuesta(lista);
    });
    for (const char *accion : {"desactivar", "reactivar"}) {
        en(
                s, "POST", QByteArray("/dispositivos/{id}/") + accion,
                [this, accion](const FakeRequest &r) {
                    // The time of deactivation is itself the state: null means active.
                    // Deactivating again sets a new time.
                    registro("dispositivos", idPedido(r))["desactivado_at"]
                            = qstrcmp(accion, "desactivar") == 0 ? Json(ahora()) : Json();
                    return respuesta(Json {{"ok", true}});
                },
                "dispositivos");
    }
    en(
            s, "POST", "/dispositivos/{id}/cerrar-caja",
            [this, cerrar](const FakeRequest &r) {
                // Refuses an unknown device with 404; the closing would otherwise complain of a
                // missing register. The device is the one in the address, so another device can
                // close its register.
                registro("dispositivos", idPedido(r));
                return cerrar(idPedido(r), cuerpoDe(r));
            },
            "dispositivos");
}

} // namespace

// Returns false with nothing installed when the route files cannot be used. `error` may be null,
// in which case the reason is dropped.
bool instalarTiendaEnMemoria(FakeService &servicio, const QString &carpetaRutas, QString *error)
{
    DatosDemo demo;
    // leer() writes its reason without testing the pointer, so it gets a local string and the
    // caller's is filled in afterwards.
    QString motivo;
    if (!demo.leer(carpetaRutas, &motivo)) {
        if (error)
            *error = motivo;
        return false;
    }
    // The pointer made here is gone at the end of the line; the routes hold their own shares, so
    // the shop lives on inside the service.
    std::make_shared<Tienda>(std::move(demo))->instalar(servicio);
    return true;
}

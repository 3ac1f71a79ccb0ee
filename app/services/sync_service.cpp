#include "services/sync_service.h"

#include "core/clock.h"
#include "core/json/json_reader.h"
#include "core/logging.h"
#include "core/network/api_client.h"
#include "core/network/http_reply.h"
#include "core/offline/app_database.h"
#include "core/offline/cola_de_caja.h"
#include "core/offline/lineas_venta.h"
#include "services/sync_api_service.h"

#include <QDateTime>
#include <QFileInfo>
#include <QLockFile>
#include <QSet>
#include <QUuid>

#include <cmath>

namespace {

// How old a sending lock that names no owner must be to be taken as abandoned, in seconds.
constexpr qint64 kLockSinDuenoS = 5;

// The endpoint of each operation type, or none for a type this program does not know.
std::optional<QString> rutaDe(const QString &tipo)
{
    static const QHash<QString, QString> rutas {
            {QStringLiteral("crear_cliente"), QStringLiteral("/clientes")},
            {QStringLiteral("abrir_caja"), QStringLiteral("/caja/abrir")},
            {QStringLiteral("registrar_movimiento"), QStringLiteral("/caja/movimiento")},
            {QStringLiteral("crear_venta"), QStringLiteral("/ventas")},
            {QStringLiteral("cerrar_caja"), QStringLiteral("/caja/cerrar")},
    };
    const auto it = rutas.constFind(tipo);
    if (it == rutas.constEnd())
        return std::nullopt;
    return *it;
}

// The idempotency key of a queued operation: the same on every replay of it (across runs and
// restarts), different for any two operations (the row's id, its type and its payload, which holds
// the record's id and the moment it happened).
QString claveDeOperacion(const OperacionesPendiente &fila)
{
    static const QUuid kEspacio(QStringLiteral("4e21ea0c-488a-4ff8-b192-f8568df6163b"));
    const QString nombre = fila.tipoOperacion + QLatin1Char('\n') + QString::number(fila.id)
            + QLatin1Char('\n') + fila.payload;
    return QUuid::createUuidV5(kEspacio, nombre).toString(QUuid::WithoutBraces);
}

QString tipoDesconocido(const QString &tipo)
{
    return QString(QStringLiteral("Tipo de operación offline desconocido: ") + tipo);
}

// Clears the pending mark of a record whose queued operations are all done.
void quitarMarca(Tx &tx, const QString &tipo, const QString &entidad)
{
    if (tipo == QLatin1StringView("crear_cliente")) {
        LocalClientesCompanion c;
        c.pendienteSync = false;
        tx.update(LocalClientes::id.eq(entidad), c);
    } else if (tipo == QLatin1StringView("abrir_caja") || tipo == QLatin1StringView("cerrar_caja")) {
        LocalCajasCompanion c;
        c.pendienteSync = false;
        tx.update(LocalCajas::id.eq(entidad), c);
    } else if (tipo == QLatin1StringView("registrar_movimiento")) {
        LocalCajaMovimientosCompanion c;
        c.pendienteSync = false;
        tx.update(LocalCajaMovimientos::id.eq(entidad), c);
    } else if (tipo == QLatin1StringView("crear_venta")) {
        LocalVentasCompanion c;
        c.pendienteSync = false;
        tx.update(LocalVentas::id.eq(entidad), c);
    }
}

// The queued operations that still keep a record pending: those waiting, those refused and those
// held back.
db::Where enCola()
{
    return OperacionesPendientes::estado.isIn({SyncService::kPendiente, SyncService::kFallida, kOperacionRetenida});
}

// Clears the pending mark of the record an accepted operation concerns, unless another queued
// operation still names it (an opening whose closing is still to be sent). Runs on the worker.
void limpiarMarca(Tx &tx, const QString &tipo, const QString &entidad)
{
    if (tx.count<OperacionesPendientes>(OperacionesPendientes::entidadLocalId.eq(entidad) && enCola()) == 0)
        quitarMarca(tx, tipo, entidad);
}

// Marks one queued operation refused. Runs on the worker.
void marcarFallida(Tx &tx, const OperacionesPendiente &fila, const QString &error)
{
    OperacionesPendientesCompanion c;
    c.intentos = fila.intentos + 1;
    c.ultimoError = error;
    c.estado = SyncService::kFallida;
    tx.update(OperacionesPendientes::id.eq(fila.id), c);
}

// The text kept of a refusal: the reply's body, else the failure's message, else a fixed text.
QString textoDelRechazo(const RequestError &e)
{
    if (const HttpReply *reply = e.reply()) {
        if (!reply->body.is_null() && !reply->body.is_discarded())
            return QString::fromUtf8(json::dump(reply->body));
        if (!reply->rawBody.trimmed().isEmpty())
            return QString::fromUtf8(reply->rawBody);
    }
    if (!e.message().isEmpty())
        return e.message();
    return QStringLiteral("Error desconocido");
}

// ---- mappings of the pull ----

QDateTime fechaRequerida(const Json &o, const char *key)
{
    const QString texto = json::text(o, key);
    const QDateTime d = json::parseIsoDateTime(texto);
    if (!d.isValid())
        throw FormatError(QStringLiteral("«%1»: la fecha «%2» no se puede leer").arg(QLatin1StringView(key), texto),
                          QString::fromUtf8(key));
    return d.toLocalTime();
}

db::Value<QDateTime> fechaONull(const Json &o, const char *key)
{
    if (!json::has(o, key))
        return db::sqlNull;
    return fechaRequerida(o, key);
}

// A text as stored here: a NUL the service's JSON can carry ("\u0000") is dropped, for it would cut
// the text short wherever it is shown, searched or printed.
QString sinNulDelPull(QString texto)
{
    texto.remove(QChar(u'\0'));
    return texto;
}

QString textoDelPull(const Json &o, const char *key)
{
    return sinNulDelPull(json::text(o, key));
}

db::Value<QString> textoONull(const Json &o, const char *key)
{
    const std::optional<QString> texto = json::optText(o, key);
    return db::Value<QString>(texto ? std::optional(sinNulDelPull(*texto)) : std::nullopt);
}

db::Value<qint64> enteroONull(const Json &o, const char *key)
{
    return db::Value<qint64>(json::optInteger(o, key));
}

// Any number or null; a fraction is cut toward zero.
db::Value<qint64> numeroTruncadoONull(const Json &o, const char *key)
{
    const Json *v = json::find(o, key);
    if (!v || v->is_null())
        return db::sqlNull;
    if (v->is_number_integer())
        return json::integer(o, key);
    return qint64(std::trunc(json::number(o, key)));
}

} // namespace

LocalArticulosCompanion companionArticuloFromServerJson(const Json &o)
{
    auto c = LocalArticulosCompanion::insert(json::text(o, "id"), textoDelPull(o, "descripcion"),
                                             json::integer(o, "precio_costo"), json::integer(o, "precio_venta"));
    c.codigoBarras = textoONull(o, "codigo_barras");
    c.codigoInterno = textoONull(o, "codigo_interno");
    c.marca = textoONull(o, "marca");
    c.rubro = textoONull(o, "rubro");
    c.imagenUrl = textoONull(o, "imagen_url");
    c.precioPromocional = numeroTruncadoONull(o, "precio_promocional");
    c.promocionDesde = fechaONull(o, "promocion_desde");
    c.promocionHasta = fechaONull(o, "promocion_hasta");
    c.activo = json::flagOr(o, "activo", true);
    c.version = json::optInteger(o, "version").value_or(1);
    c.pendienteSync = false;
    return c;
}

namespace {

LocalClientesCompanion clienteDe(const Json &o)
{
    auto c = LocalClientesCompanion::insert(json::text(o, "id"), textoDelPull(o, "nombre"));
    c.dniCuit = textoONull(o, "dni_cuit");
    c.condicionIva = json::optText(o, "condicion_iva").value_or(QStringLiteral("consumidor_final"));
    c.direccion = textoONull(o, "direccion");
    c.telefono = textoONull(o, "telefono");
    c.email = textoONull(o, "email");
    c.zona = textoONull(o, "zona");
    c.porcentajeDescuento = json::optInteger(o, "porcentaje_descuento").value_or(0);
    c.activo = json::flagOr(o, "activo", true);
    c.limiteCuentaCorriente = numeroTruncadoONull(o, "limite_cuenta_corriente");
    c.version = json::optInteger(o, "version").value_or(1);
    c.pendienteSync = false;
    return c;
}

LocalCajasCompanion cajaDe(const Json &o)
{
    auto c = LocalCajasCompanion::insert(json::text(o, "id"), json::integer(o, "monto_inicial"),
                                         json::text(o, "estado"),
                                         json::optText(o, "device_id").value_or(QString()),
                                         fechaRequerida(o, "created_at"));
    c.montoFinalDeclarado = enteroONull(o, "monto_final_declarado");
    c.montoFinalCalculado = enteroONull(o, "monto_final_calculado");
    c.diferencia = enteroONull(o, "diferencia");
    c.nombreDispositivo = textoONull(o, "nombre_dispositivo");
    c.cerradaEn = fechaONull(o, "cerrada_at");
    c.pendienteSync = false;
    return c;
}

LocalCajaMovimientosCompanion movimientoDe(const Json &o)
{
    auto c = LocalCajaMovimientosCompanion::insert(json::text(o, "id"), json::text(o, "caja_id"),
                                                   json::text(o, "tipo"), json::integer(o, "monto"),
                                                   json::optText(o, "nota").value_or(QString()),
                                                   fechaRequerida(o, "created_at"));
    c.pendienteSync = false;
    return c;
}

LocalVentasCompanion ventaDe(const Json &o)
{
    auto c = LocalVentasCompanion::insert(json::text(o, "id"), json::text(o, "forma_pago"),
                                          json::text(o, "tipo_comprobante"), json::integer(o, "subtotal"),
                                          json::integer(o, "descuento"), json::integer(o, "total"),
                                          fechaRequerida(o, "created_at"));
    c.numero = enteroONull(o, "numero");
    c.clienteId = textoONull(o, "cliente_id");
    c.deviceId = textoONull(o, "device_id");
    c.pendienteSync = false;
    return c;
}

LocalVentaItemsCompanion ventaItemDe(const Json &o)
{
    return LocalVentaItemsCompanion::insert(json::text(o, "id"), json::text(o, "venta_id"),
                                            json::text(o, "articulo_id"), json::integer(o, "cantidad"),
                                            json::integer(o, "precio_unitario"), json::integer(o, "subtotal"));
}

// How many elements of a pulled list are written in one transaction. A page is mapped and written
// on the worker and freed at once, so a large pull never holds a second copy of itself.
constexpr std::size_t kFilasPorPagina = 2000;

// The ids of the local rows of table D still waiting to be sent.
template<typename D>
QCoro::Task<QSet<QString>> pendientesDe(std::shared_ptr<AppDatabase> db)
{
    auto consulta = db->read([](Tx &tx) {
        QSet<QString> ids;
        for (const auto &f : tx.select<D>(D::pendienteSync.eq(true)))
            ids.insert(f.id);
        return ids;
    });
    co_return co_await std::move(consulta);
}

// When the service lists a line of sale `venta` under an id this device did not give it
// (`lineaDelServicio`), the lines made here for that sale give way to the service's.
void cederLineasHechasAqui(Tx &tx, const QString &venta, const QString &lineaDelServicio)
{
    const QList<LocalVentaItem> locales = tx.select<LocalVentaItems>(LocalVentaItems::ventaId.eq(venta));
    const QList<QString> hechasAqui = lineasventa::ids(venta, locales.size());
    if (locales.isEmpty() || hechasAqui.contains(lineaDelServicio))
        return;
    tx.remove<LocalVentaItems>(LocalVentaItems::ventaId.eq(venta) && LocalVentaItems::id.isIn(hechasAqui));
}

// Writes one list of the pull into table D, a page per transaction, on the worker: every object
// mapped in order, those whose id is pending locally skipped (and those `omitir` names). A bad
// element fails the table there, naming the list and the element; the pages before it stay written
// (the cursor does not move, so the next pull writes them again).
//
// The lines of sales skip nothing (a line is stored even when its sale was skipped). A line replaces
// the line of its id and no other: a pull that lists only the lines that changed leaves the others.
// The lines of a sale made here carry ids of their own that the sale's body sends (lineasventa::id);
// the pull gives them back under those ids. Should it list one of that sale's lines under another
// id, the service named the lines itself: the lines made here give way to the service's, so that
// the sale never holds both copies.
//
// The registers keep one open register per device (cajalocal::unaAbiertaPorDispositivo), in the
// transaction of each page.
template<typename D, typename Map>
QCoro::Task<> escribirTabla(std::shared_ptr<AppDatabase> db, Json lista, const char *clave, Map mapear,
                            bool (*omitir)(const Json &) = nullptr)
{
    constexpr bool lineasDeVenta = std::is_same_v<D, LocalVentaItems>;
    constexpr bool cajas = std::is_same_v<D, LocalCajas>;
    QSet<QString> pendientes;
    if constexpr (requires { D::pendienteSync; })
        pendientes = co_await pendientesDe<D>(db);
    // The sales already looked at for lines made here, by an earlier element or page.
    auto vistas = std::make_shared<QSet<QString>>();
    const QString nombre = QString::fromUtf8(clave);
    // The list is read, and freed, on the worker only: freeing a list decoded on another thread
    // costs tens of milliseconds for a large pull (the allocator tidies that thread's memory), too
    // long for the UI thread. Each page's job frees the elements it wrote; the last one, or one that
    // fails, frees what is left.
    const auto resto = std::make_shared<Json>(std::move(lista));
    const std::size_t total = resto->size();
    for (std::size_t desde = 0; desde < total; desde += kFilasPorPagina) {
        const std::size_t hasta = std::min(total, desde + kFilasPorPagina);
        auto escribir = db->transaction([resto, desde, hasta, total, pendientes, nombre, mapear, omitir,
                                         vistas](Tx &tx) {
            auto &elementos = resto->get_ref<Json::array_t &>();
            try {
                for (std::size_t i = desde; i < hasta; ++i) {
                    Json &e = elementos[i];
                    try {
                        const Json &o = json::object(e, QStringLiteral("elemento"));
                        if (!pendientes.isEmpty() && pendientes.contains(json::text(o, "id")))
                            continue;
                        if (omitir && omitir(o))
                            continue;
                        auto fila = mapear(o);
                        if constexpr (lineasDeVenta) {
                            const QString venta = fila.ventaId.value();
                            if (!vistas->contains(venta)) {
                                vistas->insert(venta);
                                cederLineasHechasAqui(tx, venta, fila.id.value());
                            }
                        }
                        tx.insertOrReplace(fila);
                    } catch (const FormatError &fe) {
                        throw FormatError(QStringLiteral("«%1», elemento %2: %3")
                                                  .arg(nombre)
                                                  .arg(qulonglong(i + 1))
                                                  .arg(fe.message()),
                                          fe.key());
                    }
                }
            } catch (...) {
                *resto = Json();
                throw;
            }
            if constexpr (cajas)
                cajalocal::unaAbiertaPorDispositivo(tx);
            if (hasta == total) {
                *resto = Json();
                return;
            }
            for (std::size_t i = desde; i < hasta; ++i)
                elementos[i] = Json();
        });
        co_await std::move(escribir);
    }
}

bool esMovimientoDeVenta(const Json &o)
{
    const Json *tipo = json::find(o, "tipo");
    return tipo && tipo->is_string() && tipo->get_ref<const std::string &>() == "venta";
}

// The list under `clave` of "changes": empty when absent or null; anything but a list fails.
Json listaDe(Json &changes, const char *clave)
{
    if (changes.is_null())
        return Json::array();
    auto it = changes.find(clave);
    if (it == changes.end() || it->is_null())
        return Json::array();
    if (!it->is_array())
        throw FormatError(QStringLiteral("«%1»: se esperaba una lista y llegó %2")
                                  .arg(QLatin1StringView(clave), json::kindName(*it)),
                          QString::fromUtf8(clave));
    return std::move(*it);
}

} // namespace

SyncService::SyncService(std::shared_ptr<AppDatabase> db, std::shared_ptr<SyncApiService> api,
                         SecureStorageService storage, std::shared_ptr<ApiClient> client)
    : db_(std::move(db)), api_(std::move(api)), storage_(storage), client_(std::move(client))
{ }

bool SyncService::esReintentable(int status)
{
    return status == 401 || status == 403 || status == 408 || status == 429 || status >= 500;
}

QCoro::Task<> SyncService::sincronizar(QString negocio)
{
    co_await comprobarNegocio(std::move(negocio));
    // One run at a time sends a store's queue, across every copy of the program: a second one
    // would send each operation again. It pulls all the same.
    std::unique_ptr<QLockFile> turno = tomarTurnoDeEnvio();
    if (turno) {
        co_await reproducirOperacionesPendientes();
        co_await pushPendientes();
        turno.reset();
    } else {
        qCInfo(lcSync) << "another run is sending this store's queue; this one only pulls";
    }
    co_await pull();
}

std::unique_ptr<QLockFile> SyncService::tomarTurnoDeEnvio() const
{
    const QString store = db_->path();
    if (store.isEmpty())
        return std::make_unique<QLockFile>(QString()); // no store: its statements fail on their own
    auto turno = std::make_unique<QLockFile>(store + QStringLiteral(".envio.lock"));
    // A run may take long: only a dead owner frees the lock, never its age.
    turno->setStaleLockTime(0);
    if (turno->tryLock(0))
        return turno;
    // A lock that names no owner (left empty or cut short by a power cut: it is written without a
    // sync to disk) would never be freed. Its owner writes its name as it creates it, so one still
    // unreadable a few seconds later has none.
    qint64 pid = 0;
    QString host;
    QString programa;
    const QFileInfo archivo(store + QStringLiteral(".envio.lock"));
    if (turno->error() == QLockFile::LockFailedError && !turno->getLockInfo(&pid, &host, &programa)
        && archivo.exists() && archivo.lastModified().secsTo(QDateTime::currentDateTime()) >= kLockSinDuenoS) {
        qCWarning(lcSync) << "the sending lock names no owner: taken as abandoned";
        if (turno->removeStaleLockFile() && turno->tryLock(0))
            return turno;
    }
    return nullptr;
}

QCoro::Task<> SyncService::comprobarNegocio(QString negocio)
{
    auto db = db_;
    auto tomar = db->transaction([negocio](Tx &tx) { negociolocal::tomar(tx, negocio); });
    co_await std::move(tomar);
}

QCoro::Task<Json> SyncService::reproducirUna(QString tipoOperacion, Json payload, QString clave)
{
    const std::optional<QString> ruta = rutaDe(tipoOperacion);
    if (!ruta)
        throw AppError(tipoDesconocido(tipoOperacion));
    auto client = client_;
    // Any 2xx is the service's acceptance, whatever its body: one that cannot be decoded must not
    // keep the operation, and every one behind it, in the queue for ever.
    try {
        co_return co_await client->post(*ruta, std::move(payload), {}, std::move(clave));
    } catch (const FormatError &e) {
        qCInfo(lcSync) << "operation" << tipoOperacion << "accepted with a body that is not JSON:" << e.what();
    }
    co_return Json();
}

QCoro::Task<std::optional<bool>> SyncService::cajaCerrada(QString deviceId, QString cajaId)
{
    if (deviceId.isEmpty())
        co_return std::nullopt;
    auto client = client_;
    ApiClient::Query query;
    query.append({QStringLiteral("device_id"), deviceId});
    Json abierta;
    try {
        abierta = co_await client->get(QStringLiteral("/caja/actual"), std::move(query));
    } catch (const RequestError &e) {
        if (e.hasReply() && e.status() == 404)
            co_return true;
        if (!e.hasReply() || esReintentable(e.status()))
            throw;
        co_return std::nullopt;
    } catch (const FormatError &) {
        co_return false; // an open register whose reply cannot be read: still open
    }
    if (cajaId.isEmpty())
        co_return false;
    // Another register open on the device: the one named is not.
    const Json *id = abierta.is_object() ? json::find(abierta, "id") : nullptr;
    co_return !(id && id->is_string() && json::qstr(id->get<std::string>()) == cajaId);
}

QCoro::Task<> SyncService::marcarEntidadSincronizada(QString tipoOperacion, QString entidadLocalId)
{
    auto db = db_;
    auto limpiar = db->transaction(
            [tipoOperacion, entidadLocalId](Tx &tx) { limpiarMarca(tx, tipoOperacion, entidadLocalId); });
    co_await std::move(limpiar);
}

namespace {

// An accepted operation still to be noted in the store (its row deleted, its record's mark cleared).
struct Aceptada
{
    qint64 id;
    QString tipo;
    QString entidad;
};

// Deletes the rows of accepted operations, then clears the mark of each record they concern that no
// other queued operation names, as its last operation among them says: the same end as noting them
// one by one, with one look at the queue for them all (the queue has no index on the record).
void anotarAceptadas(Tx &tx, const QList<Aceptada> &aceptadas)
{
    QList<qint64> ids;
    QList<QString> entidades;
    ids.reserve(aceptadas.size());
    entidades.reserve(aceptadas.size());
    for (const Aceptada &a : aceptadas) {
        ids.append(a.id);
        entidades.append(a.entidad);
    }
    tx.remove<OperacionesPendientes>(OperacionesPendientes::id.isIn(ids));
    // The records already settled: those still named in the queue keep their mark.
    QSet<QString> resueltas;
    for (const OperacionesPendiente &f :
         tx.select<OperacionesPendientes>(OperacionesPendientes::entidadLocalId.isIn(entidades) && enCola()))
        resueltas.insert(f.entidadLocalId);
    for (auto it = aceptadas.crbegin(); it != aceptadas.crend(); ++it) {
        if (resueltas.contains(it->entidad))
            continue;
        resueltas.insert(it->entidad);
        quitarMarca(tx, it->tipo, it->entidad);
    }
}

// How many accepted operations are noted together. One that was sent but not noted is sent again by
// the next run, and the service takes a record once; a closing carries no id, so it is noted at once.
constexpr qsizetype kAnotarCada = 50;

QCoro::Task<> escribirAceptadas(std::shared_ptr<AppDatabase> db, QList<Aceptada> lote)
{
    auto hecho = db->transaction([lote = std::move(lote)](Tx &tx) { anotarAceptadas(tx, lote); });
    co_await std::move(hecho);
}

// The accepted operations of one replay, noted in batches. A batch is written while the next
// operations are sent; at most one write is in flight, and the next batch waits for it.
class Anotaciones
{
public:
    explicit Anotaciones(std::shared_ptr<AppDatabase> db) : db_(std::move(db)) { }

    void aceptar(Aceptada a) { pendientes_.append(std::move(a)); }
    qsizetype pendientes() const { return pendientes_.size(); }

    // Once the write in flight has ended, starts the write of what was accepted since; does not
    // wait for it.
    QCoro::Task<> enviar()
    {
        co_await esperar();
        if (pendientes_.isEmpty())
            co_return;
        enCurso_ = std::exchange(pendientes_, {});
        escritura_.emplace(escribirAceptadas(db_, enCurso_));
    }

    // Every accepted operation noted.
    QCoro::Task<> vaciar()
    {
        co_await enviar();
        co_await esperar();
    }

private:
    // Ends the write in flight. The service has those operations: a failure to note them here would
    // send them again, so a failed write is tried once more before the run gives up.
    QCoro::Task<> esperar()
    {
        if (!escritura_)
            co_return;
        QCoro::Task<> escritura = std::move(*escritura_);
        escritura_.reset();
        const QList<Aceptada> lote = std::exchange(enCurso_, {});
        bool anotado = false;
        try {
            co_await std::move(escritura);
            anotado = true;
        } catch (const DatabaseError &e) {
            qCWarning(lcSync) << "could not note" << lote.size() << "sent operations, trying again:" << e.what();
        }
        if (!anotado) {
            auto otraVez = escribirAceptadas(db_, lote);
            co_await std::move(otraVez);
        }
    }

    std::shared_ptr<AppDatabase> db_;
    QList<Aceptada> pendientes_;
    QList<Aceptada> enCurso_;
    std::optional<QCoro::Task<>> escritura_;
};

} // namespace

namespace {

// What a replay sends: the waiting operations in queue order, the register each cash operation
// belongs to, and the registers whose opening is held back.
struct PorEnviar
{
    QList<OperacionesPendiente> filas;
    QHash<qint64, QString> cajaDe;
    QSet<QString> aperturasRetenidas;
};

PorEnviar leerPorEnviar(Tx &tx)
{
    PorEnviar p;
    p.filas = tx.select<OperacionesPendientes>(OperacionesPendientes::estado.eq(SyncService::kPendiente),
                                               OperacionesPendientes::id.asc());
    for (const OperacionesPendiente &f : tx.select<OperacionesPendientes>(
                 OperacionesPendientes::estado.eq(kOperacionRetenida)
                 && OperacionesPendientes::tipoOperacion.eq(cajalocal::kAbrir)))
        p.aperturasRetenidas.insert(f.entidadLocalId);
    for (const OperacionesPendiente &f : p.filas) {
        if (!cajalocal::esOperacionDeCaja(f.tipoOperacion))
            continue;
        const Json payload = Json::parse(f.payload.toUtf8().toStdString(), nullptr, false);
        p.cajaDe.insert(f.id, cajalocal::cajaDeOperacion(tx, f, payload));
    }
    return p;
}

} // namespace

QCoro::Task<> SyncService::reproducirOperacionesPendientes()
{
    auto db = db_;
    auto lectura = db->read(&leerPorEnviar);
    PorEnviar porEnviar = co_await std::move(lectura);
    const QList<OperacionesPendiente> &filas = porEnviar.filas;
    QSet<QString> &aperturasRetenidas = porEnviar.aperturasRetenidas;
    Anotaciones anotaciones(db);
    for (const OperacionesPendiente &fila : filas) {
        // An unreadable row can never be sent: it is set aside so that it does not stop every run.
        QString ilegible;
        Json payload;
        if (!rutaDe(fila.tipoOperacion)) {
            ilegible = tipoDesconocido(fila.tipoOperacion);
        } else {
            payload = Json::parse(fila.payload.toUtf8().toStdString(), nullptr, false);
            if (!payload.is_object())
                ilegible = QStringLiteral("La operación guardada no es un objeto JSON");
        }
        if (!ilegible.isEmpty()) {
            qCWarning(lcSync) << "queued operation" << fila.id << "cannot be read:" << ilegible;
            co_await anotaciones.vaciar();
            auto marcar = db->transaction([fila, ilegible](Tx &tx) { marcarFallida(tx, fila, ilegible); });
            co_await std::move(marcar);
            continue;
        }

        // A movement or a closing of a register whose opening the service refused is never sent: it
        // waits beside that opening for the user's decision.
        const QString caja = porEnviar.cajaDe.value(fila.id);
        const bool deUnaCaja = fila.tipoOperacion == cajalocal::kMovimiento || fila.tipoOperacion == cajalocal::kCerrar;
        if (deUnaCaja && !caja.isEmpty() && aperturasRetenidas.contains(caja)) {
            qCInfo(lcSync) << "operation" << fila.id << "held back: the opening of its register was refused";
            co_await anotaciones.vaciar();
            auto retener = db->transaction(
                    [fila](Tx &tx) { cajalocal::retener(tx, fila, cajalocal::textoRetenidaPorApertura()); });
            co_await std::move(retener);
            continue;
        }
        // Queued before operations named their register: it goes naming the one it was made on.
        if (deUnaCaja && !caja.isEmpty() && !payload.contains("caja_id"))
            payload["caja_id"] = json::str(caja);

        const bool conId = payload.contains("id");
        const bool esCierre = fila.tipoOperacion == cajalocal::kCerrar;
        const QString dispositivo = esCierre ? json::optText(payload, "device_id").value_or(QString()) : QString();
        std::optional<RequestError> fallo;
        try {
            co_await reproducirUna(fila.tipoOperacion, std::move(payload), claveDeOperacion(fila));
        } catch (const RequestError &e) {
            fallo = e;
        }
        if (fallo && fallo->hasReply() && !esReintentable(fallo->status()) && esCierre) {
            // A closing carries no id: when its first try was done but its reply lost, the replay
            // finds no open register and is refused. The register's state says whether it is done.
            std::optional<bool> cerrada;
            try {
                cerrada = co_await cajaCerrada(dispositivo, caja);
            } catch (const RequestError &e) {
                fallo = e;
            }
            if (cerrada && *cerrada)
                fallo.reset();
        }
        if (!fallo) {
            anotaciones.aceptar({fila.id, fila.tipoOperacion, fila.entidadLocalId});
            if (!conId)
                co_await anotaciones.vaciar();
            else if (anotaciones.pendientes() >= kAnotarCada)
                co_await anotaciones.enviar();
            continue;
        }
        co_await anotaciones.vaciar();
        if (!fallo->hasReply() || esReintentable(fallo->status())) {
            qCInfo(lcSync) << "replay stopped at operation" << fila.id << ":" << fallo->message();
            co_return;
        }
        const QString texto = textoDelRechazo(*fallo);
        const QDateTime ahora = appClock().now();
        qCInfo(lcSync) << "operation" << fila.id << fila.tipoOperacion << "refused with" << fallo->status();
        const bool apertura = fila.tipoOperacion == cajalocal::kAbrir;
        auto rechazo = db->transaction([fila, texto, ahora, apertura](Tx &tx) {
            if (!apertura) {
                marcarFallida(tx, fila, texto);
                return;
            }
            // The register's movements and closing wait with it for the user's decision.
            cajalocal::retener(tx, fila, texto, true);
            // The service never opened it: it is no longer this device's open register, and the
            // register the service has open, if it sent one, is.
            LocalCajasCompanion cerrada;
            cerrada.estado = cajalocal::kCerrada;
            cerrada.cerradaEn = ahora;
            tx.update(LocalCajas::id.eq(fila.entidadLocalId) && LocalCajas::estado.eq(cajalocal::kAbierta), cerrada);
            cajalocal::unaAbiertaPorDispositivo(tx);
        });
        co_await std::move(rechazo);
        if (apertura)
            aperturasRetenidas.insert(fila.entidadLocalId);
    }
    co_await anotaciones.vaciar();
}

QCoro::Task<> SyncService::pushPendientes()
{
    auto db = db_;
    auto api = api_;
    const QList<SyncQueueItem> todas = co_await db->syncQueueItems().select({}, SyncQueueItems::id.asc());
    QList<SyncQueueItem> enviadas;
    for (const SyncQueueItem &item : todas) {
        if (item.tabla == QLatin1StringView("articulos"))
            enviadas.append(item);
    }
    if (enviadas.isEmpty())
        co_return;
    const QString deviceId = co_await storage_.getOrCreateDeviceId();
    Json articulos = Json::array();
    QList<qint64> ids;
    QList<QString> entidades;
    for (const SyncQueueItem &item : enviadas) {
        Json payload = Json::parse(item.payload.toUtf8().toStdString(), nullptr, false);
        if (!payload.is_object())
            throw FormatError(QStringLiteral("un cambio de artículo guardado no es un objeto JSON"));
        articulos.push_back(std::move(payload));
        ids.append(item.id);
        if (!entidades.contains(item.entidadId))
            entidades.append(item.entidadId);
    }
    Json changes = Json::object();
    changes["articulos"] = std::move(articulos);
    co_await api->push(std::move(changes), deviceId);

    co_await db->syncQueueItems().remove(SyncQueueItems::id.isIn(ids));
    const QList<SyncQueueItem> quedan = co_await db->syncQueueItems().select(SyncQueueItems::entidadId.isIn(entidades));
    QList<QString> terminados;
    for (const QString &e : entidades) {
        const bool sigue = std::any_of(quedan.cbegin(), quedan.cend(),
                                       [&](const SyncQueueItem &q) { return q.entidadId == e; });
        if (!sigue)
            terminados.append(e);
    }
    if (terminados.isEmpty())
        co_return;
    LocalArticulosCompanion limpio;
    limpio.pendienteSync = false;
    co_await db->localArticulos().update(LocalArticulos::id.isIn(terminados), limpio);
}

QCoro::Task<std::optional<QString>> SyncService::leerUltimoPull()
{
    auto db = db_;
    const auto fila = co_await db->syncMeta().singleOrNone(SyncMeta::clave.eq(kUltimoPull));
    if (!fila)
        co_return std::nullopt;
    co_return fila->valor;
}

QCoro::Task<> SyncService::guardarUltimoPull(QString valor)
{
    auto db = db_;
    co_await db->syncMeta().insertOnConflictUpdate(SyncMetaCompanion::insert(kUltimoPull, valor));
}

QCoro::Task<> SyncService::pull()
{
    auto api = api_;
    const std::optional<QString> cursor = co_await leerUltimoPull();
    Json respuesta = co_await api->pull(cursor);
    if (!respuesta.is_object())
        throw FormatError(QStringLiteral("la respuesta de cambios no es un objeto"));
    Json changes;
    if (auto it = respuesta.find("changes"); it != respuesta.end())
        changes = std::move(*it);
    if (!changes.is_null() && !changes.is_object())
        throw FormatError(QStringLiteral("«changes»: se esperaba un objeto y llegó %1").arg(json::kindName(changes)),
                          QStringLiteral("changes"));
    const Json *serverTime = json::find(respuesta, "server_time");
    if (!serverTime || !serverTime->is_string())
        throw FormatError(QStringLiteral("«server_time»: se esperaba un texto y llegó %1")
                                  .arg(serverTime ? json::kindName(*serverTime) : QStringLiteral("ausente")),
                          QStringLiteral("server_time"));
    const QString nuevoCursor = json::qstr(serverTime->get<std::string>());

    co_await pullArticulos(listaDe(changes, "articulos"));
    co_await pullClientes(listaDe(changes, "clientes"));
    co_await pullCajas(listaDe(changes, "cajas"));
    co_await pullCajaMovimientos(listaDe(changes, "caja_movimientos"));
    co_await pullVentas(listaDe(changes, "ventas"));
    co_await pullVentaItems(listaDe(changes, "venta_items"));
    co_await guardarUltimoPull(nuevoCursor);
}

QCoro::Task<> SyncService::pullArticulos(Json lista)
{
    co_await escribirTabla<LocalArticulos>(db_, std::move(lista), "articulos", &companionArticuloFromServerJson);
}

QCoro::Task<> SyncService::pullClientes(Json lista)
{
    co_await escribirTabla<LocalClientes>(db_, std::move(lista), "clientes", &clienteDe);
}

QCoro::Task<> SyncService::pullCajas(Json lista)
{
    co_await escribirTabla<LocalCajas>(db_, std::move(lista), "cajas", &cajaDe);
}

QCoro::Task<> SyncService::pullCajaMovimientos(Json lista)
{
    co_await escribirTabla<LocalCajaMovimientos>(db_, std::move(lista), "caja_movimientos", &movimientoDe,
                                                 &esMovimientoDeVenta);
}

QCoro::Task<> SyncService::pullVentas(Json lista)
{
    co_await escribirTabla<LocalVentas>(db_, std::move(lista), "ventas", &ventaDe);
}

QCoro::Task<> SyncService::pullVentaItems(Json lista)
{
    co_await escribirTabla<LocalVentaItems>(db_, std::move(lista), "venta_items", &ventaItemDe);
}

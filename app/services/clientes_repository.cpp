/*
 * Turns customer requests into typed models. Each call to the service goes through
 * ClientesApiService, and its JSON reply is parsed here; failures pass to the caller as
 * exceptions. Only crear has a second path: with no reply it falls to crearOffline, which stores a
 * row and a queued operation under the same id. The free functions at the end build the bodies
 * that crear and actualizar accept, and cuerpoCliente checks the typed form first, so its error
 * text has to be handled before anything is sent.
 */
#include "services/clientes_repository.h"

#include "core/clock.h"
#include "core/form_values.h"
#include "core/formato.h"
#include "core/json/json_reader.h"
#include "services/pago_cuenta_corriente.h"
#include "core/offline/app_database.h"
#include "core/offline/en_linea_o_en_cola.h"
#include "core/offline/negocio_local.h"
#include "core/offline/operation_queue.h"

#include <QUuid>

ClientesRepository::ClientesRepository(std::shared_ptr<ClientesApiService> api, std::shared_ptr<AppDatabase> db,
                                       QString negocio, SecureStorageService storage)
    : api_(std::move(api)), db_(std::move(db)), negocio_(std::move(negocio)), storage_(storage)
{ }

QCoro::Task<PaginatedResponse<ClienteModel>> ClientesRepository::listar(std::optional<QString> search) const
{
    // The local copy of the pointer keeps the service alive while the coroutine is suspended, even
    // if this repository is destroyed meanwhile. The other methods that call the service do the
    // same.
    auto api = api_;
    const Json respuesta = co_await api->listar(std::move(search));
    co_return PaginatedResponse<ClienteModel>::fromJson(respuesta,
                                                        [](const Json &e) { return ClienteModel::fromJson(e); });
}

QCoro::Task<ClienteModel> ClientesRepository::ver(QString id) const
{
    auto api = api_;
    co_return ClienteModel::fromJson(co_await api->ver(std::move(id)));
}

QCoro::Task<ClienteModel> ClientesRepository::crear(Json cuerpo) const
{
    auto api = api_;
    // The customer's id is made here and goes with the request, the local row and the queue.
    if (cuerpo.is_object()) {
        // The body is rebuilt rather than extended so that "id" is inserted first. An "id"
        // supplied by the caller is dropped in the loop, so the fresh one cannot be overwritten. A
        // body that is not an object goes on unchanged.
        Json conId = Json::object();
        conId["id"] = QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
        for (auto &[clave, valor] : cuerpo.items()) {
            if (clave != "id")
                conId[clave] = std::move(valor);
        }
        cuerpo = std::move(conId);
    }
    // Both lambdas hold their own copy of the finished body, so the online attempt and the local
    // fallback work with the same id whichever of them runs.
    auto enviar = [api, cuerpo]() { return api->crear(cuerpo); };
    auto guardar = [this, cuerpo]() { return crearOffline(cuerpo); };
    // sinRespuesta is read now, before the attempt: when the service has just failed to answer,
    // the local path is taken without waiting for another timeout.
    QCoro::Task<ClienteModel> paso = enLineaOEnCola<ClienteModel>(enviar, &ClienteModel::fromJson, guardar,
                                                                  api->sinRespuesta());
    co_return co_await std::move(paso);
}

QCoro::Task<ClienteModel> ClientesRepository::crearOffline(Json cuerpo) const
{
    auto base = db_;
    const Json &o = json::object(cuerpo, QStringLiteral("cuerpo"));
    // crear has already put an id in the body; the fallback UUID serves direct callers. That id
    // then names the model, the row and the queued operation.
    const std::optional<QString> idDado = json::optText(o, "id");
    ClienteModel cliente(idDado.value_or(QUuid::createUuid().toString(QUuid::WithoutBraces)), json::text(o, "nombre"));
    cliente.dniCuit = json::optText(o, "dni_cuit");
    cliente.direccion = json::optText(o, "direccion");
    cliente.telefono = json::optText(o, "telefono");
    cliente.email = json::optText(o, "email");
    cliente.zona = json::optText(o, "zona");
    // An absent VAT condition or discount gets a concrete default, but an absent limit stays
    // empty, because no limit differs from a limit of 0. These defaults reach the model and the
    // row, not the queued body.
    cliente.condicionIva = json::optText(o, "condicion_iva").value_or(QStringLiteral("consumidor_final"));
    cliente.porcentajeDescuento = json::optInteger(o, "porcentaje_descuento").value_or(0);
    cliente.limiteCuentaCorriente = json::optInteger(o, "limite_cuenta_corriente");
    cliente.activo = true;

    auto fila = LocalClientesCompanion::insert(cliente.id, cliente.nombre);
    fila.dniCuit = cliente.dniCuit;
    fila.direccion = cliente.direccion;
    fila.telefono = cliente.telefono;
    fila.email = cliente.email;
    fila.zona = cliente.zona;
    fila.condicionIva = cliente.condicionIva;
    fila.porcentajeDescuento = cliente.porcentajeDescuento;
    fila.limiteCuentaCorriente = cliente.limiteCuentaCorriente;
    fila.pendienteSync = true;

    const QDateTime momento = appClock().now();
    const QString id = cliente.id;
    // The lambda captures values only, so it depends on no local of this coroutine. Row and
    // operation share one transaction: a row without its operation would never be synced, and an
    // operation without its row would leave the customer invisible offline.
    auto escritura = negociolocal::escribir(*base, negocio_, [fila, id, cuerpo, momento](Tx &tx) {
        tx.insert(fila);
        encolarOperacion(tx, QStringLiteral("crear_cliente"), id, cuerpo, momento);
    });
    co_await std::move(escritura);
    // Reached only once the write has finished; if it throws, the caller gets the exception and no
    // customer.
    co_return cliente;
}

QCoro::Task<ClienteModel> ClientesRepository::actualizar(QString id, Json cuerpo) const
{
    auto api = api_;
    co_return ClienteModel::fromJson(co_await api->actualizar(std::move(id), std::move(cuerpo)));
}

QCoro::Task<ClienteCuentaCorrienteModel> ClientesRepository::cuentaCorriente(QString id) const
{
    auto api = api_;
    co_return ClienteCuentaCorrienteModel::fromJson(co_await api->cuentaCorriente(std::move(id)));
}

QCoro::Task<ClienteEstadisticasModel> ClientesRepository::estadisticas(QString id) const
{
    auto api = api_;
    co_return ClienteEstadisticasModel::fromJson(co_await api->estadisticas(std::move(id)));
}

QCoro::Task<PaginatedResponse<VentaModel>> ClientesRepository::ventas(QString id) const
{
    auto api = api_;
    const Json respuesta = co_await api->ventas(std::move(id));
    co_return PaginatedResponse<VentaModel>::fromJson(respuesta, [](const Json &e) { return VentaModel::fromJson(e); });
}

QCoro::Task<std::optional<qint64>> ClientesRepository::registrarPago(QString id, QString formaPago, qint64 monto,
                                                                     std::optional<QString> nota) const
{
    auto api = api_;
    const SecureStorageService storage = storage_;
    // The device id has to be awaited before the payment is sent, since it is part of the body. If
    // getting it throws, no payment goes out.
    const QString deviceId = co_await storage.getOrCreateDeviceId();
    const Json respuesta = co_await api->registrarPago(std::move(id), deviceId, std::move(formaPago), monto,
                                                       std::move(nota));
    co_return saldoDePago(respuesta);
}

namespace {

const QString kClienteSinNombre = QStringLiteral("El nombre es obligatorio");
const QString kClienteLimiteInvalido = QStringLiteral("El límite de cuenta corriente no es un monto válido.");
const QString kClienteDescuentoInvalido = QStringLiteral("El descuento tiene que ser un número entero entre 0 y 100.");

// The typed limit in cents, read as every typed amount is (leerMontoTecleado); an empty text is no
// limit. Unreadable: the outer none.
std::optional<std::optional<qint64>> leerLimiteCliente(const QString &texto)
{
    // The two levels of optional keep "no limit" apart from "not readable": blank text gives a
    // present outer value holding nothing, which cuerpoCliente writes as null, while unreadable
    // text gives an empty outer value and stops the save.
    if (texto.trimmed().isEmpty())
        return std::optional<qint64>();
    const MontoTecleado monto = leerMontoTecleado(texto);
    if (!monto.centesimos)
        return std::nullopt;
    return monto.centesimos;
}

// The typed discount: a whole percent from 0 to 100, 0 when empty; none when it does not read.
std::optional<qint64> leerDescuentoCliente(const QString &texto)
{
    if (texto.trimmed().isEmpty())
        return 0;
    const std::optional<qint64> valor = enteroONull(texto);
    // Both ends are accepted: 0 and 100 pass, -1 and 101 are refused.
    if (!valor || *valor < 0 || *valor > 100)
        return std::nullopt;
    return valor;
}

// Leaves the key out entirely when the text yields no value, instead of writing null or an empty
// string.
void ponerSiHayCliente(Json &cuerpo, const char *clave, const QString &texto)
{
    if (const std::optional<QString> t = textoONull(texto))
        cuerpo[clave] = t->toStdString();
}

} // namespace

// Checks name, limit and discount in that order and returns the first message, so a form with
// several mistakes reports one at a time. The body is started only after all three have passed.
std::variant<Json, QString> cuerpoCliente(const EntradaCliente &e, bool edicion)
{
    const QString nombre = e.nombre.trimmed();
    if (nombre.isEmpty())
        return kClienteSinNombre;
    const std::optional<std::optional<qint64>> limite = leerLimiteCliente(e.limite);
    // The text is read a second time here to get the reason, because leerLimiteCliente reports
    // only that it failed.
    if (!limite)
        return QString(kClienteLimiteInvalido + QLatin1Char(' ') + leerMontoTecleado(e.limite).motivo());
    const std::optional<qint64> descuento = leerDescuentoCliente(e.descuento);
    if (!descuento)
        return kClienteDescuentoInvalido;

    Json cuerpo = Json::object();
    cuerpo["nombre"] = nombre.toStdString();
    ponerSiHayCliente(cuerpo, "dni_cuit", e.dniCuit);
    cuerpo["condicion_iva"] = e.condicionIva.toStdString();
    ponerSiHayCliente(cuerpo, "direccion", e.direccion);
    ponerSiHayCliente(cuerpo, "telefono", e.telefono);
    ponerSiHayCliente(cuerpo, "email", e.email);
    ponerSiHayCliente(cuerpo, "zona", e.zona);
    cuerpo["porcentaje_descuento"] = *descuento;
    // The outer optional is known to be present by now, so one dereference asks whether there is a
    // limit and two give its cents. A blank field sends null, while a typed zero that reads as 0
    // cents sends 0.
    cuerpo["limite_cuenta_corriente"] = *limite ? Json(**limite) : Json(nullptr);
    if (edicion)
        cuerpo["activo"] = e.activo;
    return cuerpo;
}


// Does no validation, unlike cuerpoCliente: a blank name would go in as an empty string, so the
// caller has to rule that out.
Json cuerpoClienteRapido(const QString &nombre, const QString &telefono)
{
    Json c = Json::object();
    c["nombre"] = nombre.trimmed().toStdString();
    c["condicion_iva"] = "consumidor_final";
    ponerSiHayCliente(c, "telefono", telefono);
    return c;
}

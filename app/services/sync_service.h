#pragma once
// One sync run: the replay of the operations queued offline through their own endpoints, the push
// of the legacy article queue and the pull of the service's changes into the local tables.
//
// The replay sends the "pendiente" operations one at a time, in queue order:
//  - accepted (2xx): the row is deleted and, when no other queued operation names the same record,
//    the record's pending mark is cleared (both in one transaction);
//  - no reply, or a reply that says "try later" (401, 403, 408, 429, 5xx): the replay stops and this
//    row and the later ones stay "pendiente" for the next run; the run goes on with push and pull;
//  - accepted also: a 2xx whose body is not JSON (the body is not read), and a refused
//    "cerrar_caja" when the register it names is then not open at the service (the closing was
//    done by an earlier try whose reply was lost);
//  - refused (any other status): the row becomes "fallida" with the reply's text;
//  - a refused "abrir_caja" is held back instead ("retenida", with the reply's text), and so is
//    every movement and closing of that register, never sent, in this run and the next ones: the
//    user retries or discards them (CajaRepository). Its local register is closed, so it is no
//    longer this device's open register; a register of the service kept aside for it becomes it;
//  - unreadable (an unknown type, a payload that is not a JSON object): the row becomes "fallida".
//
// Every movement and closing names its register ("caja_id"); one queued before they did goes naming
// the register its local rows say (the key stays the one of its stored payload).
//
// The pull keeps the store at one open register per device (core/offline/cola_de_caja.h), and a
// pulled sale line replaces only the line of its id (core/offline/lineas_venta.h).
//
// The replay and the push of a store run in one run at a time, across processes (a lock file beside
// the store); a run that finds them busy only pulls.
//
// A run first takes the store for its business (core/offline/negocio_local.h): a run for a business
// that does not own the store sends and pulls nothing while the owner still has unsent work, and
// fails saying so.

#include "core/errors.h"
#include "core/offline/negocio_local.h"
#include "core/offline/operation_queue.h"
#include "services/secure_storage_service.h"

#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class AppDatabase;
class ApiClient;
class QLockFile;
class SyncApiService;
struct LocalArticulosCompanion;

// The local article row of one article object of the pull.
LocalArticulosCompanion companionArticuloFromServerJson(const Json &articulo);

class SyncService
{
public:
    SyncService(std::shared_ptr<AppDatabase> db, std::shared_ptr<SyncApiService> api, SecureStorageService storage,
                std::shared_ptr<ApiClient> client);

    // sync_meta keys.
    static inline const QString kUltimoPull = negociolocal::kClaveUltimoPull;
    static inline const QString kNegocio = negociolocal::kClave;
    // Queue states.
    static inline const QString kPendiente = kOperacionPendiente;
    static inline const QString kFallida = kOperacionFallida;
    static inline const QString kArchivada = kOperacionArchivada;

    // One run for the signed-in business `negocio` (not empty): replay, push, pull, each awaited; the
    // first failure ends the run and is thrown.
    QCoro::Task<> sincronizar(QString negocio);

    // Whether a reply status asks to try again later rather than refusing the request itself.
    static bool esReintentable(int status);

    QCoro::Task<> comprobarNegocio(QString negocio);
    QCoro::Task<> reproducirOperacionesPendientes();
    // Sends one operation under the idempotency key `clave` (the same on every replay of it; a fresh
    // one when empty); completes with the reply; throws the request's failure, or AppError for an
    // unknown type (before any request).
    QCoro::Task<Json> reproducirUna(QString tipoOperacion, Json payload, QString clave = {});
    QCoro::Task<> marcarEntidadSincronizada(QString tipoOperacion, QString entidadLocalId);
    // Whether register `cajaId` is not open at the service (true: the device has none, or another
    // one), is (false), or the answer is a refusal (none); no reply, or a "try later", is thrown.
    // Without `cajaId`, whether the device has no open register at all.
    QCoro::Task<std::optional<bool>> cajaCerrada(QString deviceId, QString cajaId = {});
    // The store's sending lock, held; none while another run holds it.
    std::unique_ptr<QLockFile> tomarTurnoDeEnvio() const;
    QCoro::Task<> pushPendientes();
    QCoro::Task<> pull();
    QCoro::Task<std::optional<QString>> leerUltimoPull();
    QCoro::Task<> guardarUltimoPull(QString valor);

    QCoro::Task<> pullArticulos(Json lista);
    QCoro::Task<> pullClientes(Json lista);
    QCoro::Task<> pullCajas(Json lista);
    QCoro::Task<> pullCajaMovimientos(Json lista);
    QCoro::Task<> pullVentas(Json lista);
    QCoro::Task<> pullVentaItems(Json lista);

private:
    std::shared_ptr<AppDatabase> db_;
    std::shared_ptr<SyncApiService> api_;
    SecureStorageService storage_;
    std::shared_ptr<ApiClient> client_;
};

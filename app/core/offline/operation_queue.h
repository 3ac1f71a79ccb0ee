#pragma once
// The writer of the queue of operations made without a connection. A writer stores its local rows
// (pending) and queues the operation; inside AppDatabase::transaction both commit together.

#include "core/errors.h"
#include "core/offline/app_database.h"

#include <QDateTime>
#include <QString>

#include <QCoro/QCoroTask>

// The states of a queued operation: waiting for its replay; refused by the service (or unreadable);
// refused in a business that no longer owns the store, kept aside; held back, unsent, for the user
// to retry or discard (the cash operations of a register whose opening the service refused,
// core/offline/cola_de_caja.h).
inline const QString kOperacionPendiente = QStringLiteral("pendiente");
inline const QString kOperacionFallida = QStringLiteral("fallida");
inline const QString kOperacionArchivada = QStringLiteral("archivada");
inline const QString kOperacionRetenida = QStringLiteral("retenida");

// "1 operación", "3 operaciones".
QString cantidadDeOperaciones(qint64 n);

// "ocurrida_en" of a payload: the moment in UTC, ISO 8601 with milliseconds and "Z"
// (2025-03-05T21:07:12.345Z).
QString ocurridaEnIso(const QDateTime &moment);

// The payload stored for an operation: the online body with "id" set to the local record's id
// (first when the body had none; never for "cerrar_caja"), "ocurrida_en" last, and, for
// "abrir_caja", no "nombre_dispositivo" when it is null. Throws AppError for an unknown type and
// InvalidDataError when a key the operation needs is missing.
Json payloadOperacion(const QString &tipoOperacion, const QString &entidadLocalId, Json payload,
                      const QDateTime &ocurridaEn);

// Queues one operation ("pendiente", replayed in queue order). Completes once the row is stored.
QCoro::Task<> encolarOperacion(AppDatabase &db, QString tipoOperacion, QString entidadLocalId, Json payload,
                               QDateTime ocurridaEn);
// The same inside a transaction, on the worker.
void encolarOperacion(Tx &tx, const QString &tipoOperacion, const QString &entidadLocalId, Json payload,
                      const QDateTime &ocurridaEn);

#pragma once
// The business's users: list, create, change one setting at a time (one-key bodies), and the
// commission report of a period. Online only: every failure (with or without a reply, or a reply of
// another shape) reaches the caller as it is.

#include "core/errors.h"
#include "models/empleado_model.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class ApiClient;

class EmpleadosApiService
{
public:
    explicit EmpleadosApiService(std::shared_ptr<ApiClient> client);

    // GET "/empleados": a bare array.
    QCoro::Task<Json> listar() const;
    QCoro::Task<Json> crear(Json cuerpo) const;
    // PUT "/empleados/" + id.
    QCoro::Task<Json> actualizar(QString id, Json cuerpo) const;
    // GET "/empleados/comisiones" with "desde" and "hasta" as year-month-day texts.
    QCoro::Task<Json> comisiones(QDate desde, QDate hasta) const;

private:
    std::shared_ptr<ApiClient> client_;
};

class EmpleadosRepository
{
public:
    explicit EmpleadosRepository(std::shared_ptr<EmpleadosApiService> api);

    QCoro::Task<QList<EmpleadoModel>> listar() const;
    // {"name", "email", "password", "role", "comision_porcentaje"}, all five always present.
    QCoro::Task<EmpleadoModel> crear(QString name, QString email, QString password, QString role,
                                     std::optional<qint64> comisionPorcentaje) const;
    // {"permisos": [...]} in the given order.
    QCoro::Task<EmpleadoModel> cambiarPermisos(QString id, QStringList permisos) const;
    // {"comision_porcentaje": n}, or null to remove it.
    QCoro::Task<EmpleadoModel> cambiarComision(QString id, std::optional<qint64> porcentaje) const;
    // {"status": "active" | "suspended"}.
    QCoro::Task<EmpleadoModel> cambiarEstado(QString id, QString status) const;
    // {"role": "admin_comercio" | "cajero"}.
    QCoro::Task<EmpleadoModel> cambiarRole(QString id, QString role) const;
    QCoro::Task<ComisionesReporteModel> comisiones(QDate desde, QDate hasta) const;

    static Json cuerpoCrear(const QString &name, const QString &email, const QString &password, const QString &role,
                            const std::optional<qint64> &comisionPorcentaje);
    static Json cuerpoPermisos(const QStringList &permisos);
    static Json cuerpoComision(const std::optional<qint64> &porcentaje);

private:
    std::shared_ptr<EmpleadosApiService> api_;
};

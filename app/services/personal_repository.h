#pragma once
// The staff side's gateway to the service, below "/quelvara/": staff members, shift definitions,
// the roster and its cells, who is on duty, the weekly menus and diets, and the payroll. Reads give
// the staff models; writes send the body they are given and read nothing back, except the copies and
// the salary generation, which give the count the service reports.
//
// The repository keeps no state, never retries and catches nothing: a request that fails throws the
// client's RequestError, a reply of the wrong shape a FormatError. A list comes only as the "data"
// array of a reply object. Identifiers go into paths as one percent-encoded segment each; days go
// out as "yyyy-MM-dd", months as "yyyy-MM".

#include "core/network/api_client.h"
#include "models/personal_model.h"

#include <QColor>
#include <QDate>
#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

// A staff member as the staff form saves it. Every key goes out, the empty ones as null.
struct CuerpoPersonal
{
    QString nombre;
    QString puesto;
    std::optional<QString> dni;
    std::optional<QString> cuil;
    std::optional<QString> telefono;
    std::optional<QString> email;
    std::optional<QDate> fechaIngreso;
    std::optional<double> sueldoBase; // decimal pesos
    std::optional<QString> cbuAlias;
    std::optional<QString> observaciones;
    std::optional<QString> userId; // none: does not use the application
    bool activo = true;

    Json toJson() const;
};

// A shift definition. The colour goes out as "#RRGGBB" in upper case; `orden` is its 1-based place.
struct CuerpoFranja
{
    QString nombre;
    QString horaInicio; // "HH:MM"
    QString horaFin;
    QColor color;
    qint64 orden = 1;

    Json toJson() const;
};

// A payroll payment. "detalle" always goes out (null when none); "pagado_at" only when given.
struct CuerpoPago
{
    QString personalId;
    QString periodo; // the month as the payroll reply wrote it
    QString concepto;
    double monto = 0; // decimal pesos
    std::optional<QString> detalle;
    std::optional<QDate> pagadoAt;

    Json toJson() const;
};

class PersonalRepository
{
public:
    explicit PersonalRepository(std::shared_ptr<ApiClient> api);

    // Staff: the dismissed ones when `bajas`, the active ones otherwise. No id creates (POST), an
    // id updates (PUT) with the same body.
    QCoro::Task<QList<PersonalModel>> personal(bool bajas) const;
    QCoro::Task<> guardarPersonal(std::optional<QString> id, CuerpoPersonal cuerpo) const;
    QCoro::Task<> borrarPersonal(QString id) const;

    // The roster of the days from `desde` to `hasta`, both included, and its cells: one request per
    // shift of a person on a day, `asignado` true to add it, false to take it away.
    QCoro::Task<GrillaTurnosModel> grilla(QDate desde, QDate hasta) const;
    QCoro::Task<> asignarTurno(QString personalId, QString franjaId, QDate fecha, bool asignado) const;
    // Copies the week before `desde` (a Monday) into its week; the number of shifts copied.
    QCoro::Task<qint64> copiarSemanaTurnos(QDate desde) const;
    QCoro::Task<> guardarFranja(std::optional<QString> id, CuerpoFranja cuerpo) const;
    QCoro::Task<> borrarFranja(QString id) const;
    QCoro::Task<DeTurno> deTurno() const;

    // Menus. An empty `descripcion` removes the dish of that day, meal and diet.
    QCoro::Task<QList<MenuModel>> menus(QDate desde, QDate hasta) const;
    QCoro::Task<> guardarMenu(QString comida, QString descripcion, QString dieta, QDate fecha) const;
    // Copies the previous week's dishes into the week of `desde` (a Monday); the number copied.
    QCoro::Task<qint64> copiarSemanaMenus(QDate desde) const;
    QCoro::Task<QList<DietaModel>> dietas() const;

    // Payroll of a month ("2025-03").
    QCoro::Task<NominaModel> nomina(QString periodo) const;
    // Adds the month's salary of everyone who has one on record; the number of people added.
    QCoro::Task<qint64> generarSueldos(QString periodo) const;
    QCoro::Task<QList<PagoModel>> historialPagos(QString personalId) const;
    QCoro::Task<> guardarPago(std::optional<QString> id, CuerpoPago cuerpo) const;
    QCoro::Task<> borrarPago(QString id) const;
    // "fecha" and "medio" go out only when given.
    QCoro::Task<> marcarPagado(QString id, bool pagado, std::optional<QDate> fecha,
                               std::optional<QString> medio) const;

private:
    std::shared_ptr<ApiClient> api_;
};

#pragma once
// The staff side's value types: staff members, shift definitions, the week's roster, who is on duty
// now, the weekly menus and the residents' diets, and the monthly payroll. Each type is read from one
// decoded reply object by fromJson, which yields a complete value or throws FormatError naming the
// key; nothing here is written back to JSON (the request bodies live with PersonalRepository).
//
// Payroll and salary amounts are decimal pesos (double), not cents: the service keeps them so.
// Calendar days (entry, leaving, the roster's and the menus' days) are QDate; a payment's moment is
// a local QDateTime.

#include "core/errors.h"

#include <QColor>
#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

// Years and months a staff member has been working.
struct Antiguedad
{
    qint64 anios = 0;
    qint64 meses = 0;
    bool operator==(const Antiguedad &) const = default;
};

struct PersonalModel
{
    QString id;
    QString nombre;
    QString puesto;
    std::optional<QString> telefono;
    bool activo = true;
    std::optional<QString> userId; // the linked user of the business, none when not using the app
    std::optional<QString> dni;
    std::optional<QString> cuil;
    std::optional<QString> email;
    std::optional<QDate> fechaIngreso;
    std::optional<QDate> fechaBaja;
    std::optional<Antiguedad> antiguedad;
    std::optional<double> sueldoBase; // decimal pesos; none is no salary on record, not 0
    std::optional<QString> cbuAlias;
    std::optional<QString> observaciones;

    static PersonalModel fromJson(const Json &json);
    bool operator==(const PersonalModel &) const = default;
};

// One shift definition of the roster.
struct FranjaModel
{
    QString id;
    QString nombre;
    QString horaInicio; // "HH:MM"
    QString horaFin;
    std::optional<QString> color; // "#RRGGBB"

    // "08:00 a 16:00".
    QString horario() const;

    static FranjaModel fromJson(const Json &json);
    bool operator==(const FranjaModel &) const = default;
};

// The roster of a range of days.
struct GrillaTurnosModel
{
    QList<FranjaModel> franjas; // in the service's order
    QList<PersonalModel> personal; // in the service's order
    // "<personal id>|<yyyy-MM-dd>" -> the ids of the shifts that person works that day.
    QHash<QString, QSet<QString>> asignaciones;

    // The shifts of one person on one day ("2025-03-03"); empty when none. A copy: changing it
    // leaves the roster as it is.
    QSet<QString> de(const QString &personalId, const QString &fecha) const;
    QSet<QString> de(const QString &personalId, QDate fecha) const;

    static GrillaTurnosModel fromJson(const Json &json);
    bool operator==(const GrillaTurnosModel &) const = default;
};

// A person working a shift, as the on-duty reply lists them.
struct PersonaDeTurno
{
    QString nombre;
    QString puesto;
    std::optional<QString> telefono;
    bool operator==(const PersonaDeTurno &) const = default;
};

struct TurnoAhoraModel
{
    FranjaModel franja;
    QList<PersonaDeTurno> personal; // in the service's order

    // Any JSON value: anything but an object (null included) gives none.
    static std::optional<TurnoAhoraModel> fromJson(const Json &json);
    bool operator==(const TurnoAhoraModel &) const = default;
};

// The shift running now and the next one, each when there is one.
struct DeTurno
{
    std::optional<TurnoAhoraModel> actual;
    std::optional<TurnoAhoraModel> proxima;

    static DeTurno fromJson(const Json &json);
    bool operator==(const DeTurno &) const = default;
};

// One dish of the weekly menus.
struct MenuModel
{
    QString fecha; // "yyyy-MM-dd"
    QString comida; // a meal key of comidasMenu()
    QString dieta;
    QString descripcion;

    static MenuModel fromJson(const Json &json);
    bool operator==(const MenuModel &) const = default;
};

// A diet in use among the residents.
struct DietaModel
{
    QString dieta;
    qint64 cantidad = 0;
    QStringList residentes;

    static DietaModel fromJson(const Json &json);
    bool operator==(const DietaModel &) const = default;
};

// One payroll payment; pending while it has no payment moment.
struct PagoModel
{
    QString id;
    QString personalId;
    QString periodo; // "yyyy-MM"
    QString concepto; // a value of conceptosPago(), kept raw
    double monto = 0;
    std::optional<QString> detalle;
    std::optional<QDateTime> pagadoAt; // local time
    std::optional<QString> medio; // a value of mediosPago(), kept raw

    bool pagado() const { return pagadoAt.has_value(); }

    static PagoModel fromJson(const Json &json);
    bool operator==(const PagoModel &) const = default;
};

// One staff member's row of a month's payroll.
struct FilaNominaModel
{
    QString personalId;
    QString nombre;
    QString puesto;
    bool activo = true;
    double total = 0;
    std::optional<double> pagado;
    double pendiente = 0;
    QList<PagoModel> pagos;
    std::optional<Antiguedad> antiguedad;
    std::optional<QDate> fechaIngreso;
    std::optional<double> sueldoBase;
    std::optional<QString> cbuAlias;

    static FilaNominaModel fromJson(const Json &json);
    bool operator==(const FilaNominaModel &) const = default;
};

// The payroll of one month.
struct NominaModel
{
    QString periodo; // "yyyy-MM", as the service wrote it
    double total = 0;
    double pagado = 0;
    double pendiente = 0;
    qint64 sinCargar = 0; // people with nothing loaded for the month
    QList<FilaNominaModel> data;

    static NominaModel fromJson(const Json &json);
    bool operator==(const NominaModel &) const = default;
};

// A value the service stores and the label shown for it.
struct Opcion
{
    QString valor;
    QString etiqueta;
};

// Payment concepts and means of payment, in the order they are offered.
const QList<Opcion> &conceptosPago();
const QList<Opcion> &mediosPago();
// The meals of a day's menu, in column order.
const QList<Opcion> &comidasMenu();
// The label of a value in one of the lists above; none for a value outside it.
std::optional<QString> etiquetaDe(const QList<Opcion> &opciones, const QString &valor);
// "Lunes" … "Domingo" for 1 (Monday) … 7.
QString nombreDia(int diaDeLaSemana);

// "2 años y 1 mes", "5 meses", "0 meses"; empty for none.
QString textoAntiguedad(const std::optional<Antiguedad> &antiguedad);

// The opaque colour of a "#RRGGBB" text (upper or lower case digits; the first character is not
// looked at); the fallback for none, a text of another length or one with other than hex digits.
QColor colorDesdeHex(const std::optional<QString> &hex, const QColor &fallback);
// "#6B4E9B": red, green and blue in upper-case hexadecimal; alpha is dropped.
QString hexDesdeColor(const QColor &color);

// The Monday of the week holding the day. Calendar arithmetic: a daylight-saving change never moves
// the result to another day.
QDate lunesDe(QDate fecha);
// The Monday of the week holding the moment's local day.
QDate lunesDe(const QDateTime &momento);

// "2025-03": the month of the day.
QString periodoTexto(QDate fecha);

#pragma once
// The residence side's value types: residents and their clinical record, rooms and beds, the
// medication round, care, incidents, studies, the shift feed and the residence figures. Each type is
// read from one decoded reply object by fromJson, which yields a complete value or throws
// FormatError; nothing here is ever written back to JSON.
//
// Two kinds of date-time travel in these replies:
//  - calendar dates ("fecha_ingreso", "desde", ...): kept as the text states them, a UTC value for a
//    text with "Z" or an offset, a local value for a text without a zone;
//  - moments ("tomado_at", "created_at", ...): converted to the machine's local time.

#include "core/errors.h"
#include "core/formato.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

struct ContactoModel
{
    QString id;
    QString nombre;
    std::optional<QString> vinculo;
    std::optional<QString> telefono;
    std::optional<QString> email;
    bool responsable = false;

    static ContactoModel fromJson(const Json &json);
    bool operator==(const ContactoModel &) const = default;
};

struct DiagnosticoModel
{
    QString id;
    QString descripcion;
    std::optional<QString> cie10;

    static DiagnosticoModel fromJson(const Json &json);
    bool operator==(const DiagnosticoModel &) const = default;
};

struct ResidenteModel
{
    QString id;
    QString clienteId;
    QString nombre;
    std::optional<QString> dni;
    std::optional<qint64> edad;
    std::optional<QString> camaId;
    std::optional<QString> cama;
    std::optional<QString> movilidad;
    std::optional<QDateTime> fechaIngreso;
    std::optional<QDateTime> egresoAt; // set only for a discharged resident
    std::optional<QString> motivoEgreso;
    std::optional<QString> telefono;
    std::optional<QDateTime> fechaNacimiento;
    std::optional<QString> sexo;
    std::optional<QString> obraSocial;
    std::optional<QString> nroAfiliado;
    std::optional<QString> dieta;
    std::optional<QString> observaciones;
    bool veClinica = false;
    std::optional<QString> medicoCabecera;
    std::optional<QString> alergias;
    QList<DiagnosticoModel> diagnosticos;
    QList<ContactoModel> contactos;

    bool egresado() const { return egresoAt.has_value(); }

    static ResidenteModel fromJson(const Json &json);
    bool operator==(const ResidenteModel &) const = default;
};

struct Cie10Model
{
    QString codigo; // empty for a description typed by the user
    QString descripcion;

    static Cie10Model fromJson(const Json &json);
    bool operator==(const Cie10Model &) const = default;
};

struct MedicamentoCatalogoModel
{
    qint64 id = 0; // 0 for a name typed by the user
    QString nombreComercial;
    std::optional<QString> presentacion;
    std::optional<QString> principioActivo;
    std::optional<QString> laboratorio;

    // Presentation, active ingredient and laboratory, those given and not empty, joined by " · ".
    QString descripcion() const;

    static MedicamentoCatalogoModel fromJson(const Json &json);
    bool operator==(const MedicamentoCatalogoModel &) const = default;
};

struct CamaModel
{
    QString id;
    QString nombre;
    std::optional<QString> residenteId; // none for a free bed
    std::optional<QString> residente;

    static CamaModel fromJson(const Json &json);
    bool operator==(const CamaModel &) const = default;
};

struct HabitacionModel
{
    QString id;
    QString nombre;
    std::optional<QString> piso;
    QList<CamaModel> camas;

    static HabitacionModel fromJson(const Json &json);
    bool operator==(const HabitacionModel &) const = default;
};

// An active resident who has no bed, as the bed map lists them.
struct ResidenteSinCama
{
    QString id;
    QString nombre;

    bool operator==(const ResidenteSinCama &) const = default;
};

struct MapaCamasModel
{
    QList<HabitacionModel> data; // rooms, in the order received
    qint64 camas = 0; // "resumen"."camas"
    qint64 ocupadas = 0; // "resumen"."ocupadas"
    QList<ResidenteSinCama> sinCama;

    static MapaCamasModel fromJson(const Json &json);
    bool operator==(const MapaCamasModel &) const = default;
};

struct PrescripcionModel
{
    QString id;
    std::optional<qint64> medicamentoId;
    QString medicamento;
    std::optional<QString> dosis;
    std::optional<QString> via;
    QStringList horarios; // HH:mm, in the order received
    QDateTime desde;
    std::optional<QDateTime> hasta;
    std::optional<QString> indicaciones;
    std::optional<double> stockUnidades;
    double unidadesPorToma = 1;
    std::optional<qint64> diasStock;
    bool vigente = true;

    static PrescripcionModel fromJson(const Json &json);
    bool operator==(const PrescripcionModel &) const = default;
};

struct StockBajoModel
{
    PrescripcionModel prescripcion; // the same object read as a prescription
    QString residente;
    std::optional<QString> telefonoFamilia;

    static StockBajoModel fromJson(const Json &json);
    bool operator==(const StockBajoModel &) const = default;
};

struct TomaModel
{
    QString prescripcionId;
    QString residenteId;
    QString residente;
    std::optional<QString> cama;
    QString medicamento;
    std::optional<QString> dosis;
    std::optional<QString> via;
    std::optional<QString> indicaciones;
    QString fecha; // the day as the service wrote it, sent back unchanged
    QString horario; // HH:mm, sent back unchanged
    QString estado; // "pendiente", "dada" or "omitida"
    std::optional<QString> nota;
    std::optional<QString> registradaPor;
    bool atrasada = false;
    std::optional<qint64> diasStock;

    bool pendiente() const { return estado == QLatin1String("pendiente"); }

    static TomaModel fromJson(const Json &json);
    bool operator==(const TomaModel &) const = default;
};

struct MedicacionDiaModel
{
    QList<TomaModel> data; // the day's doses, in the order received
    qint64 total = 0; // "resumen"."total"
    qint64 dadas = 0;
    qint64 omitidas = 0;
    qint64 atrasadas = 0;

    static MedicacionDiaModel fromJson(const Json &json);
    bool operator==(const MedicacionDiaModel &) const = default;
};

struct SignoVitalModel
{
    QString id;
    QDateTime tomadoAt; // local time
    std::optional<qint64> presionSistolica;
    std::optional<qint64> presionDiastolica;
    std::optional<qint64> pulso;
    std::optional<double> temperatura;
    std::optional<qint64> saturacion;
    std::optional<qint64> glucemia;
    std::optional<double> pesoKg;
    std::optional<QString> nota;

    static SignoVitalModel fromJson(const Json &json);
    bool operator==(const SignoVitalModel &) const = default;
};

// One line of an evolution record, of a care record or of the shift feed.
struct AnotacionModel
{
    QString id;
    QString tipo;
    QDateTime fecha; // "escrita_at", else "registrado_at", else "at"; local time
    std::optional<QString> texto; // "texto", else "detalle"
    std::optional<QString> autor;
    std::optional<QString> residenteId;
    std::optional<QString> residente;
    std::optional<QString> clase; // "incidencia" for an incident line of the feed
    std::optional<QString> gravedad;

    static AnotacionModel fromJson(const Json &json);
    bool operator==(const AnotacionModel &) const = default;
};

struct AdjuntoResModel
{
    QString id;
    QString nombreOriginal;
    QString mime;
    QDateTime createdAt; // local time; the time of reading when the reply has none
    std::optional<QString> descripcion;

    static AdjuntoResModel fromJson(const Json &json);
    bool operator==(const AdjuntoResModel &) const = default;
};

struct IncidenciaModel
{
    QString id;
    QString tipo;
    QString gravedad = QStringLiteral("leve");
    QString descripcion;
    QDateTime ocurridaAt; // local time
    std::optional<QString> acciones;
    bool familiaAvisada = false;
    std::optional<QDateTime> resueltaAt; // none while open
    std::optional<QString> autor;
    std::optional<QString> residente;
    qint64 fotos = 0; // how many photos the incident has

    static IncidenciaModel fromJson(const Json &json);
    bool operator==(const IncidenciaModel &) const = default;
};

struct CuidadosDelDiaModel
{
    QString residenteId;
    QString residente;
    QMap<QString, qint64> cuidados; // care kind -> records today

    static CuidadosDelDiaModel fromJson(const Json &json);
    bool operator==(const CuidadosDelDiaModel &) const = default;
};

struct ResumenResidenciaModel
{
    qint64 residentes = 0;
    qint64 total = 0; // "tomas_hoy"."total"
    qint64 dadas = 0; // "tomas_hoy"."dadas"
    qint64 atrasadas = 0; // "tomas_hoy"."atrasadas"
    qint64 stockBajo = 0;
    qint64 incidenciasAbiertas = 0;

    static ResumenResidenciaModel fromJson(const Json &json);
    bool operator==(const ResumenResidenciaModel &) const = default;
};


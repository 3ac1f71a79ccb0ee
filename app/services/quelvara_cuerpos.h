#pragma once
// The request bodies the residence forms send. Each toJson() writes every key of its body, with
// null for a value that is none; texts are trimmed and a blank text travels as null. Dates go as
// "2024-03-05" (the date's own year, month and day).

#include "core/errors.h"
#include "core/network/validation_errors.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>

// A resident, as the resident form creates or edits one.
struct CuerpoResidente
{
    // The first contact typed on the admission form.
    struct Contacto
    {
        QString nombre;
        std::optional<QString> vinculo;
        std::optional<QString> telefono;
        std::optional<QString> email;
    };
    // The clinical fields, sent only by a user who may see the clinical record.
    struct Clinica
    {
        std::optional<QString> medicoCabecera;
        std::optional<QString> alergias;
    };

    QString nombre;
    std::optional<QString> dni;
    std::optional<QString> telefono;
    std::optional<QDate> fechaNacimiento;
    std::optional<QString> sexo;
    std::optional<QString> obraSocial;
    std::optional<QString> nroAfiliado;
    std::optional<QDate> fechaIngreso;
    std::optional<QString> dieta;
    std::optional<QString> movilidad;
    std::optional<QString> observaciones;
    std::optional<QString> camaId;
    std::optional<Clinica> clinica; // "medico_cabecera" and "alergias" only when given
    std::optional<Contacto> contacto; // "contacto" only when given (on admission)

    Json toJson() const;
    // What keeps the form from sending it, as the service would say it: a resident needs a name
    // (nombre already trimmed). None when it may be sent.
    std::optional<ValidationErrors> errores() const;
};

struct CuerpoContacto
{
    QString nombre;
    std::optional<QString> vinculo;
    std::optional<QString> telefono;
    std::optional<QString> email;
    bool responsable = false;

    Json toJson() const;
};

struct CuerpoPrescripcion
{
    std::optional<qint64> medicamentoId; // none for a medicine outside the catalogue
    QString medicamento;
    std::optional<QString> dosis;
    std::optional<QString> via;
    QStringList horarios; // HH:mm; sent sorted
    std::optional<QDate> desde;
    std::optional<QDate> hasta;
    std::optional<QString> indicaciones;
    std::optional<double> stockUnidades;
    std::optional<double> unidadesPorToma; // 1 when none

    Json toJson() const;
};

struct CuerpoSignos
{
    std::optional<qint64> presionSistolica;
    std::optional<qint64> presionDiastolica;
    std::optional<qint64> pulso;
    std::optional<double> temperatura;
    std::optional<qint64> saturacion;
    std::optional<qint64> glucemia;
    std::optional<double> pesoKg;
    std::optional<QString> nota;

    Json toJson() const;
};

struct CuerpoIncidencia
{
    QString tipo;
    QString gravedad;
    QString descripcion;
    std::optional<QString> acciones;
    bool familiaAvisada = false;

    Json toJson() const;
};

#pragma once
// The clinical record's vocabularies and the line of one annotation.
//
// Keys travel to and from the service; labels are shown. The order of each table is the order of
// its chips and tiles on screen. The care types' icon and colour (estiloCuidado) also tint the
// handover's count cells; LineaAnotacion draws one evolution, care record or incident line of a
// feed as a row of a list (the record's tabs, and the shift handover with the resident's name).

#include "core/widgets/tarjeta.h"
#include "models/quelvara_model.h"

#include <QColor>
#include <QList>
#include <QString>

#include <optional>

struct Vocablo
{
    QString clave;
    QString etiqueta;
};

// "enfermeria", "medica", "turno", "general".
const QList<Vocablo> &tiposEvolucion();
// "higiene", "cambio_postural", "comida", "hidratacion", "deposicion", "descanso", "otro".
const QList<Vocablo> &tiposCuidado();
// "caida", "ulcera", "conducta", "salud", "otro".
const QList<Vocablo> &tiposIncidencia();
// "leve", "moderada", "grave".
const QList<Vocablo> &gravedades();

// The label of `clave` in `tabla`; none for a key outside it.
std::optional<QString> etiquetaDe(const QList<Vocablo> &tabla, const QString &clave);

struct EstiloCuidado
{
    QString icono; // a line icon (iconos.h)
    QColor color;
};

// The icon and colour of a care type; a key outside the table (also "otro") gets the check circle
// in the muted colour.
EstiloCuidado estiloCuidado(const QString &tipo);

// The colour of an incident's severity; green also for a key outside the table.
QColor colorGravedad(const QString &gravedad);

struct LineaAnotacion
{
    enum class Clase { incidencia, cuidado, evolucion };

    // What the line shows of its annotation, first match wins: an incident ("clase" is
    // "incidencia"), a care record (a care key without "clase"), else an evolution.
    struct Estilo
    {
        Clase clase;
        QString icono;
        QColor color;
        QString titulo;
    };
    static Estilo estilo(const AnotacionModel &anotacion);
    // As a row of a list: the kind's icon on its colour, "Residente · kind" as the title,
    // "05/03 09:07 · autor" and the text under it.
    static DatosTarjeta tarjeta(const AnotacionModel &anotacion, bool mostrarResidente);
};

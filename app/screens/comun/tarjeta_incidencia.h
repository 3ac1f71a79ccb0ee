#pragma once
// One incident as a row of a list: type, severity and time, what happened and what was done, whether
// the family was told and whether it is resolved, with "Marcar familia avisada" and "Marcar resuelta"
// behind the row's action while it is open. Nothing is kept: after a change `alCambiar` runs, and
// the list's owner reads it again. A change that fails says so and leaves the row as it was.

#include "core/widgets/tarjeta.h"
#include "models/quelvara_model.h"

#include <QStringList>
#include <QWidget>

#include <functional>

struct TarjetaIncidencia
{
    // An incident as a row of a list: the type (after the resident's name with
    // `mostrarResidente`) as the title, when and who with what happened and what was done under
    // it, the severity, the family and the photos as chips, tinted in the severity's colour while
    // open; "⋮" while it has something to mark.
    static DatosTarjeta tarjeta(const IncidenciaModel &incidencia, bool mostrarResidente);
    // The marks an open incident offers: "Marcar familia avisada" (until told), "Marcar resuelta".
    static QStringList marcas(const IncidenciaModel &incidencia);
    // Sends the mark named `marca` (one of marcas()): "Marcar familia avisada" sends
    // {"familia_avisada": true}, "Marcar resuelta" {"resuelta_at": today}. `alCambiar` runs once it
    // went, a failure is said on `pagina`.
    static void marcar(QWidget *pagina, const IncidenciaModel &incidencia, const QString &marca,
                       std::function<void()> alCambiar);
    // marcas() in a menu at the pointer; the chosen one is sent as marcar() does.
    static void menu(QWidget *pagina, const IncidenciaModel &incidencia, std::function<void()> alCambiar);
};

#pragma once
// The card of one incident: type, severity and time, what happened and what was done, whether the
// family was told and whether it is resolved, with "Marcar familia avisada" and "Marcar resuelta"
// while it is open. The card keeps no state: after a change it calls `alCambiar`, and its owner
// reads the list again. A change that fails says so and leaves the card as it was.

#include "core/widgets/tarjeta.h"
#include "models/quelvara_model.h"

#include <QFrame>

#include <functional>

class QPushButton;

class TarjetaIncidencia : public QFrame
{
    Q_OBJECT
public:
    // With `mostrarResidente`, the resident's name (when the incident has one) leads the card.
    TarjetaIncidencia(const IncidenciaModel &incidencia, std::function<void()> alCambiar, bool mostrarResidente,
                      QWidget *parent = nullptr);

    // The same as a row of a list: the type (after the resident's name) as the title, when and who
    // with what happened and what was done under it, the severity, the family and the photos as
    // chips, tinted in the severity's colour while open; "⋮" while it has something to mark.
    static DatosTarjeta tarjeta(const IncidenciaModel &incidencia, bool mostrarResidente);
    // The marks an open incident offers: "Marcar familia avisada" (until told), "Marcar resuelta".
    static QStringList marcas(const IncidenciaModel &incidencia);
    // Sends the mark named `marca` (one of marcas()); `alCambiar` runs once it went, a failure is
    // said on `pagina`.
    static void marcar(QWidget *pagina, const IncidenciaModel &incidencia, const QString &marca,
                       std::function<void()> alCambiar);
    // marcas() in a menu at the pointer; the chosen one is sent as marcar() does.
    static void menu(QWidget *pagina, const IncidenciaModel &incidencia, std::function<void()> alCambiar);

    const IncidenciaModel &incidencia() const { return incidencia_; }
    // "Marcar familia avisada": {"familia_avisada": true}.
    void marcarFamiliaAvisada();
    // "Marcar resuelta": {"resuelta_at": today, year-month-day}.
    void marcarResuelta();

private:
    void cambiar(Json cambio);

    IncidenciaModel incidencia_;
    std::function<void()> alCambiar_;
};

// A small chip: a line icon and a text in `color` on a light tint of it.
QWidget *chipEstado(const QString &icono, const QColor &color, const QString &texto, QWidget *parent = nullptr);

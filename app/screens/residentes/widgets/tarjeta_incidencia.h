#pragma once
// The card of one incident: type, severity and time, what happened and what was done, whether the
// family was told and whether it is resolved, with "Marcar familia avisada" and "Marcar resuelta"
// while it is open. The card keeps no state: after a change it calls `alCambiar`, and its owner
// reads the list again. A change that fails says so and leaves the card as it was.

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

#pragma once
// A quote's state as a coloured pill: its label (PresupuestoModel::etiquetaEstado) in the state's
// colour on a light fill of it; smaller in list rows.

#include "core/theme/app_theme.h"
#include "models/presupuesto_model.h"

#include <QColor>
#include <QLabel>

class EstadoPresupuestoChip : public QLabel
{
    Q_OBJECT
public:
    EstadoPresupuestoChip(const PresupuestoModel &presupuesto, bool compacto, QWidget *parent = nullptr);

    void setPresupuesto(const PresupuestoModel &presupuesto);

    // Converted or accepted: green; voided or rejected: red; expired: amber; otherwise blue.
    static QColor colorDe(const PresupuestoModel &presupuesto);
    static Tone tonoDe(const PresupuestoModel &presupuesto);
};

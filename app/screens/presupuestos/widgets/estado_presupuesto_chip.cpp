/*
 * Shows a quote's state as a styled label. The state maps to a tone, and the tone gives the colour
 * whose name goes into the label's style role; the mapping is static, so list rows use it without
 * creating a widget.
 */
#include "screens/presupuestos/widgets/estado_presupuesto_chip.h"

#include "core/theme/app_colors.h"

EstadoPresupuestoChip::EstadoPresupuestoChip(const PresupuestoModel &presupuesto, bool compacto, QWidget *parent)
    : QLabel(parent)
{
    setObjectName(QStringLiteral("estadoPresupuesto"));
    setTextFormat(Qt::PlainText);
    setProperty("grande", !compacto);
    setPresupuesto(presupuesto);
}

void EstadoPresupuestoChip::setPresupuesto(const PresupuestoModel &presupuesto)
{
    setText(presupuesto.etiquetaEstado());
    AppTheme::darRol(this, QStringLiteral("chip"), AppTheme::nombreTono(colorDe(presupuesto)));
}

Tone EstadoPresupuestoChip::tonoDe(const PresupuestoModel &p)
{
    // The order settles overlaps: a quote both accepted and expired stays Success, and one both
    // rejected and expired is Error.
    if (p.estaConvertido() || p.aceptado())
        return Tone::Success;
    if (p.estaAnulado() || p.rechazado())
        return Tone::Error;
    if (p.vencido)
        return Tone::Warning;
    return Tone::Info;
}

QColor EstadoPresupuestoChip::colorDe(const PresupuestoModel &p)
{
    return AppTheme::tone(tonoDe(p));
}

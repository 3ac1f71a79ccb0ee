/*
 * Turns a tone's name into the four colours a painter needs. The table is built once, on the first
 * call, and each later call is a lookup that returns a copy. Most tones derive all four colours
 * from one theme colour through suave; the brand and the neutral fallback spell theirs out, so
 * their text does not pass through AppTheme::legible.
 */
#include "core/theme/tonos.h"

#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"

#include <QHash>

namespace {

QColor conOpacidad(QRgb rgb, qreal opacidad)
{
    QColor c = QColor::fromRgba(rgb);
    c.setAlphaF(opacidad);
    return c;
}

// `rgb` at `opacidad` over white, opaque: the ground a text in the tone is read on.
QColor sobreBlanco(QRgb rgb, qreal opacidad)
{
    const QColor c = QColor::fromRgba(rgb);
    // Adding 0.5 before the cut to int rounds to nearest: a channel of 0 at opacity 0.08 gives
    // 234.6 + 0.5, so 235.
    const auto mezcla = [opacidad](int a) { return int(a * opacidad + 255 * (1 - opacidad) + 0.5); };
    return QColor(mezcla(c.red()), mezcla(c.green()), mezcla(c.blue()));
}

ColoresTono suave(QRgb rgb, qreal opacidad)
{
    // The ground stays translucent for painting, but its text is measured against the opaque mix
    // over white, so the contrast holds only where white lies beneath.
    return ColoresTono {.color = QColor::fromRgba(rgb),
                        .fondo = conOpacidad(rgb, opacidad),
                        .borde = conOpacidad(rgb, 0.40),
                        .texto = AppTheme::legible(QColor::fromRgba(rgb), sobreBlanco(rgb, opacidad))};
}

} // namespace

ColoresTono coloresTono(const QString &tono)
{
    static const QHash<QString, ColoresTono> tonos {
            {QStringLiteral("exito"), suave(AppColors::success, 0.08)},
            {QStringLiteral("aviso"), suave(AppColors::warning, 0.10)},
            {QStringLiteral("error"), suave(AppColors::error, 0.08)},
            {QStringLiteral("atencion"), suave(AppColors::coral, 0.10)},
            {QStringLiteral("info"), suave(AppColors::info, 0.08)},
            {QStringLiteral("turquesa"), suave(AppColors::teal, 0.08)},
            // The brand: the lavender ground and the dark text of the brand's own surfaces.
            {QStringLiteral("marca"), ColoresTono {.color = QColor::fromRgba(AppColors::purple),
                                                   .fondo = QColor::fromRgba(AppColors::lavender),
                                                   .borde = conOpacidad(AppColors::purple, 0.40),
                                                   .texto = QColor::fromRgba(AppColors::darkPurple)}},
    };
    static const ColoresTono neutro {.color = QColor::fromRgba(AppColors::muted),
                                     .fondo = conOpacidad(AppColors::muted, 0.06),
                                     .borde = QColor::fromRgba(AppColors::border),
                                     .texto = QColor::fromRgba(AppColors::muted)};
    return tonos.value(tono, neutro);
}

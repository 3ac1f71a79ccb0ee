#pragma once
// A colour laid over a ground (a tile or a block tinted with its own colour), and a text in that
// colour made legible on such a ground.

#include "core/theme/app_theme.h"

#include <QColor>

#include <cmath>

// `color` at `opacidad` laid over `base` (opaque).
inline QColor tinte(const QColor &color, qreal opacidad, const QColor &base = QColor(Qt::white))
{
    const auto mezcla = [opacidad](int a, int b) { return int(std::lround(a * opacidad + b * (1 - opacidad))); };
    return QColor(mezcla(color.red(), base.red()), mezcla(color.green(), base.green()),
                  mezcla(color.blue(), base.blue()));
}

// A text in `color` on a ground tinted with that colour at `opacidad` over `base`, darkened as little
// as needed to read there at 4.5:1.
inline QColor legibleSobreTinte(const QColor &color, qreal opacidad, const QColor &base = QColor(Qt::white))
{
    return AppTheme::legible(color, tinte(color, opacidad, base));
}

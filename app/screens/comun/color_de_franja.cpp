/*
 * Parses a shift's stored hex colour into a paintable QColor.
 */
#include "screens/comun/color_de_franja.h"

#include "core/theme/app_colors.h"

QColor colorDeFranja(const FranjaModel &franja)
{
    return colorDesdeHex(franja.color, QColor::fromRgba(AppColors::purple));
}

#pragma once
// The colour of a shift definition, as the roster and the "on shift now" blocks paint it.

#include "models/personal_model.h"

#include <QColor>

// The shift's colour, purple when missing or not "#RRGGBB".
QColor colorDeFranja(const FranjaModel &franja);

#pragma once
// The log category of the caja screens, under the kit's "quelvara.ui". Their debug lines
// show with QT_LOGGING_RULES="quelvara.ui.caja.debug=true".

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcUiCaja)

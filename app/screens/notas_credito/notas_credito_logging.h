#pragma once
// The log category of the notas_credito screens, under the kit's "quelvara.ui". Their debug lines
// show with QT_LOGGING_RULES="quelvara.ui.notas_credito.debug=true".

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcUiNotasCredito)

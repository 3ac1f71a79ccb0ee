#pragma once
// The log category of the reportes screens, under the kit's "quelvara.ui". Their debug lines
// show with QT_LOGGING_RULES="quelvara.ui.reportes.debug=true".

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcUiReportes)

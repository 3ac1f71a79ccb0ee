#pragma once
// The log category of the screens' shared pieces, under the kit's "quelvara.ui". Their debug lines
// show with QT_LOGGING_RULES="quelvara.ui.comun.debug=true".

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcUiComun)

#pragma once
// The log category of the app screens, under the kit's "quelvara.ui". Their debug lines
// show with QT_LOGGING_RULES="quelvara.ui.app.debug=true".

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcUiApp)

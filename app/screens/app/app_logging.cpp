/*
 * Defines once the category that app_logging.h declares for its includers.
 */
#include "screens/app/app_logging.h"

Q_LOGGING_CATEGORY(lcUiApp, "quelvara.ui.app")

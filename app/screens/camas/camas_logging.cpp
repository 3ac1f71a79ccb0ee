/*
 * Defines the Qt logging category lcUiCamas, named quelvara.ui.camas.
 */
#include "screens/camas/camas_logging.h"

Q_LOGGING_CATEGORY(lcUiCamas, "quelvara.ui.camas")

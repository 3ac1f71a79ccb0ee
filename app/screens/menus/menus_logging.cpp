/*
 * Defines lcUiMenus, the logging category filed under the name quelvara.ui.menus.
 */
#include "screens/menus/menus_logging.h"

Q_LOGGING_CATEGORY(lcUiMenus, "quelvara.ui.menus")

/*
 * Defines the logging category under which home-screen messages can be filtered.
 */
#include "screens/home/home_logging.h"

Q_LOGGING_CATEGORY(lcUiHome, "quelvara.ui.home")

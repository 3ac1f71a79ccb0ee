/*
 * Defines the logging category lcUiAuth, filtered by the name quelvara.ui.auth.
 */
#include "screens/auth/auth_logging.h"

Q_LOGGING_CATEGORY(lcUiAuth, "quelvara.ui.auth")

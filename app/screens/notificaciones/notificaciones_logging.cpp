/*
 * Defines the log category that the notices screen writes to.
 */
#include "screens/notificaciones/notificaciones_logging.h"

Q_LOGGING_CATEGORY(lcUiNotificaciones, "quelvara.ui.notificaciones")

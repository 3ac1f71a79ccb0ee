/*
 * Defines the logging category that messages logged through lcUiVentas carry.
 */
#include "screens/ventas/ventas_logging.h"

Q_LOGGING_CATEGORY(lcUiVentas, "quelvara.ui.ventas")

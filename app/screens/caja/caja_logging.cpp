/*
 * Defines the logging category that the header only declares.
 */
#include "screens/caja/caja_logging.h"

Q_LOGGING_CATEGORY(lcUiCaja, "quelvara.ui.caja")

/*
 * Defines the logging category that filter rules address as quelvara.ui.presupuestos.
 */
#include "screens/presupuestos/presupuestos_logging.h"

Q_LOGGING_CATEGORY(lcUiPresupuestos, "quelvara.ui.presupuestos")
